#pragma once

#include "geodata/GeoJson.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The compact form of an outline document, which tools/build_resources.py writes beside each
// GeoJSON file it ships ("regioni.outlines" beside "regioni.json"): the same model, read
// without JSON and laid out so that a feature's positions are converted in one pass into
// one array. All numbers little-endian.
//
//   file      "VOL2", u32 feature count, features
//   feature   u32 property count, (key text, value text) pairs, geometry type text,
//             u32 polygon count P, u32 ring count R, u32 position count N,
//             P × u32 rings of each polygon, R × u32 positions of each ring (none zero),
//             u8 scale, N positions
//   text      u32 byte count, UTF-8 bytes
//   position  for scale d from 0 to 9: i32 x, i32 y, the degrees x / 10^d and y / 10^d
//             for scale 255: f64 longitude, f64 latitude
//
// Fixed point holds a position in half the bytes of doubles; x / 10^d is the double nearest
// to the decimal, so it is the very number a JSON reader gives for its text.
namespace OutlineFile {

// The extension of the compact files.
inline constexpr char16_t extension[] = u"outlines";

// The document, or nothing with a description in `error` (when given) of the first fault.
std::optional<GeoMapData> decode(QByteArrayView bytes, QString *error = nullptr);

// The bytes decode() reads back as `data`: a feature whose positions are all decimals of at
// most 9 digits takes fixed point, any other doubles.
QByteArray encode(const GeoMapData &data);

// The compact file of resource `name` ("regioni"): nothing when there is none; when it
// cannot be read or decoded, a logged diagnostic and nothing.
std::optional<GeoMapData> load(const QString &name);

} // namespace OutlineFile
