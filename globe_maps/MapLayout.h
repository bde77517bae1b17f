#pragma once

#include "geodata/GeoJson.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>

// The geographic box a drawing is fitted to, in degrees.
struct MapBounds
{
    double minLon = 0.0;
    double maxLon = 0.0;
    double minLat = 0.0;
    double maxLat = 0.0;

    friend bool operator==(const MapBounds &, const MapBounds &) = default;
};

// The box of every position with longitude and latitude above 1.0, or the fixed box of Italy
// when there is none.
MapBounds calculateBounds(const QList<GeoFeature> &features);

// The equirectangular fit of a box into a view, leaving 14 points free on each side.
struct MapLayout
{
    MapBounds bounds;
    double scale = 0.0; // points per degree; 0 when the view or the box leaves no finite factor
    double offsetX = 0.0;
    double offsetY = 0.0;

    static MapLayout make(const MapBounds &bounds, QSizeF viewSize);

    QPointF project(double lon, double lat) const
    {
        return QPointF(offsetX + (lon - bounds.minLon) * scale,
                       offsetY + (bounds.maxLat - lat) * scale);
    }
};

// The projected points of every ring, in order. Positions with longitude or latitude of 1.0
// or less are skipped, and so is a ring left without points.
QList<QPolygonF> projectedRings(const GeoOutlines &outlines, const MapLayout &layout);

// The closed outlines of one geometry that have at least three points, in drawing order.
QList<QPainterPath> geometryPaths(const GeoGeometry &geometry, const MapLayout &layout);

// A path from the first point through the others, closed back to the first, filled by the
// non-zero rule (so a ring that crosses or retraces itself stays filled inside).
QPainterPath closedPath(const QPolygonF &points);
