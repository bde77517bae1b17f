#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

// The shipped PNG images, read by Qt's own PNG reader alone. A plain QImage(path) first asks
// every image-format plug-in whether it reads the file, which loads all of them and the
// libraries they link: several milliseconds on the first image of the process.
namespace ImageFile {

// The decoded image, or nothing when the file is missing or no readable PNG.
std::optional<QImage> readPng(const QString &path);

// The pixel size from the PNG header, without decoding the pixels; invalid when the file is
// missing or no readable PNG.
QSize pngSize(const QString &path);

} // namespace ImageFile
