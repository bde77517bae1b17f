// The full estimator: every run, the report files and the online modes among them. The
// estimator's own program (main.cpp) continues here for those.
#include "cli/EstimateCommand.h"
#include "controller/ConsoleLog.h"
#include "online/meteoblue/MeteoblueClient.h"
#include "online/nominatim/NominatimGeocoder.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    // The arguments are read before the application exists: the PDF needs fonts, hence a GUI
    // application; the estimator never shows a window, so it needs no display either.
    const EstimateCommand::Invocation invocation(given);
    std::unique_ptr<QCoreApplication> app;
    if (invocation.requirements().guiApplication) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("ventoria-estimate"));
    // Standard output carries only the JSON; the loaders' and flows' lines go to standard error.
    installConsoleLog(stderr);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const int code = EstimateCommand::run(invocation, out, err, MeteoblueClient::shared(),
                                          NominatimGeocoder::shared());
    return EstimateCommand::finish(code, out, err, stdout);
}
