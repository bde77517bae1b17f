#pragma once

#include "geodata/LocationParser.h"
#include "globe_maps/LineRaster.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QPainter;

// ---- Orthographic projection ----

// A point of the sphere as a unit vector, so that projecting it needs no trigonometry.
struct GlobeVector
{
    double x = 0.0; // cos(lat) * sin(lon)
    double y = 0.0; // cos(lat) * cos(lon)
    double z = 0.0; // sin(lat)

    static GlobeVector fromDegrees(double latDeg, double lonDeg);
};

// The disc and the centre of view of one drawing.
struct OrthographicFrame
{
    QPointF centre;
    double radius = 0.0;
    double sinLat0 = 0.0;
    double cosLat0 = 1.0;
    double sinLon0 = 0.0;
    double cosLon0 = 1.0;
    double lat0 = 0.0;
    double lon0 = 0.0;

    // The disc of a view of the given size, seen from (centerLat, centerLon) in radians.
    static OrthographicFrame make(QSizeF viewSize, double centerLat, double centerLon);
};

// Points of lines stay visible slightly past the horizon; the target marker needs the near side.
constexpr double lineVisibilityCosine = -0.05;
constexpr double markerVisibilityCosine = 0.0;

// The position of a point on the canvas, or nothing when the cosine of its angle from the
// centre of view is below `minCosine`.
std::optional<QPointF> projectOrthographic(const OrthographicFrame &frame, const GlobeVector &point,
                                           double minCosine);
std::optional<QPointF> projectOrthographic(const OrthographicFrame &frame, double latDeg,
                                           double lonDeg, double minCosine);

// The geographic point under a canvas position, in degrees with the longitude in [-180, 180),
// or nothing outside the disc.
std::optional<GeoPoint> invertOrthographic(const OrthographicFrame &frame, QPointF position);

// Brings a longitude in degrees into [-180, 180), whatever its sign or size.
double normalizedLongitude(double lonDeg);

// ---- Rotation and drag ----

// The globe's own motion state: automatic rotation, its resume rule and the drag rule. Time is
// passed in, so it can be driven by any clock.
class GlobeMotion
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr auto tickInterval = std::chrono::milliseconds(50);
    static constexpr double rotationPerTick = 0.004;
    static constexpr std::chrono::milliseconds resumeDelay{4000};
    static constexpr double dragFactor = 0.0003;
    static constexpr double maxCenterLat = 1.4835298641951802;

    explicit GlobeMotion(Clock::time_point createdAt) : m_lastDragTime(createdAt) {}

    bool isAutoRotating() const { return m_isAutoRotating; }

    // One timer tick: turns the centre, or re-enables the rotation once the latest drag is
    // more than four seconds old.
    void tick(Clock::time_point now, double &centerLon);

    // One change of a drag, with the translation since it began and the translation at which
    // it is predicted to end.
    void dragChanged(QPointF translation, QPointF predictedEnd, Clock::time_point now,
                     double &centerLat, double &centerLon);

private:
    bool m_isAutoRotating = true;
    Clock::time_point m_lastDragTime;
};

// Estimates where a drag would come to rest from the pointer's recent velocity.
class DragPredictor
{
public:
    void reset(QPointF translation, GlobeMotion::Clock::time_point now);
    void add(QPointF translation, GlobeMotion::Clock::time_point now);
    QPointF predictedEndTranslation() const;

private:
    struct Sample
    {
        QPointF translation;
        GlobeMotion::Clock::time_point time;
    };
    QList<Sample> m_samples;
};

// ---- Painting ----

struct GlobeInputs
{
    double centerLat = 0.0;
    double centerLon = 0.0;
    std::optional<double> targetLat;
    std::optional<double> targetLon;
    std::optional<QString> targetName;
};

// The six coarse continent outlines drawn when no country rings are available.
const QList<GeoRing> &fallbackContinentOutlines();

// Paints the globe onto any device. Keeps the rings' unit vectors between frames, so one
// painter serves a view for its whole life.
class GlobePainter
{
public:
    // `countryRings` empty draws the fallback outlines.
    void paint(QPainter &painter, QSizeF size, const GlobeInputs &inputs,
               const QList<GeoRing> &countryRings);

private:
    const QList<QList<GlobeVector>> &vectorsFor(const QList<GeoRing> &rings);
    void drawCachedDisc(QPainter &painter, const OrthographicFrame &frame, qreal devicePixelRatio);

    QList<GeoRing> m_sourceRings;
    QList<QList<GlobeVector>> m_ringVectors;
    bool m_hasVectors = false;
    LineRaster m_landRaster;
    QImage m_disc;
    QPoint m_discOrigin;
    double m_discScale = 0.0;
    double m_discRadius = 0.0;
};

// ---- Widget ----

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

    // Called with the tapped latitude and longitude in degrees when a tap hits the disc.
    void setOnGlobeTap(TapCallback onGlobeTap);

    bool isAutoRotating() const { return m_motion.isAutoRotating(); }

    // Replaces the clock that times drags and the resume rule (tests).
    void setClock(std::function<GlobeMotion::Clock::time_point()> clock);
    // Runs one timer tick now (tests).
    void tick();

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
    void applyCenter(double lat, double lon);

    GlobeInputs m_inputs;
    TapCallback m_onGlobeTap;
    std::function<GlobeMotion::Clock::time_point()> m_clock;
    GlobeMotion m_motion;
    GlobePainter m_painter;
    QTimer m_timer;

    std::optional<QPointF> m_pressPosition;
    bool m_isDragging = false;
    DragPredictor m_predictor;
};
