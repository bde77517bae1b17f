// The estimator's program: the estimates on Qt Core alone. A run that writes report files or
// goes online continues in the full program (ventoria-estimate-full, with Qt Gui for the PDF and
// Qt Network), so that every other run loads neither of them nor what they pull in.
#include "cli/EstimateCommand.h"
#include "cli/OfflineServices.h"
#include "controller/ConsoleLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>
#include <cstdlib>
#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace {

// Beside this program in the build, in the libexec folder once installed. Found from the
// program's own location, never from the search path or the environment.
QString fullProgram()
{
    const QDir folder(QCoreApplication::applicationDirPath());
    QString beside = folder.filePath(u"ventoria-estimate-full"_qs);
    if (QFile::exists(beside))
        return beside;
    return QDir::cleanPath(folder.filePath(QStringLiteral(VENTORIA_FULL_ESTIMATOR_FROM_BINDIR)));
}

// Continues the run in the full program with the same arguments, streams and exit code.
int continueInFullProgram(char *argv[], const QStringList &given)
{
    const QString full = fullProgram();
#if defined(Q_OS_UNIX)
    Q_UNUSED(given); // execv passes argv on unchanged
    const QByteArray path = QFile::encodeName(full);
    argv[0] = const_cast<char *>(path.constData());
    execv(path.constData(), argv);
    std::fprintf(stderr, "ventoria-estimate: %s: %s\n", path.constData(), std::strerror(errno));
    return EXIT_FAILURE;
#else
    Q_UNUSED(argv);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(full, given);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit) {
        std::fprintf(stderr, "ventoria-estimate: %s: %s\n", qPrintable(full),
                     qPrintable(process.errorString()));
        return EXIT_FAILURE;
    }
    return process.exitCode();
#endif
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const EstimateCommand::Invocation invocation(arguments);
    if (invocation.requirements().fullProgram())
        return continueInFullProgram(argv, arguments);
    QCoreApplication::setApplicationName(QStringLiteral("ventoria-estimate"));
    // Standard output carries only the JSON; the loaders' and flows' lines go to standard error.
    installConsoleLog(stderr);

    QTextStream out(stdout);
    QTextStream err(stderr);
    OfflineServices offline;
    const int code = EstimateCommand::run(invocation, out, err, offline, offline, {});
    return EstimateCommand::finish(code, out, err, stdout);
}
