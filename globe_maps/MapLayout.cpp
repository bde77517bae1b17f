#include "globe_maps/MapLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Positions at or below 1.0 degree in either axis are treated as missing.
constexpr double minimumCoordinate = 1.0;
constexpr double margin = 14.0;

const MapBounds fixedBounds{6.62, 18.51, 35.49, 47.09};

// A position: an array whose first two elements are numbers.
std::optional<QPointF> positionOf(const AnyCodable &node)
{
    if (!node.isArray())
        return std::nullopt;
    const AnyCodable::Array &items = node.array();
    if (items.size() < 2 || !items[0].isNumber() || !items[1].isNumber())
        return std::nullopt;
    return QPointF(items[0].number(), items[1].number());
}

bool counts(QPointF lonLat)
{
    return lonLat.x() > minimumCoordinate && lonLat.y() > minimumCoordinate;
}

void accumulateBounds(const AnyCodable &node, MapBounds &bounds)
{
    if (!node.isArray())
        return;
    if (const std::optional<QPointF> position = positionOf(node)) {
        if (counts(*position)) {
            bounds.minLon = std::min(bounds.minLon, position->x());
            bounds.maxLon = std::max(bounds.maxLon, position->x());
            bounds.minLat = std::min(bounds.minLat, position->y());
            bounds.maxLat = std::max(bounds.maxLat, position->y());
        }
        return;
    }
    for (const AnyCodable &child : node.array())
        accumulateBounds(child, bounds);
}

QPolygonF convertRing(const AnyCodable &ring, const MapLayout &layout)
{
    QPolygonF points;
    const AnyCodable::Array &items = ring.array();
    points.reserve(items.size());
    for (const AnyCodable &item : items) {
        const std::optional<QPointF> position = positionOf(item);
        if (position && counts(*position))
            points.append(layout.project(position->x(), position->y()));
    }
    return points;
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
        for (const AnyCodable &element : feature.geometry.coordinates)
            accumulateBounds(element, bounds);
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

QList<QPolygonF> extractPolygons(const AnyCodable &element, const MapLayout &layout)
{
    QList<QPolygonF> result;
    if (!element.isArray())
        return result;
    const AnyCodable::Array &items = element.array();
    if (items.isEmpty() || !items.first().isArray())
        return result;
    const AnyCodable::Array &first = items.first().array();
    const bool isPolygon = first.isEmpty() || first.first().isArray();
    if (isPolygon) {
        for (const AnyCodable &ring : items) {
            if (!ring.isArray())
                continue;
            QPolygonF points = convertRing(ring, layout);
            if (!points.isEmpty())
                result.append(std::move(points));
        }
    } else {
        QPolygonF points = convertRing(element, layout);
        if (!points.isEmpty())
            result.append(std::move(points));
    }
    return result;
}

QList<QPainterPath> geometryPaths(const GeoGeometry &geometry, const MapLayout &layout)
{
    QList<QPainterPath> paths;
    for (const AnyCodable &element : geometry.coordinates) {
        for (const QPolygonF &points : extractPolygons(element, layout)) {
            if (points.size() >= 3)
                paths.append(closedPath(points));
        }
    }
    return paths;
}
