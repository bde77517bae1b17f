#pragma once

#include "globe_maps/DragPredictor.h"
#include "globe_maps/GlobeMotion.h"
#include "globe_maps/GlobePainter.h"

#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

// The turning globe on screen: it turns on its own, a drag turns it by hand and a tap on the
// disc reports the place under the pointer.
class GlobeView : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double centerLat READ centerLat WRITE setCenterLat NOTIFY centerLatChanged)
    Q_PROPERTY(double centerLon READ centerLon WRITE setCenterLon NOTIFY centerLonChanged)

public:
    using TapCallback = std::function<void(double lat, double lon)>;

    explicit GlobeView(QWidget *parent = nullptr);

    // Centre of view in radians; the view writes it while rotating and dragging.
    double centerLat() const { return m_inputs.centerLat; }
    double centerLon() const { return m_inputs.centerLon; }
    void setCenterLat(double radians);
    void setCenterLon(double radians);

    // Target place in degrees and its name; absent values draw no marker or no name.
    void setTargetLat(std::optional<double> degrees);
    void setTargetLon(std::optional<double> degrees);
    void setTargetName(std::optional<QString> name);

    // The countries' outlines to draw; without any the globe draws its own rough outlines.
    void setWorldOutlines(QList<GeoRing> rings);

    // Called with the tapped latitude and longitude in degrees when a tap hits the disc.
    void setOnGlobeTap(TapCallback onGlobeTap);

    bool isAutoRotating() const { return m_motion.isAutoRotating(); }
    // Whether the timer that drives tick() runs: only while the view is shown.
    bool isTicking() const { return m_timer.isActive(); }

    // Replaces the clock that times drags and the resume rule (tests).
    void setClock(std::function<GlobeMotion::Clock::time_point()> clock);
    // Runs one timer tick now (tests): the motion's ticks of one frame. A turn too small to
    // show repaints nothing yet.
    void tick();
    // The motion's ticks one timer tick runs: more than one while the globe turns by itself
    // slowly enough (GlobeMotion::ticksPerFrame), so that idle frames come only as often as the
    // picture moves visibly; the timer's interval is that many ticks.
    int ticksPerFrame() const { return m_ticksPerFrame; }

Q_SIGNALS:
    void centerLatChanged(double radians);
    void centerLonChanged(double radians);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    GlobeMotion::Clock::time_point now() const;
    void paceFrames();
    void applyCenter(double lat, double lon);

    GlobeInputs m_inputs;
    // The longitude of the centre the picture on screen shows.
    double m_paintedLon = 0.0;
    QList<GeoRing> m_worldOutlines;
    TapCallback m_onGlobeTap;
    std::function<GlobeMotion::Clock::time_point()> m_clock;
    GlobeMotion m_motion;
    GlobePainter m_painter;
    QTimer m_timer;
    int m_ticksPerFrame = 1;

    std::optional<QPointF> m_pressPosition;
    bool m_isDragging = false;
    DragPredictor m_predictor;
};
