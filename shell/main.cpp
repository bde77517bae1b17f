#include "controller/ConsoleLog.h"
#include "shell/BuildSettings.h"
#include "shell/Orvane_VentoriaApp.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Orvane Ventoria"_qs);
    QApplication::setApplicationVersion(BuildSettings::version());
    QApplication::setDesktopFileName(QStringLiteral(VENTORIA_APP_ID));
    installConsoleLog(stdout);

    Orvane_VentoriaApp application(Orvane_VentoriaApp::defaultServices());
    application.openWindow();
    return QApplication::exec();
}
