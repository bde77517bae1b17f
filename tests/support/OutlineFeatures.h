#pragma once

#include "geodata/GeoJson.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QPointF>

Q_DECLARE_METATYPE(GeoMapData)

// QCOMPARE prints a document as its JSON.
inline char *toString(const GeoMapData &data)
{
    return qstrdup(data.encode().constData());
}

using Ring = QList<QPointF>;
using Polygon = QList<Ring>;

// A feature with these properties and outlines, built as the decoders build one.
inline GeoFeature feature(QMap<QString, StringAnyDecodable> properties, const QString &type,
                          const QList<Polygon> &polygons = {})
{
    GeoFeature result{std::move(properties), GeoGeometry{type, {}}};
    for (const Polygon &polygon : polygons)
        result.geometry.outlines.appendPolygon(polygon);
    return result;
}
