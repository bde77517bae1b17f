#include "controller/ConsoleLog.h"
#include "shell/Application.h"
#include "shell/BuildSettings.h"
#include "shell/SessionBus.h"
#include "translations/Translations.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Before Qt looks for the session bus.
    SessionBus::preventAutolaunch();
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Orvane Ventoria"_qs);
    QApplication::setApplicationVersion(BuildSettings::version());
    QApplication::setDesktopFileName(QStringLiteral(VENTORIA_APP_ID));
    installConsoleLog(stdout);

    // "--lang it|en" picks the interface's language; without it the system locale does.
    QStringList arguments = QApplication::arguments();
    const std::optional<QString> code = Translations::takeLanguageArgument(arguments);
    std::optional<Translations::Language> language =
        code ? Translations::languageForCode(*code) : std::nullopt;
    if (code && !language)
        std::fprintf(stderr, "orvane-ventoria: unknown language \"%s\" (it or en)\n",
                     escapeControlCharacters(*code).toLocal8Bit().constData());
    Translations::install(language.value_or(Translations::languageForLocale(QLocale::system())),
                          u"ventoria"_qs, Translations::QtTexts::Load);

    Application application(Application::defaultServices());
    application.openWindow();
    return QApplication::exec();
}
