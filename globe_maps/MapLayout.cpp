#include "globe_maps/MapLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace {

// Positions at or below 1.0 degree in either axis are treated as missing.
constexpr double minimumCoordinate = 1.0;
constexpr double margin = 14.0;

const MapBounds fixedBounds{6.62, 18.51, 35.49, 47.09};

bool counts(QPointF lonLat)
{
    return lonLat.x() > minimumCoordinate && lonLat.y() > minimumCoordinate;
}

} // namespace

QPainterPath closedPath(const QPolygonF &points)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    path.closeSubpath();
    return path;
}

MapBounds calculateBounds(const QList<GeoFeature> &features)
{
    MapBounds bounds{180.0, -180.0, 90.0, -90.0};
    for (const GeoFeature &feature : features) {
        for (const QPointF &position : feature.geometry.outlines.positions()) {
            if (counts(position)) {
                bounds.minLon = std::min(bounds.minLon, position.x());
                bounds.maxLon = std::max(bounds.maxLon, position.x());
                bounds.minLat = std::min(bounds.minLat, position.y());
                bounds.maxLat = std::max(bounds.maxLat, position.y());
            }
        }
    }
    if (bounds.minLon > bounds.maxLon)
        return fixedBounds;
    return bounds;
}

MapLayout MapLayout::make(const MapBounds &bounds, QSizeF viewSize)
{
    const double spanLon = bounds.maxLon - bounds.minLon;
    const double spanLat = bounds.maxLat - bounds.minLat;
    // A zero span leaves its axis free; with both zero, or a view too small for the margin,
    // no factor fits and everything collapses onto the centre.
    double factor = std::numeric_limits<double>::infinity();
    if (spanLon > 0.0)
        factor = std::min(factor, (viewSize.width() - 2.0 * margin) / spanLon);
    if (spanLat > 0.0)
        factor = std::min(factor, (viewSize.height() - 2.0 * margin) / spanLat);
    if (!std::isfinite(factor) || factor < 0.0)
        factor = 0.0;

    MapLayout layout;
    layout.bounds = bounds;
    layout.scale = factor;
    layout.offsetX = (viewSize.width() - spanLon * factor) / 2.0;
    layout.offsetY = (viewSize.height() - spanLat * factor) / 2.0;
    return layout;
}

QList<QPolygonF> projectedRings(const GeoOutlines &outlines, const MapLayout &layout)
{
    QList<QPolygonF> result;
    result.reserve(outlines.ringCount());
    for (qsizetype r = 0; r < outlines.ringCount(); ++r) {
        const std::span<const QPointF> ring = outlines.ring(r);
        QPolygonF points;
        points.reserve(qsizetype(ring.size()));
        for (const QPointF &position : ring) {
            if (counts(position))
                points.append(layout.project(position.x(), position.y()));
        }
        if (!points.isEmpty())
            result.append(std::move(points));
    }
    return result;
}

QList<QPainterPath> geometryPaths(const GeoGeometry &geometry, const MapLayout &layout)
{
    QList<QPainterPath> paths;
    for (const QPolygonF &points : projectedRings(geometry.outlines, layout)) {
        if (points.size() >= 3)
            paths.append(closedPath(points));
    }
    return paths;
}
