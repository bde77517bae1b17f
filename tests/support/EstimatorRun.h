#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

// One run of the installed estimator program at `program`: its exit code (-1 when it did not
// finish within a minute), standard output and standard error. `setUp` runs in the child
// before the program starts (limits, streams).
struct EstimatorRun
{
    int code = -1;
    QByteArray out;
    QString err;

    static EstimatorRun of(const QString &program, const QStringList &arguments,
                           const std::function<void()> &setUp = {})
    {
        QProcess process;
        if (setUp)
            process.setChildProcessModifier(setUp);
        process.start(program, arguments);
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitCode(), process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }
};
