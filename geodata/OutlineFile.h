#pragma once

#include "geodata/GeoJson.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The compact form of an outline document, which tools/build_resources.py writes beside each
// GeoJSON file it ships ("regioni.outlines" beside "regioni.json"): the same model, read
// without JSON and laid out so that the model's positions are the file's own bytes, not
// copied. All numbers little-endian.
//
//   file      "VOL4", u32 feature count, features
//   feature   u32 property count, (key text, value text) pairs, geometry type text,
//             u32 polygon count P, u32 ring count R, u32 position count N,
//             P × u32 rings of each polygon, R × u32 positions of each ring (none zero),
//             zero bytes up to a multiple of 8 from the start of the file,
//             N × (f64 longitude, f64 latitude)
//   text      u32 byte count, UTF-8 bytes
//
// Doubles take twice the bytes of fixed point, but the division each fixed-point number needs
// to become the double nearest to its decimal costs several times the reading of the bytes.
namespace OutlineFile {

// The extension of the compact files.
inline constexpr char16_t extension[] = u"outlines";

// The document, or nothing with a description in `error` (when given) of the first fault.
// The positions of the model stay in (a copy of) `bytes`.
std::optional<GeoMapData> decode(const QByteArray &bytes, QString *error = nullptr);

// The bytes decode() reads back as `data`.
QByteArray encode(const GeoMapData &data);

} // namespace OutlineFile
