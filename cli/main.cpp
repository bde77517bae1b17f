// The estimator's program: the estimates on Qt Core alone. A run that writes report files or
// goes online continues in the full program (ventoria-estimate-full, with Qt Gui for the PDF and
// Qt Network), so that every other run loads neither of them nor what they pull in.
#include "cli/EstimateCommand.h"
#include "cli/OfflineServices.h"
#include "controller/ConsoleLog.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Beside this program in the build, in the libexec folder once installed.
QByteArray fullProgram()
{
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    const QString folder = QFileInfo(self.symLinkTarget()).absolutePath();
    const QString beside = folder + u"/ventoria-estimate-full"_qs;
    if (QFileInfo::exists(beside))
        return QFile::encodeName(beside);
    return QFile::encodeName(folder + u'/' + QStringLiteral(VENTORIA_FULL_ESTIMATOR_FROM_BINDIR));
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given.append(QString::fromLocal8Bit(argv[i]));
    if (EstimateCommand::needsFullProgram(given)) {
        const QByteArray full = fullProgram();
        argv[0] = const_cast<char *>(full.constData());
        execv(full.constData(), argv);
        std::fprintf(stderr, "ventoria-estimate: %s: %s\n", full.constData(), std::strerror(errno));
        return EXIT_FAILURE;
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ventoria-estimate"));
    // Standard output carries only the JSON; the loaders' and flows' lines go to standard error.
    installConsoleLog(stderr);

    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    OfflineServices offline;
    const int code = EstimateCommand::run(arguments, out, err, offline, offline, {});
    out.flush();
    err.flush();
    return code;
}
