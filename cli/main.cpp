#include "cli/EstimateCommand.h"
#include "controller/ConsoleLog.h"
#include "online/meteoblue/MeteoblueScraper.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ventoria-estimate"));
    // Standard output carries only the JSON; the loaders' and flows' lines go to standard error.
    installConsoleLog(stderr);

    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    MeteoblueScraper &online = MeteoblueScraper::shared();
    const int code = EstimateCommand::run(arguments, out, err, online, online);
    out.flush();
    err.flush();
    return code;
}
