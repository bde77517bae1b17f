#include "globe_maps/GlobeView.h"

#include "globe_maps/OrthographicProjection.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// How far, in points, the pointer must move before a press becomes a drag.
constexpr double dragThreshold = 10.0;

// How far, in device pixels, the turning globe's picture moves before it is painted again: a
// small globe turns by less than that on one tick.
constexpr double repaintDistance = 0.5;

} // namespace

GlobeView::GlobeView(QWidget *parent)
    : QWidget(parent), m_clock([] { return GlobeMotion::Clock::now(); }), m_motion(now())
{
    // Around the disc the view shows the map frame's colour, also when used on its own.
    QPalette background = palette();
    background.setColor(QPalette::Window, GlobePainter::discColour());
    setPalette(background);
    setAccessibleName(tr("Globo"));
    setAccessibleDescription(tr("Trascina per ruotare il globo, tocca un punto per cercare le "
                                "località online lì vicino."));
    setAutoFillBackground(true);
    setMinimumSize(1, 1);
    m_timer.setInterval(GlobeMotion::tickInterval);
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &GlobeView::tick);
}

// A turn repaints the disc and the marker only; the corner's hint and background stay.
void GlobeView::setCenterLat(double radians)
{
    if (radians == m_inputs.centerLat)
        return;
    m_inputs.centerLat = radians;
    update(GlobePainter::movingArea(size(), m_inputs).toAlignedRect());
    Q_EMIT centerLatChanged(radians);
}

void GlobeView::setCenterLon(double radians)
{
    if (radians == m_inputs.centerLon)
        return;
    m_inputs.centerLon = radians;
    update(GlobePainter::movingArea(size(), m_inputs).toAlignedRect());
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

void GlobeView::setWorldOutlines(QList<GeoRing> rings)
{
    m_worldOutlines = std::move(rings);
    update();
}

void GlobeView::tick()
{
    double lon = m_inputs.centerLon;
    const auto time = now();
    for (int i = 0; i < m_ticksPerFrame; ++i)
        m_motion.tick(time, lon);
    paceFrames();
    if (lon == m_inputs.centerLon)
        return;
    m_inputs.centerLon = lon;
    // The point at the centre of the disc moves farthest: by the radius times the turn.
    const double radius =
        OrthographicFrame::make(size(), 0.0, 0.0).radius * std::max(1.0, devicePixelRatioF());
    if (std::abs(lon - m_paintedLon) * radius >= repaintDistance)
        update(GlobePainter::movingArea(size(), m_inputs).toAlignedRect());
    Q_EMIT centerLonChanged(lon);
}

void GlobeView::paceFrames()
{
    // Drags and the resume rule keep the timer at every tick; only the self-turn is paced.
    const int ticks =
        m_motion.isAutoRotating()
            ? GlobeMotion::ticksPerFrame(OrthographicFrame::make(size(), 0.0, 0.0).radius)
            : 1;
    if (ticks == m_ticksPerFrame)
        return;
    m_ticksPerFrame = ticks;
    m_timer.setInterval(GlobeMotion::tickInterval * ticks);
}

void GlobeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_painter.paint(painter, size(), m_inputs, m_worldOutlines);
    m_paintedLon = m_inputs.centerLon;
}

void GlobeView::showEvent(QShowEvent *event)
{
    // A view brought back on screen (not merely un-minimised) starts its own state afresh.
    if (!event->spontaneous())
        m_motion = GlobeMotion(now());
    paceFrames();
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
