#include "globe_maps/GlobePainter.h"

#include "style/Color.h"
#include "style/Theme.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

struct GlobeStyle
{
    QColor disc = Color(u"#0c1d2d");
    QColor discEdge = Color(u"#1f5f7a");
    QColor graticule = Color(u"#12354c");
    QColor land = Color(u"#2ebd5e");
    QColor marker = Color(u"#ff3b30");
    QColor markerName = Color(u"#ffffff");
    QColor hintText = Color(u"#ffffff");
    QColor hintBox = Color(u"#000000");
};

const GlobeStyle &globeStyle()
{
    static const GlobeStyle value;
    return value;
}

GeoRing ringOf(std::initializer_list<std::pair<double, double>> points)
{
    GeoRing ring;
    ring.reserve(qsizetype(points.size()));
    for (const auto &[lat, lon] : points)
        ring.append(GeoPoint{lat, lon});
    return ring;
}

// One polyline over the visible points; a hidden point breaks the line.
void addPolyline(QPainterPath &path, const OrthographicFrame &frame,
                 const QList<GlobeVector> &points)
{
    bool previousVisible = false;
    for (const GlobeVector &point : points) {
        const std::optional<QPointF> projected =
            projectOrthographic(frame, point, lineVisibilityCosine);
        if (!projected) {
            previousVisible = false;
            continue;
        }
        if (previousVisible)
            path.lineTo(*projected);
        else
            path.moveTo(*projected);
        previousVisible = true;
    }
}

void strokePolyline(QPainter &painter, const OrthographicFrame &frame,
                    const QList<GlobeVector> &points)
{
    QPainterPath path;
    addPolyline(path, frame, points);
    painter.drawPath(path);
}

// The same polyline, segment by segment, into the raster.
void rasterPolyline(LineRaster &raster, const OrthographicFrame &frame,
                    const QList<GlobeVector> &points)
{
    std::optional<QPointF> previous;
    for (const GlobeVector &point : points) {
        const std::optional<QPointF> projected =
            projectOrthographic(frame, point, lineVisibilityCosine);
        if (projected && previous)
            raster.addSegment(*previous, *projected);
        previous = projected;
    }
}

// The disc filled, then its edge stroked 2 points wide: painted as the edge colour out to one
// point past the radius and the fill up to one point inside it, the same picture without the
// cost of stroking a large curve.
void paintDisc(QPainter &painter, QPointF centre, double radius)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(globeStyle().discEdge);
    painter.drawEllipse(centre, radius + 1.0, radius + 1.0);
    if (radius > 1.0) {
        painter.setBrush(globeStyle().disc);
        painter.drawEllipse(centre, radius - 1.0, radius - 1.0);
    }
    painter.setBrush(Qt::NoBrush);
}

const QList<QList<GlobeVector>> &graticuleLines()
{
    static const QList<QList<GlobeVector>> lines = [] {
        QList<QList<GlobeVector>> result;
        for (int lat = -60; lat <= 60; lat += 30) {
            QList<GlobeVector> parallel;
            for (int lon = -180; lon <= 180; lon += 5)
                parallel.append(GlobeVector::fromDegrees(lat, lon));
            result.append(parallel);
        }
        for (int lon = -180; lon <= 150; lon += 30) {
            QList<GlobeVector> meridian;
            for (int lat = -85; lat <= 85; lat += 5)
                meridian.append(GlobeVector::fromDegrees(lat, lon));
            result.append(meridian);
        }
        return result;
    }();
    return lines;
}

// The graticule's first lines are its parallels.
constexpr qsizetype parallelCount = 5;

// A parallel sampled at the same longitudes from the centre of view whatever that is, so that
// a turn about the poles shows it unchanged.
QList<GlobeVector> parallelFromView(int lat, double centerLonRad)
{
    QList<GlobeVector> parallel;
    const double centerLon = qRadiansToDegrees(centerLonRad);
    for (int lon = -180; lon <= 180; lon += 5)
        parallel.append(GlobeVector::fromDegrees(lat, centerLon + lon));
    return parallel;
}

QList<QList<GlobeVector>> vectorsOf(const QList<GeoRing> &rings)
{
    QList<QList<GlobeVector>> result;
    result.reserve(rings.size());
    for (const GeoRing &ring : rings) {
        QList<GlobeVector> vectors;
        vectors.reserve(ring.size());
        for (const GeoPoint &point : ring)
            vectors.append(GlobeVector::fromDegrees(point.lat, point.lon));
        result.append(vectors);
    }
    return result;
}

const QList<QList<GlobeVector>> &fallbackVectors()
{
    static const QList<QList<GlobeVector>> vectors = vectorsOf(fallbackContinentOutlines());
    return vectors;
}

const GlobeOutlines &fallbackOutlines()
{
    static const GlobeOutlines outlines(fallbackContinentOutlines());
    return outlines;
}

// How far, in device pixels, a simplified outline may stray from the full one: well under the
// width of its line, so the picture does not change visibly.
constexpr double outlineTolerance = 0.25;

// A polyline's visible segments into one layer of the raster.
void rasterPolyline(GlobeRaster &raster, GlobeRaster::Layer layer, const OrthographicFrame &frame,
                    std::span<const GlobeVector> points)
{
    std::optional<QPointF> previous;
    for (const GlobeVector &point : points) {
        const std::optional<QPointF> projected =
            projectOrthographic(frame, point, lineVisibilityCosine);
        if (projected && previous)
            raster.addSegment(layer, *previous, *projected);
        previous = projected;
    }
}

QString hintText()
{
    return QCoreApplication::translate("GlobePainter",
                                       "Trascina per ruotare • Tappa per selezionare");
}

QRectF hintBox()
{
    const QFontMetricsF metrics(Theme::canvasFont(10.0, true));
    const QSizeF textSize(metrics.horizontalAdvance(hintText()), metrics.height());
    return QRectF(QPointF(8.0, 8.0), textSize + QSizeF(12.0, 12.0));
}

void drawHint(QPainter &painter, const QRectF &box)
{
    const QFont font = Theme::canvasFont(10.0, true);
    painter.setPen(Qt::NoPen);
    QColor boxColour = globeStyle().hintBox;
    boxColour.setAlphaF(0.4f);
    painter.setBrush(boxColour);
    painter.drawRoundedRect(box, 6.0, 6.0);

    QColor textColour = globeStyle().hintText;
    textColour.setAlphaF(0.8f);
    painter.setPen(textColour);
    painter.setFont(font);
    painter.drawText(box.adjusted(6.0, 6.0, -6.0, -6.0), Qt::AlignLeft | Qt::AlignVCenter,
                     hintText());
}

// The marker's name: centred above the marker.
QRectF nameBox(QPointF target, const QString &name, const QFontMetricsF &metrics)
{
    const QSizeF textSize(metrics.horizontalAdvance(name) + 2.0, metrics.height());
    const QPointF anchor(target.x(), target.y() - 16.0);
    return QRectF(anchor - QPointF(textSize.width(), textSize.height()) / 2.0, textSize);
}

// The marker ring's reach from its centre: radius 8 and half its 2-point pen.
constexpr double markerReach = 9.0;

} // namespace

const QList<GeoRing> &fallbackContinentOutlines()
{
    static const QList<GeoRing> outlines = {
        // Eurasia
        ringOf({{70, 20},
                {75, 60},
                {70, 100},
                {75, 140},
                {60, 170},
                {35, 140},
                {10, 110},
                {10, 80},
                {30, 50},
                {30, 35},
                {45, 30},
                {50, 10},
                {60, -10},
                {50, -10},
                {55, 0},
                {65, 10},
                {70, 20}}),
        // Africa
        ringOf({{30, 32},
                {30, 15},
                {15, -15},
                {-10, -10},
                {-34, 20},
                {-25, 35},
                {5, 50},
                {15, 40},
                {12, 10},
                {30, 32}}),
        // North America
        ringOf({{75, -160},
                {70, -100},
                {60, -60},
                {45, -50},
                {25, -80},
                {15, -90},
                {25, -100},
                {35, -120},
                {50, -125},
                {60, -165},
                {75, -160}}),
        // South America
        ringOf({{12, -72},
                {5, -50},
                {-10, -35},
                {-40, -60},
                {-55, -70},
                {-40, -70},
                {-20, -75},
                {-5, -80},
                {12, -72}}),
        // Australia
        ringOf({{-15, 120}, {-12, 140}, {-25, 150}, {-38, 145}, {-35, 115}, {-15, 120}}),
        // Antarctica
        ringOf({{-80, -180},
                {-85, -120},
                {-80, -60},
                {-85, 0},
                {-80, 60},
                {-85, 120},
                {-80, 180},
                {-80, -180}}),
    };
    return outlines;
}

QColor GlobePainter::discColour()
{
    return globeStyle().disc;
}

QRectF GlobePainter::movingArea(QSizeF size, const GlobeInputs &inputs)
{
    const OrthographicFrame frame = OrthographicFrame::make(size, 0.0, 0.0);
    // The disc's edge reaches one point past the radius.
    const double reach = frame.radius + 2.0;
    QRectF area(frame.centre - QPointF(reach, reach), QSizeF(2.0 * reach, 2.0 * reach));
    double side = markerReach;
    double above = markerReach;
    if (inputs.targetName) {
        // The name's box around a marker at the origin, wherever the marker goes.
        const QRectF name =
            nameBox(QPointF(), *inputs.targetName, QFontMetricsF(Theme::canvasFont(11.0, true)));
        side = std::max(side, -name.left() + 1.0);
        above = std::max(above, -name.top() + 1.0);
    }
    return area.adjusted(-side, -above, side, markerReach);
}

// Drawn from an image made once: text layout is the dearest part of a frame, and the hint
// never changes. Skipped when the frame repaints only the moving part elsewhere.
void GlobePainter::paintHint(QPainter &painter)
{
    // The box needs the text laid out, so it is kept with the text it was made for.
    const QString text = hintText();
    if (!m_hintBox || text != m_hintText) {
        m_hintBox = hintBox();
        m_hintText = text;
        m_hint = QImage();
    }
    const QRectF box = *m_hintBox;
    const qreal scale = painter.device()->devicePixelRatio();
    const QRegion exposed = painter.paintEngine()->systemClip();
    const QRectF reach = box.adjusted(-1.0, -1.0, 1.0, 1.0);
    if (!exposed.isEmpty() &&
        !exposed.intersects(QRectF(reach.topLeft() * scale, reach.size() * scale).toAlignedRect()))
        return;
    if (!LineRaster::suits(painter) || painter.worldTransform().type() > QTransform::TxTranslate) {
        drawHint(painter, box);
        return;
    }
    if (m_hint.isNull() || m_hintScale != scale) {
        m_hint = QImage((reach.size() * scale).toSize() + QSize(1, 1),
                        QImage::Format_ARGB32_Premultiplied);
        m_hint.setDevicePixelRatio(scale);
        m_hint.fill(Qt::transparent);
        QPainter hintPainter(&m_hint);
        hintPainter.setRenderHint(QPainter::Antialiasing, true);
        hintPainter.translate(-reach.topLeft());
        drawHint(hintPainter, box);
        m_hintScale = scale;
    }
    painter.drawImage(reach.topLeft(), m_hint);
}

const QList<QList<GlobeVector>> &GlobePainter::vectorsFor(const QList<GeoRing> &rings)
{
    // The shared instance hands out the same cached list on every frame, so its data
    // pointer tells whether the rings changed.
    if (!m_hasVectors || rings.constData() != m_sourceRings.constData() ||
        rings.size() != m_sourceRings.size()) {
        m_sourceRings = rings;
        m_ringVectors = vectorsOf(rings);
        m_hasVectors = true;
    }
    return m_ringVectors;
}

const GlobeOutlines &GlobePainter::outlinesFor(const QList<GeoRing> &rings)
{
    if (!m_outlines || rings.constData() != m_outlineRings.constData() ||
        rings.size() != m_outlineRings.size()) {
        m_outlineRings = rings;
        m_outlines.emplace(rings);
    }
    return *m_outlines;
}

void GlobePainter::paint(QPainter &painter, QSizeF size, const GlobeInputs &inputs,
                         const QList<GeoRing> &countryRings)
{
    const OrthographicFrame frame =
        OrthographicFrame::make(size, inputs.centerLat, inputs.centerLon);
    const GlobeStyle &colours = globeStyle();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);

    const bool fallback = countryRings.isEmpty();
    const double landWidth = fallback ? 1.5 : 1.2;
    if (GlobeRaster::suits(painter)) {
        const bool newDisc = m_raster.begin(painter, frame, paintDisc);
        m_raster.setLayer(GlobeRaster::graticuleLayer, colours.graticule, 1.0);
        if (newDisc) {
            // The parallels stay where they are while the globe turns on its own.
            for (int lat = -60; lat <= 60; lat += 30)
                rasterPolyline(m_raster, GlobeRaster::graticuleLayer, frame,
                               parallelFromView(lat, frame.lon0));
            m_raster.bakeIntoDisc();
        }
        for (const QList<GlobeVector> &line : graticuleLines().sliced(parallelCount))
            rasterPolyline(m_raster, GlobeRaster::graticuleLayer, frame, line);
        m_raster.setLayer(GlobeRaster::landLayer, colours.land, landWidth);
        const GlobeOutlines &land = fallback ? fallbackOutlines() : outlinesFor(countryRings);
        const qreal ratio = painter.device()->devicePixelRatio();
        land.forEachRun(frame, frame.radius * (ratio > 0.0 ? ratio : 1.0), outlineTolerance,
                        [&](std::span<const GlobeVector> points) {
                            rasterPolyline(m_raster, GlobeRaster::landLayer, frame, points);
                        });
        m_raster.finish(painter);
    } else {
        paintDisc(painter, frame.centre, frame.radius);
        painter.setPen(QPen(colours.graticule, 1.0));
        for (const QList<GlobeVector> &line : graticuleLines())
            strokePolyline(painter, frame, line);
        const QList<QList<GlobeVector>> &land =
            fallback ? fallbackVectors() : vectorsFor(countryRings);
        if (LineRaster::suits(painter)) {
            m_landRaster.begin(painter, size, colours.land, landWidth);
            for (const QList<GlobeVector> &ring : land)
                rasterPolyline(m_landRaster, frame, ring);
            m_landRaster.finish(painter);
        } else {
            painter.setPen(QPen(colours.land, landWidth));
            for (const QList<GlobeVector> &ring : land)
                strokePolyline(painter, frame, ring);
        }
    }

    if (inputs.targetLat && inputs.targetLon) {
        const std::optional<QPointF> target = projectOrthographic(
            frame, *inputs.targetLat, *inputs.targetLon, markerVisibilityCosine);
        if (target) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(colours.marker, 2.0));
            painter.drawEllipse(QRectF(target->x() - 8.0, target->y() - 8.0, 16.0, 16.0));
            painter.setPen(Qt::NoPen);
            painter.setBrush(colours.marker);
            painter.drawEllipse(QRectF(target->x() - 3.0, target->y() - 3.0, 6.0, 6.0));
            if (inputs.targetName) {
                const QFont font = Theme::canvasFont(11.0, true);
                painter.setFont(font);
                painter.setPen(colours.markerName);
                painter.drawText(nameBox(*target, *inputs.targetName, QFontMetricsF(font)),
                                 Qt::AlignCenter, *inputs.targetName);
            }
        }
    }

    if (inputs.showHint)
        paintHint(painter);
    painter.restore();
}
