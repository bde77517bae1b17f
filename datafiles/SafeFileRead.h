#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The largest data files read, far above the shipped ones (the municipality table is 0.9 MB,
// the largest outline file 0.7 MB, the full-resolution outlines of the raw data up to 3.6 MB,
// the station climatology 2.2 MB, the turbine library 16 KB, the money figures' defaults 3 KB).
// Every data file has its own; a new one adds its limit here and reads through ResourceFile or
// SafeFileRead.
namespace DataFileLimits {
constexpr qint64 table = qint64{16} * 1024 * 1024;
constexpr qint64 geoJson = qint64{32} * 1024 * 1024;
constexpr qint64 outlines = qint64{32} * 1024 * 1024;
constexpr qint64 climateStations = qint64{32} * 1024 * 1024;
constexpr qint64 turbineLibrary = qint64{1024} * 1024;
// The land outlines (land_50m.bin, 0.47 MB).
constexpr qint64 landOutline = qint64{8} * 1024 * 1024;
constexpr qint64 economicsDefaults = qint64{256} * 1024;
// The world gazetteer (gazetteer.bin, some 7.5 MB).
constexpr qint64 gazetteer = qint64{64} * 1024 * 1024;
} // namespace DataFileLimits

namespace SafeFileRead {

// The whole content of the file at `path`, or nothing with the reason in `error`. Only a
// regular file (a link to one is fine) of at most `maxBytes` is read, and its type and size
// are checked before a byte is: a device such as /dev/zero never ends, and a FIFO is opened
// without waiting for a writer. Embedded resources (":/...") are read as they are.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes, QString *error);

} // namespace SafeFileRead
