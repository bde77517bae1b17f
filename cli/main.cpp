#include "cli/EstimateCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>

#if defined(Q_OS_WIN)
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define fileno _fileno
#else
#include <unistd.h>
#endif

int main(int argc, char *argv[])
{
    // The clipboard and the images of the controller need a GUI application, never a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ventoria-estimate"));

    // The diagnostic lines of the loaders and the online flows go to standard output in the
    // application; here standard output carries only the JSON, so they are sent to standard
    // error and the JSON is written to a copy of the original standard output.
    std::fflush(stdout);
    const int jsonDescriptor = dup(fileno(stdout));
    dup2(fileno(stderr), fileno(stdout));
    FILE *jsonFile = jsonDescriptor >= 0 ? fdopen(jsonDescriptor, "w") : stderr;

    QTextStream out(jsonFile);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const int code = EstimateCommand::run(arguments, out, err);
    out.flush();
    err.flush();
    std::fflush(jsonFile);
    return code;
}
