#include "translations/Translations.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace Translations {
namespace {

Language installedLanguage = Language::Italian;

} // namespace

std::optional<QString> takeLanguageArgument(QStringList &arguments)
{
    const QString option = u"--lang"_qs;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString argument = arguments.at(i);
        if (argument.startsWith(option + u'=')) {
            arguments.removeAt(i);
            return argument.mid(option.size() + 1);
        }
        if (argument == option) {
            arguments.removeAt(i);
            if (i >= arguments.size())
                return option;
            return arguments.takeAt(i);
        }
    }
    return std::nullopt;
}

std::optional<Language> languageForCode(const QString &code)
{
    if (code == u"it")
        return Language::Italian;
    if (code == u"en")
        return Language::English;
    return std::nullopt;
}

Language languageForLocale(const QLocale &locale)
{
    return locale.language() == QLocale::English ? Language::English : Language::Italian;
}

bool install(Language language, const QString &catalogue)
{
    // A later install replaces the earlier one (the estimator's tests run it many times in
    // one process).
    static QTranslator *installed = nullptr;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    installedLanguage = language;
    QLocale::setDefault(locale(language));
    if (language == Language::Italian)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(catalogue + u"_en"_qs, u":/i18n"_qs) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    installed = translator.release();
    return true;
}

Language current()
{
    return installedLanguage;
}

QLocale locale(Language language)
{
    return language == Language::English ? QLocale(QLocale::English, QLocale::UnitedStates)
                                         : QLocale(QLocale::Italian, QLocale::Italy);
}

} // namespace Translations
