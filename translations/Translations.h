#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

class QTranslator;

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

// Whether Qt's own catalogue of the language (its dialogs', standard buttons' and system
// errors' texts) comes with ours: the window's dialogs want it; the estimator, whose callers
// read the system's reasons as Qt gives them, does not.
enum class QtTexts { Skip, Load };

// Installs the catalogue `catalogue` ("ventoria" for the window, "ventoria-estimate" for the
// estimator) for `language` and makes it the language of the numbers (QLocale's default).
// Italian needs no catalogue of ours; Qt's is installed as `qt` says, when the system has it.
// False when our catalogue could not be loaded.
bool install(Language language, const QString &catalogue, QtTexts qt = QtTexts::Skip);

// Whether Qt's own catalogue of the language installed last was found and installed.
bool qtCatalogueInstalled();

// One more catalogue for `language` while it lives: the estimator's English report takes the
// window's texts for its pages, while the estimator's JSON keeps the original ones.
class ExtraCatalogue
{
public:
    ExtraCatalogue(Language language, const QString &catalogue);
    ~ExtraCatalogue();
    ExtraCatalogue(const ExtraCatalogue &) = delete;
    ExtraCatalogue &operator=(const ExtraCatalogue &) = delete;

private:
    QTranslator *m_translator = nullptr;
};

// The language installed last (Italian before any install).
Language current();

// The locale whose number format goes with the language.
QLocale locale(Language language);

} // namespace Translations
