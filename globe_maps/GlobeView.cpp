#include "globe_maps/GlobeView.h"

#include "engine/Color.h"
#include "engine/Theme.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double degToRad = std::numbers::pi / 180.0;
constexpr double radToDeg = 180.0 / std::numbers::pi;

// How far, in points, the pointer must move before a press becomes a drag.
constexpr double dragThreshold = 10.0;

// Pointer samples older than this do not count towards the drag's velocity.
constexpr auto velocityWindow = std::chrono::milliseconds(100);
// Time a released drag would keep gliding at its current velocity before coming to rest
// (a deceleration of 0.998 per millisecond).
constexpr double glideSeconds = 0.998 / (1.0 - 0.998) / 1000.0;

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

void paintHint(QPainter &painter)
{
    static const QString hint = u"Trascina per ruotare • Tappa per selezionare"_qs;
    const QFont font = Theme::canvasFont(10.0, true);
    const QFontMetricsF metrics(font);
    const QSizeF textSize(metrics.horizontalAdvance(hint), metrics.height());
    const QRectF box(QPointF(8.0, 8.0), textSize + QSizeF(12.0, 12.0));

    painter.setPen(Qt::NoPen);
    QColor boxColour = globeStyle().hintBox;
    boxColour.setAlphaF(0.4f);
    painter.setBrush(boxColour);
    painter.drawRoundedRect(box, 6.0, 6.0);

    QColor textColour = globeStyle().hintText;
    textColour.setAlphaF(0.8f);
    painter.setPen(textColour);
    painter.setFont(font);
    painter.drawText(box.adjusted(6.0, 6.0, -6.0, -6.0), Qt::AlignLeft | Qt::AlignVCenter, hint);
}

} // namespace

GlobeVector GlobeVector::fromDegrees(double latDeg, double lonDeg)
{
    const double lat = latDeg * degToRad;
    const double lon = lonDeg * degToRad;
    const double cosLat = std::cos(lat);
    return GlobeVector{cosLat * std::sin(lon), cosLat * std::cos(lon), std::sin(lat)};
}

OrthographicFrame OrthographicFrame::make(QSizeF viewSize, double centerLat, double centerLon)
{
    OrthographicFrame frame;
    frame.centre = QPointF(viewSize.width() / 2.0, viewSize.height() / 2.0);
    frame.radius = std::min(viewSize.width(), viewSize.height()) / 2.3;
    frame.lat0 = centerLat;
    frame.lon0 = centerLon;
    frame.sinLat0 = std::sin(centerLat);
    frame.cosLat0 = std::cos(centerLat);
    frame.sinLon0 = std::sin(centerLon);
    frame.cosLon0 = std::cos(centerLon);
    return frame;
}

std::optional<QPointF> projectOrthographic(const OrthographicFrame &frame, const GlobeVector &point,
                                           double minCosine)
{
    // cos(lat) sin(lon - lon0) and cos(lat) cos(lon - lon0), by the difference formulas.
    const double east = point.x * frame.cosLon0 - point.y * frame.sinLon0;
    const double along = point.y * frame.cosLon0 + point.x * frame.sinLon0;
    const double c = frame.sinLat0 * point.z + frame.cosLat0 * along;
    if (!(c >= minCosine))
        return std::nullopt;
    return QPointF(frame.centre.x() + frame.radius * east,
                   frame.centre.y() -
                       frame.radius * (frame.cosLat0 * point.z - frame.sinLat0 * along));
}

std::optional<QPointF> projectOrthographic(const OrthographicFrame &frame, double latDeg,
                                           double lonDeg, double minCosine)
{
    return projectOrthographic(frame, GlobeVector::fromDegrees(latDeg, lonDeg), minCosine);
}

double normalizedLongitude(double lonDeg)
{
    double wrapped = std::fmod(lonDeg + 180.0, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    wrapped -= 180.0;
    // fmod of a value just below a multiple of 360 can round up to 180 after the shift.
    if (wrapped >= 180.0)
        wrapped -= 360.0;
    return wrapped;
}

std::optional<GeoPoint> invertOrthographic(const OrthographicFrame &frame, QPointF position)
{
    if (!(frame.radius > 0.0))
        return std::nullopt;
    const double xn = (position.x() - frame.centre.x()) / frame.radius;
    const double yn = (frame.centre.y() - position.y()) / frame.radius;
    const double s = xn * xn + yn * yn;
    if (s > 1.0)
        return std::nullopt;
    const double z = std::sqrt(1.0 - s);
    const double lat = std::asin(std::clamp(z * frame.sinLat0 + yn * frame.cosLat0, -1.0, 1.0));
    const double cosLat = std::cos(lat);
    double lonOffset = 0.0;
    if (std::abs(cosLat) > 0.000001) {
        lonOffset =
            std::atan2(xn / cosLat, (z - frame.sinLat0 * std::sin(lat)) / (frame.cosLat0 * cosLat));
    }
    return GeoPoint{lat * radToDeg, normalizedLongitude((lonOffset + frame.lon0) * radToDeg)};
}

void GlobeMotion::tick(Clock::time_point now, double &centerLon)
{
    if (m_isAutoRotating)
        centerLon += rotationPerTick;
    else if (now - m_lastDragTime > resumeDelay)
        m_isAutoRotating = true;
}

void GlobeMotion::dragChanged(QPointF translation, QPointF predictedEnd, Clock::time_point now,
                              double &centerLat, double &centerLon)
{
    m_isAutoRotating = false;
    m_lastDragTime = now;
    const double dx = (translation.x() - 0.1 * predictedEnd.x()) * dragFactor;
    const double dy = (translation.y() - 0.1 * predictedEnd.y()) * dragFactor;
    centerLon = centerLon - dx;
    centerLat = std::clamp(centerLat + dy, -maxCenterLat, maxCenterLat);
}

void DragPredictor::reset(QPointF translation, GlobeMotion::Clock::time_point now)
{
    m_samples.clear();
    m_samples.append(Sample{translation, now});
}

void DragPredictor::add(QPointF translation, GlobeMotion::Clock::time_point now)
{
    m_samples.append(Sample{translation, now});
    const auto firstKept = std::find_if(m_samples.cbegin(), m_samples.cend(), [&](const Sample &s) {
        return now - s.time <= velocityWindow;
    });
    m_samples.erase(m_samples.cbegin(), firstKept);
}

QPointF DragPredictor::predictedEndTranslation() const
{
    if (m_samples.isEmpty())
        return {};
    const Sample &first = m_samples.first();
    const Sample &last = m_samples.last();
    const double seconds = std::chrono::duration<double>(last.time - first.time).count();
    if (seconds <= 0.0)
        return last.translation;
    const QPointF velocity = (last.translation - first.translation) / seconds;
    return last.translation + velocity * glideSeconds;
}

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

void GlobePainter::drawCachedDisc(QPainter &painter, const OrthographicFrame &frame,
                                  qreal devicePixelRatio)
{
    // The disc only changes with the view's size, so it is painted once into an image, in
    // device pixels at the same sub-pixel position it has on the device.
    const double scale = devicePixelRatio > 0.0 ? devicePixelRatio : 1.0;
    const double reach = frame.radius + 2.0;
    const QPoint origin(int(std::floor((frame.centre.x() - reach) * scale)),
                        int(std::floor((frame.centre.y() - reach) * scale)));
    const int side = int(std::ceil(2.0 * reach * scale)) + 2;
    if (m_disc.isNull() || m_discOrigin != origin || m_discScale != scale ||
        m_discRadius != frame.radius || m_disc.width() != side) {
        m_disc = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        m_disc.fill(Qt::transparent);
        QPainter discPainter(&m_disc);
        discPainter.setRenderHint(QPainter::Antialiasing, true);
        discPainter.scale(scale, scale);
        discPainter.translate(-QPointF(origin) / scale);
        paintDisc(discPainter, frame.centre, frame.radius);
        m_discOrigin = origin;
        m_discScale = scale;
        m_discRadius = frame.radius;
    }
    painter.drawImage(QRectF(QPointF(origin) / scale, QSizeF(side, side) / scale), m_disc,
                      QRectF(m_disc.rect()));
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

    if (LineRaster::suits(painter) && painter.worldTransform().type() <= QTransform::TxTranslate)
        drawCachedDisc(painter, frame, painter.device()->devicePixelRatio());
    else
        paintDisc(painter, frame.centre, frame.radius);

    painter.setPen(QPen(colours.graticule, 1.0));
    for (const QList<GlobeVector> &line : graticuleLines())
        strokePolyline(painter, frame, line);

    const bool fallback = countryRings.isEmpty();
    const QList<QList<GlobeVector>> &land = fallback ? fallbackVectors() : vectorsFor(countryRings);
    const double landWidth = fallback ? 1.5 : 1.2;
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
                const QFontMetricsF metrics(font);
                const QSizeF textSize(metrics.horizontalAdvance(*inputs.targetName) + 2.0,
                                      metrics.height());
                const QPointF anchor(target->x(), target->y() - 16.0);
                painter.setFont(font);
                painter.setPen(colours.markerName);
                painter.drawText(
                    QRectF(anchor - QPointF(textSize.width(), textSize.height()) / 2.0, textSize),
                    Qt::AlignCenter, *inputs.targetName);
            }
        }
    }

    paintHint(painter);
    painter.restore();
}

GlobeView::GlobeView(QWidget *parent)
    : QWidget(parent), m_clock([] { return GlobeMotion::Clock::now(); }), m_motion(now())
{
    // Around the disc the view shows the map frame's colour, also when used on its own.
    QPalette background = palette();
    background.setColor(QPalette::Window, globeStyle().disc);
    setPalette(background);
    setAutoFillBackground(true);
    setMinimumSize(1, 1);
    m_timer.setInterval(GlobeMotion::tickInterval);
    connect(&m_timer, &QTimer::timeout, this, &GlobeView::tick);
}

void GlobeView::setCenterLat(double radians)
{
    if (radians == m_inputs.centerLat)
        return;
    m_inputs.centerLat = radians;
    update();
    Q_EMIT centerLatChanged(radians);
}

void GlobeView::setCenterLon(double radians)
{
    if (radians == m_inputs.centerLon)
        return;
    m_inputs.centerLon = radians;
    update();
    Q_EMIT centerLonChanged(radians);
}

void GlobeView::setTargetLat(std::optional<double> degrees)
{
    m_inputs.targetLat = degrees;
    update();
}

void GlobeView::setTargetLon(std::optional<double> degrees)
{
    m_inputs.targetLon = degrees;
    update();
}

void GlobeView::setTargetName(std::optional<QString> name)
{
    m_inputs.targetName = std::move(name);
    update();
}

void GlobeView::setOnGlobeTap(TapCallback onGlobeTap)
{
    m_onGlobeTap = std::move(onGlobeTap);
}

void GlobeView::setClock(std::function<GlobeMotion::Clock::time_point()> clock)
{
    m_clock = std::move(clock);
}

GlobeMotion::Clock::time_point GlobeView::now() const
{
    return m_clock();
}

void GlobeView::applyCenter(double lat, double lon)
{
    setCenterLat(lat);
    setCenterLon(lon);
}

void GlobeView::tick()
{
    double lon = m_inputs.centerLon;
    m_motion.tick(now(), lon);
    setCenterLon(lon);
}

void GlobeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter.paint(painter, size(), m_inputs, LocationParser::shared().loadWorldCountryRings());
}

void GlobeView::showEvent(QShowEvent *event)
{
    // A view brought back on screen (not merely un-minimised) starts its own state afresh.
    if (!event->spontaneous())
        m_motion = GlobeMotion(now());
    m_timer.start();
}

void GlobeView::hideEvent(QHideEvent *)
{
    m_timer.stop();
}

void GlobeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPosition = event->position();
    m_isDragging = false;
}

void GlobeView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressPosition || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF translation = event->position() - *m_pressPosition;
    const auto time = now();
    if (!m_isDragging) {
        if (std::hypot(translation.x(), translation.y()) < dragThreshold)
            return;
        m_isDragging = true;
        m_predictor.reset(translation, time);
    } else {
        m_predictor.add(translation, time);
    }
    double lat = m_inputs.centerLat;
    double lon = m_inputs.centerLon;
    m_motion.dragChanged(translation, m_predictor.predictedEndTranslation(), time, lat, lon);
    applyCenter(lat, lon);
}

void GlobeView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressPosition)
        return;
    const bool wasTap = !m_isDragging;
    m_pressPosition.reset();
    m_isDragging = false;
    if (!wasTap || !m_onGlobeTap)
        return;
    const OrthographicFrame frame =
        OrthographicFrame::make(size(), m_inputs.centerLat, m_inputs.centerLon);
    if (const std::optional<GeoPoint> point = invertOrthographic(frame, event->position()))
        m_onGlobeTap(point->lat, point->lon);
}
