#pragma once

#include "geodata/GeoJson.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The compact form of an outline document, which tools/build_resources.py writes beside each
// GeoJSON file it ships ("regioni.outlines" beside "regioni.json"): the same features, read
// without JSON into the same model. All numbers little-endian.
//
//   file      "VOL1", u32 feature count, features
//   feature   u32 property count, (key text, value text) pairs, geometry type text, node list
//   text      u32 byte count, UTF-8 bytes
//   node list u32 count, nodes
//   node      u8 0, f64                    a number
//             u8 1, node list              a list
//             u8 2, u8 d, u32 n, n × (i32 a, i32 b)
//                                          n lists of the two numbers a / 10^d and b / 10^d
//
// The last kind holds the positions of a ring in half the bytes of doubles; a / 10^d is the
// double nearest to the decimal, so it is the very number a JSON reader gives for its text.
namespace OutlineFile {

// The extension of the compact files.
inline constexpr char16_t extension[] = u"outlines";

// The document, or nothing with a description in `error` (when given) of the first fault.
std::optional<GeoMapData> decode(QByteArrayView bytes, QString *error = nullptr);

// The bytes decode() reads back as `data`; positions that fit take the fixed-point kind.
QByteArray encode(const GeoMapData &data);

// The compact file of resource `name` ("regioni"): nothing when there is none; when it
// cannot be read or decoded, a logged diagnostic and nothing.
std::optional<GeoMapData> load(const QString &name);

} // namespace OutlineFile
