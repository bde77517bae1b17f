#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The languages of the interface. Italian is the language of the sources and the default;
// English comes from the embedded Qt Linguist catalogues.
namespace Translations {

enum class Language { Italian, English };

// Takes "--lang CODE" (or "--lang=CODE") out of `arguments` and returns CODE: none when the
// option is absent, "--lang" itself when its value is missing.
std::optional<QString> takeLanguageArgument(QStringList &arguments);

// The language of a "--lang" code ("it" or "en"), none for any other code.
std::optional<Language> languageForCode(const QString &code);
// The language for a system locale: English for an English locale, else Italian.
Language languageForLocale(const QLocale &locale);

// Installs the catalogue `catalogue` ("ventoria" for the window, "ventoria-estimate" for the
// estimator) for `language` and makes it the language of the numbers (QLocale's default).
// Italian needs no catalogue. False when the catalogue could not be loaded.
bool install(Language language, const QString &catalogue);

// The language installed last (Italian before any install).
Language current();

// The locale whose number format goes with the language.
QLocale locale(Language language);

} // namespace Translations
