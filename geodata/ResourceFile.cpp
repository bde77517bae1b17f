#include "geodata/ResourceFile.h"

#include "geodata/GeodataLog.h"
#include "geodata/ResourceLocator.h"

#include <QFile>
#include <QResource>

namespace ResourceFile {

std::optional<QByteArray> read(const QString &name, const QString &extension)
{
    const QString fileName = name + u'.' + extension;
    const std::optional<QString> path = ResourceLocator::path(name, extension);
    if (!path) {
        logGeodataProblem(fileName + u" not found in bundle!"_qs);
        return std::nullopt;
    }
    QFile file(*path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        logGeodataProblem(u"Error loading "_qs + fileName + u": "_qs + file.errorString());
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> readInPlace(const QString &name, const QString &extension)
{
    if (const std::optional<QString> path = ResourceLocator::path(name, extension);
        path && path->startsWith(u':')) {
        const QResource resource(*path);
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                           qsizetype(resource.size()));
    }
    return read(name, extension);
}

} // namespace ResourceFile
