#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>

#include <optional>
#include <span>

// The decoded outline model: a feature collection whose property values are texts and whose
// geometries are outlines (polygons of rings of positions).

// The outlines of one geometry. Every position of every ring lies in one array, ring after
// ring, so that a feature costs a few allocations however many positions it has and the
// drawing code walks plain memory. A position is (longitude, latitude) in degrees as x and y.
// The decoders give no empty ring and no empty polygon.
class GeoOutlines
{
public:
    qsizetype polygonCount() const { return m_polygonEnds.size(); }
    qsizetype ringCount() const { return m_ringEnds.size(); }
    qsizetype positionCount() const { return qsizetype(positions().size()); }
    bool isEmpty() const { return m_ringEnds.isEmpty(); }

    // Every position, in ring order.
    std::span<const QPointF> positions() const;
    // The positions of ring `index` (0 <= index < ringCount()).
    std::span<const QPointF> ring(qsizetype index) const;
    // The rings of polygon `index` as the range [first, end) of ring indices.
    std::pair<qsizetype, qsizetype> polygonRings(qsizetype index) const
    {
        return {index == 0 ? 0 : m_polygonEnds[index - 1], m_polygonEnds[index]};
    }

    // Building: positions go to the open ring; closeRing() ends it and closePolygon() ends
    // the polygon of the rings closed since the last one. Either does nothing when it would
    // end something empty.
    void reserve(qsizetype positions, qsizetype rings, qsizetype polygons);
    void appendPosition(QPointF lonLat);
    void closeRing();
    void closePolygon();
    // A polygon of whole rings.
    void appendPolygon(const QList<QList<QPointF>> &rings);

    // Outlines whose shape is known beforehand, as the compact decoder reads them: the end of
    // each ring in the positions and of each polygon in the rings, both rising strictly from
    // above zero to the size of what they index. The positions are `count` pairs of doubles
    // that lie in `bytes` from `offset` on, aligned for QPointF, and stay there: the outlines
    // keep a reference to `bytes`, which every geometry of one file shares.
    static GeoOutlines fromParts(const QByteArray &bytes, qsizetype offset, qsizetype count,
                                 QList<qsizetype> ringEnds, QList<qsizetype> polygonEnds);

    // Positions compare exactly (QPointF's own == is fuzzy).
    friend bool operator==(const GeoOutlines &a, const GeoOutlines &b);

private:
    // Built positions; or, while m_sharedCount is above zero, those lying in m_shared.
    QList<QPointF> m_positions;
    QByteArray m_shared;
    qsizetype m_sharedOffset = 0;
    qsizetype m_sharedCount = 0;
    QList<qsizetype> m_ringEnds;    // the end of each ring in the positions
    QList<qsizetype> m_polygonEnds; // the end of each polygon in m_ringEnds
};

// One property value, coerced to text.
struct StringAnyDecodable
{
    QString value;

    friend bool operator==(const StringAnyDecodable &, const StringAnyDecodable &) = default;
};

struct GeoGeometry
{
    // As the document says it; the outlines are read by shape, not by this name.
    QString type;
    GeoOutlines outlines;

    friend bool operator==(const GeoGeometry &, const GeoGeometry &) = default;
};

struct GeoFeature
{
    QMap<QString, StringAnyDecodable> properties;
    GeoGeometry geometry;

    friend bool operator==(const GeoFeature &, const GeoFeature &) = default;
};

struct GeoMapData
{
    QList<GeoFeature> features;

    friend bool operator==(const GeoMapData &, const GeoMapData &) = default;

    // Decodes a document from its JSON bytes. On failure returns nothing and, when `error`
    // is given, stores a description there ("Invalid geometry element" for a coordinate that
    // is neither a number nor a list).
    //
    // The outlines are taken by shape, whatever the geometry's type says: a ring is a list
    // whose first element is a list starting with a number, found at any depth below the
    // coordinates (so a Polygon gives its rings, a MultiPolygon or MultiLineString each of
    // its parts, a Point or LineString nothing). The positions of a ring are its elements
    // that start with two numbers (a third, the altitude, is dropped); other elements are
    // skipped, and so is a ring left without positions. Rings that follow each other in one
    // list form one polygon.
    static std::optional<GeoMapData> decode(const QByteArray &json, QString *error = nullptr);
    // Writes the model back as compact UTF-8 JSON that decodes to the same model: property
    // values as strings; a geometry of one polygon as Polygon coordinates, of several as
    // MultiPolygon ones. A number JSON cannot hold (infinite or NaN, which no decoded
    // document contains) is written as null.
    QByteArray encode() const;
};
