#pragma once

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

// How far this process's resident memory rose above its size at construction, read from
// /proc/self/status: the peak (VmHWM) less the resident size then (VmRSS). The peak is reset
// first where the kernel allows it (writing "5" to /proc/self/clear_refs); where it does not,
// the figure includes any earlier peak and can only be too high.
class PeakMemory
{
public:
    PeakMemory()
    {
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        m_reset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
        m_startKiB = statusKiB("VmRSS:");
    }

    qint64 riseMiB() const { return (statusKiB("VmHWM:") - m_startKiB) / 1024; }
    bool peakWasReset() const { return m_reset; }

    // A field of /proc/self/status in KiB; -1 when it cannot be read.
    static qint64 statusKiB(const char *field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray name(field);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }

private:
    qint64 m_startKiB = 0;
    bool m_reset = false;
};
