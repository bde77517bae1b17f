#include "geodata/ResourceFile.h"

#include "geodata/ResourceLocator.h"

#include <QFile>

#include <cstdio>

namespace ResourceFile {

void printDiagnostic(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

std::optional<QByteArray> read(const QString &name, const QString &extension)
{
    const QString fileName = name + u'.' + extension;
    const std::optional<QString> path = ResourceLocator::path(name, extension);
    if (!path) {
        printDiagnostic(fileName + u" not found in bundle!"_qs);
        return std::nullopt;
    }
    QFile file(*path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        printDiagnostic(u"Error loading "_qs + fileName + u": "_qs + file.errorString());
        return std::nullopt;
    }
    return bytes;
}

} // namespace ResourceFile
