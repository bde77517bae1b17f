#include "globe_maps/MapPainter.h"

#include "engine/RuleEstimate.h"
#include "globe_maps/MapStyle.h"
#include "style/Theme.h"
#include "style/WindColors.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Outlines are kept as points only: a painter path per outline, with the fill conversion the
// toolkit caches on it, would double the memory the map holds.
void fillPolygon(QPainter &painter, const QPolygonF &points, const QColor &fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPolygon(points, Qt::WindingFill);
}

void drawPolygons(QPainter &painter, const QList<QPolygonF> &polygons, const FeatureStyle &look)
{
    painter.setPen(QPen(look.stroke, look.lineWidth));
    painter.setBrush(look.fill);
    for (const QPolygonF &points : polygons)
        painter.drawPolygon(points, Qt::WindingFill);
}

// How far, in device units, a vector drawing's outline may stray from the true one: a quarter
// of a pixel on screen, a hundredth of an inch on paper at 96 dpi or less.
constexpr double vectorTolerance = 0.25;

// The outline simplified within `tolerance` (Douglas and Peucker, 1973): of each run of points,
// those that lie within the tolerance of the chord between the run's ends are left out, so
// that a gently curving coast keeps only the points a device can tell apart.
QPolygonF thinned(const QPolygonF &points, double tolerance)
{
    const qsizetype count = points.size();
    if (count < 4 || !(tolerance > 0.0))
        return points;
    std::vector<bool> keep(std::size_t(count), false);
    keep.front() = true;
    keep.back() = true;
    const double limit = tolerance * tolerance;
    std::vector<std::pair<qsizetype, qsizetype>> runs{{0, count - 1}};
    while (!runs.empty()) {
        const auto [first, last] = runs.back();
        runs.pop_back();
        const QPointF a = points[first];
        const QPointF chord = points[last] - a;
        const double chordSquared = QPointF::dotProduct(chord, chord);
        double farthest = -1.0;
        qsizetype at = -1;
        for (qsizetype i = first + 1; i < last; ++i) {
            const QPointF offset = points[i] - a;
            double distanceSquared;
            if (chordSquared > 0.0) {
                const double cross = chord.x() * offset.y() - chord.y() * offset.x();
                distanceSquared = cross * cross / chordSquared;
            } else {
                distanceSquared = QPointF::dotProduct(offset, offset);
            }
            if (distanceSquared > farthest) {
                farthest = distanceSquared;
                at = i;
            }
        }
        if (at < 0 || farthest <= limit)
            continue;
        keep[std::size_t(at)] = true;
        runs.emplace_back(first, at);
        runs.emplace_back(at, last);
    }
    QPolygonF kept;
    kept.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        if (keep[std::size_t(i)])
            kept.append(points[i]);
    }
    return kept;
}

// On a vector device every point is written out, so detail finer than the device shows only
// grows the file; one path filled and stroked together is also written once, not twice.
void drawVectorPaths(QPainter &painter, const QList<QPolygonF> &polygons, const FeatureStyle &look)
{
    const QTransform toDevice = painter.combinedTransform();
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    const double tolerance = scale > 0.0 ? vectorTolerance / scale : 0.0;
    painter.setPen(QPen(look.stroke, look.lineWidth));
    painter.setBrush(look.fill);
    for (const QPolygonF &points : polygons)
        painter.drawPath(closedPath(thinned(points, tolerance)));
}

void drawMarker(QPainter &painter, QPointF centre)
{
    const MapStyle &colours = mapStyle();
    const QRectF outer(centre.x() - 7.0, centre.y() - 7.0, 14.0, 14.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.marker);
    painter.drawEllipse(outer);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colours.markerInner, 1.5));
    painter.drawEllipse(outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.markerInner);
    painter.drawEllipse(QRectF(centre.x() - 3.0, centre.y() - 3.0, 6.0, 6.0));
}

} // namespace

const QList<MapPainter::FeaturePaths> &MapPainter::featurePaths(const GeoMapData &data, QSizeF size)
{
    // Holding a copy of the features keeps their shared data alive, so an equal data pointer
    // means the very same document.
    if (m_hasPaths && size == m_size && data.features.constData() == m_sourceFeatures.constData() &&
        data.features.size() == m_sourceFeatures.size()) {
        return m_paths;
    }
    m_sourceFeatures = data.features;
    m_size = size;
    m_layout = MapLayout::make(calculateBounds(data.features), size);
    m_paths.clear();
    m_paths.reserve(data.features.size());
    for (const GeoFeature &feature : data.features) {
        FeaturePaths entry;
        for (QPolygonF &points : projectedRings(feature.geometry.outlines, m_layout)) {
            if (points.size() >= 3)
                entry.polygons.append(std::move(points));
        }
        entry.keys = FeatureKeys::of(feature.properties);
        for (const QPolygonF &points : entry.polygons)
            entry.bounds = entry.bounds.united(points.boundingRect());
        // With room for the widest line, and never of zero size (a collapsed outline).
        if (!entry.polygons.isEmpty())
            entry.bounds.adjust(-2.0, -2.0, 2.0, 2.0);
        m_paths.append(std::move(entry));
    }
    m_hasPaths = true;
    return m_paths;
}

void MapPainter::drawRastered(QPainter &painter, QSizeF size, const FeaturePaths &feature,
                              const FeatureStyle &look)
{
    for (const QPolygonF &points : feature.polygons) {
        fillPolygon(painter, points, look.fill);
        m_lineRaster.begin(painter, size, look.stroke, look.lineWidth);
        for (qsizetype k = 1; k < points.size(); ++k)
            m_lineRaster.addSegment(points[k - 1], points[k]);
        if (points.last() != points.first())
            m_lineRaster.addSegment(points.last(), points.first());
        m_lineRaster.finish(painter);
    }
}

void MapPainter::drawOutlined(QPainter &painter, FeaturePaths &feature, const FeatureStyle &look)
{
    auto outlines = std::find_if(feature.strokeOutlines.begin(), feature.strokeOutlines.end(),
                                 [&](const auto &entry) { return entry.first == look.lineWidth; });
    if (outlines == feature.strokeOutlines.end()) {
        const QPainterPathStroker stroker(QPen(look.stroke, look.lineWidth));
        QList<QPainterPath> built;
        built.reserve(feature.polygons.size());
        for (const QPolygonF &points : feature.polygons)
            built.append(stroker.createStroke(closedPath(points)));
        feature.strokeOutlines.append({look.lineWidth, std::move(built)});
        outlines = feature.strokeOutlines.end() - 1;
    }
    for (qsizetype i = 0; i < feature.polygons.size(); ++i) {
        fillPolygon(painter, feature.polygons[i], look.fill);
        painter.fillPath(outlines->second[i], look.stroke);
    }
}

void MapPainter::paint(QPainter &painter, QSizeF size, const MapInputs &inputs,
                       const MapViewState &view)
{
    paintStaticLayer(painter, size, inputs, view);
    paintMarker(painter, size, inputs, view);
}

void MapPainter::paintStaticLayer(QPainter &painter, QSizeF size, const MapInputs &inputs,
                                  const MapViewState &view)
{
    const MapStyle &colours = mapStyle();
    painter.save();
    painter.fillRect(QRectF(QPointF(0.0, 0.0), size), colours.background);

    if (!inputs.geoData) {
        painter.setPen(Theme::color(Theme::ColorName::GrayText));
        painter.setFont(Theme::font(Theme::TextStyle::Body));
        painter.drawText(
            QRectF(QPointF(0.0, 0.0), size), Qt::AlignCenter,
            QCoreApplication::translate("MapPainter", "Caricamento mappa in corso..."));
        painter.restore();
        return;
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    const QTransform zoom = view.transform(size);
    painter.setTransform(zoom, true);
    // Features wholly outside the view (zoomed in) are skipped.
    const QRectF visible = zoom.inverted().mapRect(QRectF(QPointF(0.0, 0.0), size));
    featurePaths(*inputs.geoData, size);
    const bool onPixels = LineRaster::suits(painter);
    // A vector device (PDF, printer) keeps a pen's stroke as a stroke, exact at any width;
    // only the raster engine needs wide lines turned into outlines.
    const QPaintEngine *engine = painter.paintEngine();
    const bool rasterised = engine && engine->type() == QPaintEngine::Raster;
    for (FeaturePaths &feature : m_paths) {
        if (!feature.bounds.intersects(visible))
            continue;
        const FeatureStyle look = featureStyle(inputs, feature.keys);
        const double lineWidth = LineRaster::deviceWidth(painter, look.lineWidth);
        // Lines of a pixel or less take the toolkit's own thin-line stroker, which is faster
        // than the raster; only wider ones would go through its general outline stroker.
        if (onPixels && lineWidth > 1.0 && lineWidth <= LineRaster::maxDeviceWidth)
            drawRastered(painter, size, feature, look);
        else if (!rasterised)
            drawVectorPaths(painter, feature.polygons, look);
        else if (lineWidth > 1.0)
            drawOutlined(painter, feature, look);
        else
            drawPolygons(painter, feature.polygons, look);
    }
    painter.restore();
    // The wind map says what its colours mean, in the corner, whatever the zoom.
    if (inputs.mapType == MapType::wind)
        paintWindLegend(painter, size);
}

QRectF MapPainter::windLegendRect(QSizeF size)
{
    constexpr qreal margin = 12.0;
    const QSizeF legend(176.0, 46.0);
    return QRectF(QPointF(margin, size.height() - margin - legend.height()), legend);
}

void MapPainter::paintWindLegend(QPainter &painter, QSizeF size)
{
    const QRectF box = windLegendRect(size);
    if (box.top() < 0.0 || box.right() > size.width())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::color(Theme::ColorName::CardBackground, 0.9));
    painter.drawRoundedRect(box, 6.0, 6.0);

    const QFont font = Theme::canvasFont(9.0);
    const QColor ink = Theme::color(Theme::ColorName::ChartLabel);
    painter.setFont(font);
    painter.setPen(ink);
    const QRectF inner = box.adjusted(8.0, 4.0, -8.0, -4.0);
    painter.drawText(QRectF(inner.left(), inner.top(), inner.width(), 12.0),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QCoreApplication::translate("MapPainter", "Resa annua di 1 kW (kWh)"));
    // The colours from the lowest yield to the highest, as the provinces take them.
    const QRectF ramp(inner.left(), inner.top() + 16.0, inner.width(), 8.0);
    constexpr int steps = 40;
    for (int i = 0; i < steps; ++i) {
        const double kwh = RuleEstimate::yieldOffset + RuleEstimate::yieldSpan * (i + 0.5) / steps;
        painter.fillRect(QRectF(ramp.left() + ramp.width() * i / steps, ramp.top(),
                                ramp.width() / steps + 0.5, ramp.height()),
                         WindColors::forYield(kwh));
    }
    const QLocale numbers;
    const QRectF labels(inner.left(), ramp.bottom() + 1.0, inner.width(), 12.0);
    painter.drawText(labels, Qt::AlignLeft | Qt::AlignVCenter,
                     numbers.toString(qRound(RuleEstimate::yieldOffset)));
    painter.drawText(labels, Qt::AlignRight | Qt::AlignVCenter,
                     numbers.toString(qRound(RuleEstimate::yieldOffset + RuleEstimate::yieldSpan)));
    painter.restore();
}

void MapPainter::paintMarker(QPainter &painter, QSizeF size, const MapInputs &inputs,
                             const MapViewState &view)
{
    if (!inputs.geoData || !inputs.targetLat || !inputs.targetLon)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setTransform(view.transform(size), true);
    featurePaths(*inputs.geoData, size);
    drawMarker(painter, m_layout.project(*inputs.targetLon, *inputs.targetLat));
    painter.restore();
}
