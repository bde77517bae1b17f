#include "shell/BuildSettings.h"
#include "shell/Orvane_VentoriaApp.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"Orvane Ventoria"_qs);
    QApplication::setApplicationVersion(BuildSettings::version());
    QApplication::setDesktopFileName(QStringLiteral(VENTORIA_APP_ID));

    Orvane_VentoriaApp application;
    application.openWindow();
    return QApplication::exec();
}
