#include "datafiles/ImageFile.h"

#include <QFile>
#include <QImageReader>

namespace ImageFile {
namespace {

// The format is fixed and never guessed, so that no plug-in is asked.
void pngOnly(QImageReader &reader)
{
    reader.setFormat("png");
    reader.setAutoDetectImageFormat(false);
}

} // namespace

std::optional<QImage> readPng(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&file);
    pngOnly(reader);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

QSize pngSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file);
    pngOnly(reader);
    return reader.canRead() ? reader.size() : QSize();
}

} // namespace ImageFile
