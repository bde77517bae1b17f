#pragma once

#include "datafiles/ResourceRoot.h"
#include "engine/Location.h"
#include "support/LogCapture.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

// A scratch resource folder, removed with this object.
class ScratchResources
{
public:
    ScratchResources() = default;

    ScratchResources(const ScratchResources &) = delete;
    ScratchResources &operator=(const ScratchResources &) = delete;

    // The root that loaders read the folder through.
    ResourceRoot root() const { return ResourceRoot(m_dir.path()); }

    QString path(const QString &fileName) const { return m_dir.filePath(fileName); }

    bool write(const QString &fileName, const QByteArray &bytes) const
    {
        QFile file(path(fileName));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }

    bool copy(const QString &source, const QString &fileName) const
    {
        QFile::remove(path(fileName));
        return QFile::copy(source, path(fileName));
    }

    void remove(const QString &fileName) const { QFile::remove(path(fileName)); }

    // Entries no data file should be: a link to an endless device, a FIFO nobody writes to, and
    // a file of `size` bytes that takes no room on disk.
    bool linkToZeroDevice(const QString &fileName) const
    {
        return QFile::link(u"/dev/zero"_qs, path(fileName));
    }
    bool makeFifo(const QString &fileName) const
    {
        return mkfifo(QFile::encodeName(path(fileName)).constData(), 0600) == 0;
    }
    bool makeSparse(const QString &fileName, qint64 size) const
    {
        QFile file(path(fileName));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
    }

private:
    QTemporaryDir m_dir;
};

// A place found online: a label, a position and nothing of the table's.
inline Location onlineLocation(const QString &label, double latitude, double longitude)
{
    return Location(label, label, QString(), QString(), {}, {}, {}, latitude, longitude, QString(),
                    QString(), u"online"_qs);
}

inline QString testData(const QString &relative)
{
    return QStringLiteral(VENTORIA_TEST_DATA_DIR) + u'/' + relative;
}

// JSON written with single quotes, which keeps snippets in test sources readable.
inline QByteArray j(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}
