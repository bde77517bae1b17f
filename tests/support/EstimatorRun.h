#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the installed estimator program at `program`: its exit code (-1 when it did not
// finish within a minute), standard output and standard error.
struct EstimatorRun
{
    int code = -1;
    QByteArray out;
    QString err;

    static EstimatorRun of(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitCode(), process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }
};
