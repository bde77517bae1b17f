#include "translations/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace Translations {
namespace {

Language installedLanguage = Language::Italian;
bool qtInstalled = false;

QString code(Language language)
{
    return language == Language::English ? u"en"_qs : u"it"_qs;
}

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

bool install(Language language, const QString &catalogue, QtTexts qtTexts)
{
    // A later install replaces the earlier one (the estimator's tests run it many times in
    // one process).
    static QTranslator *installed = nullptr;
    static QTranslator *qtInstalledTranslator = nullptr;
    for (QTranslator **translator : {&installed, &qtInstalledTranslator}) {
        if (*translator) {
            QCoreApplication::removeTranslator(*translator);
            delete *translator;
            *translator = nullptr;
        }
    }
    installedLanguage = language;
    QLocale::setDefault(locale(language));
    // Qt's own texts (file chooser, print dialog, standard buttons) come in English without a
    // catalogue; the system's "qt_it" holds their Italian.
    qtInstalled = false;
    if (qtTexts == QtTexts::Load && language != Language::English) {
        auto qt = std::make_unique<QTranslator>();
        if (qt->load(u"qt_"_qs + code(language),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(qt.get())) {
            qtInstalledTranslator = qt.release();
            qtInstalled = true;
        }
    }
    if (language == Language::Italian)
        return true;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(catalogue + u"_en"_qs, u":/i18n"_qs) ||
        !QCoreApplication::installTranslator(translator.get()))
        return false;
    installed = translator.release();
    return true;
}

bool qtCatalogueInstalled()
{
    return qtInstalled;
}

ExtraCatalogue::ExtraCatalogue(Language language, const QString &catalogue)
{
    if (language == Language::Italian)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(catalogue + u'_' + code(language), u":/i18n"_qs) &&
        QCoreApplication::installTranslator(translator.get()))
        m_translator = translator.release();
}

ExtraCatalogue::~ExtraCatalogue()
{
    if (!m_translator)
        return;
    QCoreApplication::removeTranslator(m_translator);
    delete m_translator;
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
