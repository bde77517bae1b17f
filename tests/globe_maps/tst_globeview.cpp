#include "globe_maps/DragPredictor.h"
#include "globe_maps/GlobeMotion.h"
#include "globe_maps/GlobeOutlines.h"
#include "globe_maps/GlobePainter.h"
#include "globe_maps/GlobeView.h"
#include "globe_maps/OrthographicProjection.h"

#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>

namespace {

constexpr double pi = std::numbers::pi;
constexpr double deg = pi / 180.0;
const QSizeF viewSize(400.0, 300.0);

using Clock = GlobeMotion::Clock;

QImage render(const GlobeInputs &inputs, const QList<GeoRing> &rings, QSize size = QSize(400, 300))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    GlobePainter globe;
    globe.paint(painter, size, inputs, rings);
    return image;
}

bool isLandGreen(QRgb pixel)
{
    return qGreen(pixel) > qRed(pixel) + 60 && qGreen(pixel) > qBlue(pixel) + 40;
}

bool isMarkerRed(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) < 110 && qBlue(pixel) < 110;
}

int countPixels(const QImage &image, bool (*test)(QRgb), QRect area = QRect())
{
    if (area.isNull())
        area = image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

// A short ring of points that all sit at the given cosine from the centre (0, 0).
GeoRing ringAtCosine(double cosine)
{
    GeoRing ring;
    for (int lat = -20; lat <= 20; lat += 2) {
        const double lon = std::acos(cosine / std::cos(lat * deg)) / deg;
        ring.append(GeoPoint{double(lat), lon});
    }
    return ring;
}

// A ring wholly on the far side of the centre (0, 0).
GeoRing farSideRing()
{
    return {GeoPoint{0.0, 180.0}, GeoPoint{10.0, 175.0}, GeoPoint{-10.0, 170.0},
            GeoPoint{0.0, 180.0}};
}

// The target's longitude whose cosine from the centre (0, 0) on the equator is `cosine`.
double lonAtCosine(double cosine)
{
    return std::acos(cosine) / deg;
}

// Cells of 10 by 10 degrees over most of the sphere, a point every degree: neighbours share
// their borders, run the other way round, as countries do.
QList<GeoRing> cellRings()
{
    QList<GeoRing> rings;
    for (int lat = -80; lat < 80; lat += 10) {
        for (int lon = -180; lon < 180; lon += 10) {
            GeoRing ring;
            for (int step = 0; step < 10; ++step)
                ring.append(GeoPoint{double(lat), double(lon + step)});
            for (int step = 0; step < 10; ++step)
                ring.append(GeoPoint{double(lat + step), double(lon + 10)});
            for (int step = 0; step < 10; ++step)
                ring.append(GeoPoint{double(lat + 10), double(lon + 10 - step)});
            for (int step = 0; step <= 10; ++step)
                ring.append(GeoPoint{double(lat + 10 - step), double(lon)});
            rings.append(ring);
        }
    }
    return rings;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = QPointF::dotProduct(ab, ab);
    const double t = lengthSquared > 0.0
                         ? std::clamp(QPointF::dotProduct(p - a, ab) / lengthSquared, 0.0, 1.0)
                         : 0.0;
    const QPointF off = p - (a + t * ab);
    return std::hypot(off.x(), off.y());
}

struct DrawnSegments
{
    QList<std::pair<QPointF, QPointF>> segments;
    qsizetype points = 0;
};

// What the painter draws of `outlines`: the segments whose both ends are visible.
DrawnSegments drawnSegments(const GlobeOutlines &outlines, const OrthographicFrame &frame,
                            double tolerance)
{
    DrawnSegments drawn;
    outlines.forEachRun(frame, frame.radius, tolerance, [&](std::span<const GlobeVector> run) {
        drawn.points += qsizetype(run.size());
        std::optional<QPointF> previous;
        for (const GlobeVector &point : run) {
            const std::optional<QPointF> projected =
                projectOrthographic(frame, point, lineVisibilityCosine);
            if (projected && previous)
                drawn.segments.append({*previous, *projected});
            previous = projected;
        }
    });
    return drawn;
}

// The centre's longitude at each paint of a globe view.
class PaintedLongitudes : public QObject
{
public:
    explicit PaintedLongitudes(GlobeView *view) : m_view(view) { view->installEventFilter(this); }
    QList<double> longitudes;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            longitudes.append(m_view->centerLon());
        return false;
    }

private:
    GlobeView *m_view;
};

void sendMouse(QWidget &widget, QEvent::Type type, QPointF position, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, widget.mapToGlobal(position), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void click(QWidget &widget, QPointF position)
{
    sendMouse(widget, QEvent::MouseButtonPress, position, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, position, Qt::NoButton);
}

} // namespace

class TestGlobeView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void projectionVisibility_data();
    void projectionVisibility();
    void tapInvertsProjection_data();
    void tapInvertsProjection();
    void tapOutsideDiscReportsNothing();
    void longitudeNormalisation_data();
    void longitudeNormalisation();

    void rotationAndResumeRule();
    void dragClampsLatitude_data();
    void dragClampsLatitude();
    void dragUsesPredictedEnd();

    void widgetTapCallsCallbackOnlyInsideDisc();
    void widgetDragStopsRotationUntilResume();
    void widgetShortMoveIsATapNotADrag();
    void timerRunsOnlyWhileShown();
    void turnRepaintsWhenThePictureMoves_data();
    void turnRepaintsWhenThePictureMoves();
    void selfTurnFramesFollowThePicturesStep_data();
    void selfTurnFramesFollowThePicturesStep();

    void markerNeedsNearSide_data();
    void markerNeedsNearSide();
    void linesShowSlightlyPastHorizon();
    void fallbackOutlinesOnlyWithoutRings();
    void widgetDrawsFallbackWithoutWorldOutlines();
    void tinyViewsPaint();
    void pixelDrawingMatchesVectorDrawing_data();
    void pixelDrawingMatchesVectorDrawing();
    void turningLeavesNoTrace_data();
    void turningLeavesNoTrace();

    void outlinesKeepEveryVisibleSegment_data();
    void outlinesKeepEveryVisibleSegment();
    void outlinesDrawSharedBordersOnce();
};

void TestGlobeView::projectionVisibility_data()
{
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<bool>("lineVisible");
    QTest::addColumn<bool>("markerVisible");

    QTest::newRow("centre") << 0.0 << 0.0 << true << true;
    QTest::newRow("horizon") << 0.0 << 90.0 << true << true;
    QTest::newRow("just past horizon") << 0.0 << lonAtCosine(-0.03) << true << false;
    QTest::newRow("beyond the margin") << 0.0 << lonAtCosine(-0.08) << false << false;
    QTest::newRow("antipode") << 0.0 << 180.0 << false << false;
}

void TestGlobeView::projectionVisibility()
{
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(bool, lineVisible);
    QFETCH(bool, markerVisible);
    const OrthographicFrame frame = OrthographicFrame::make(viewSize, 0.0, 0.0);
    QCOMPARE(projectOrthographic(frame, lat, lon, lineVisibilityCosine).has_value(), lineVisible);
    QCOMPARE(projectOrthographic(frame, lat, lon, markerVisibilityCosine).has_value(),
             markerVisible);
}

void TestGlobeView::tapInvertsProjection_data()
{
    QTest::addColumn<double>("centerLat");
    QTest::addColumn<double>("centerLon");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");

    QTest::newRow("centre of the view") << 0.7 << 0.2 << 0.7 / deg << 0.2 / deg;
    QTest::newRow("rome from the equator") << 0.0 << 0.0 << 41.9 << 12.5;
    QTest::newRow("southern point") << -0.4 << 2.5 << -40.0 << 150.0;
    QTest::newRow("across the date line") << 0.1 << 3.1 << 5.0 << -175.0;
    QTest::newRow("centre far below -pi") << 0.3 << -25.0 << 0.3 / deg << -25.0 / deg;
    QTest::newRow("far below -pi, off centre") << 0.3 << -25.0 << 30.0 << -25.0 / deg + 20.0;
    QTest::newRow("centre far above pi") << -0.2 << 40.0 << -0.2 / deg << 40.0 / deg;
}

void TestGlobeView::tapInvertsProjection()
{
    QFETCH(double, centerLat);
    QFETCH(double, centerLon);
    QFETCH(double, lat);
    QFETCH(double, lon);
    const OrthographicFrame frame = OrthographicFrame::make(viewSize, centerLat, centerLon);
    const std::optional<QPointF> position =
        projectOrthographic(frame, lat, lon, markerVisibilityCosine);
    QVERIFY(position);
    const std::optional<GeoPoint> tapped = invertOrthographic(frame, *position);
    QVERIFY(tapped);
    QVERIFY(tapped->lon >= -180.0 && tapped->lon < 180.0);
    QVERIFY2(std::abs(tapped->lat - lat) < 1e-6, qPrintable(QString::number(tapped->lat)));
    QVERIFY2(std::abs(tapped->lon - normalizedLongitude(lon)) < 1e-6,
             qPrintable(QString::number(tapped->lon)));
}

void TestGlobeView::tapOutsideDiscReportsNothing()
{
    const OrthographicFrame frame = OrthographicFrame::make(viewSize, 0.4, 1.0);
    const double radius = 300.0 / 2.3;
    QVERIFY(invertOrthographic(frame, QPointF(200.0 + radius - 0.5, 150.0)));
    QVERIFY(!invertOrthographic(frame, QPointF(200.0 + radius + 0.5, 150.0)));
    QVERIFY(!invertOrthographic(frame, QPointF(200.0, 150.0 - radius - 0.5)));
    QVERIFY(!invertOrthographic(frame, QPointF(2.0, 2.0)));
}

void TestGlobeView::longitudeNormalisation_data()
{
    QTest::addColumn<double>("lon");
    QTest::addColumn<double>("expected");

    QTest::newRow("inside") << 12.5 << 12.5;
    QTest::newRow("180 wraps") << 180.0 << -180.0;
    QTest::newRow("-180 stays") << -180.0 << -180.0;
    QTest::newRow("east past 180") << 190.0 << -170.0;
    QTest::newRow("west past -180") << -190.0 << 170.0;
    QTest::newRow("many turns west") << -1432.0 << 8.0;
    QTest::newRow("many turns east") << 1085.0 << 5.0;
    QTest::newRow("just below a turn") << -180.0 - 1e-13 << 180.0 - 1e-13;
}

void TestGlobeView::longitudeNormalisation()
{
    QFETCH(double, lon);
    QFETCH(double, expected);
    const double result = normalizedLongitude(lon);
    QVERIFY(result >= -180.0 && result < 180.0);
    QVERIFY2(std::abs(result - expected) < 1e-9, qPrintable(QString::number(result, 'g', 17)));
}

void TestGlobeView::rotationAndResumeRule()
{
    const Clock::time_point start{};
    GlobeMotion motion(start);
    double lat = 0.0;
    double lon = 1.0;

    motion.tick(start, lon);
    QCOMPARE(lon, 1.004);

    const Clock::time_point dragAt = start + std::chrono::seconds(10);
    motion.dragChanged(QPointF(), QPointF(), dragAt, lat, lon);
    QVERIFY(!motion.isAutoRotating());

    const double heldLon = lon;
    motion.tick(dragAt + std::chrono::milliseconds(4000), lon);
    QVERIFY(!motion.isAutoRotating());
    QCOMPARE(lon, heldLon);

    // The tick that re-enables the rotation does not turn yet; the next one does.
    motion.tick(dragAt + std::chrono::milliseconds(4001), lon);
    QVERIFY(motion.isAutoRotating());
    QCOMPARE(lon, heldLon);
    motion.tick(dragAt + std::chrono::milliseconds(4050), lon);
    QCOMPARE(lon, heldLon + 0.004);
}

void TestGlobeView::dragClampsLatitude_data()
{
    QTest::addColumn<double>("translationY");
    QTest::addColumn<double>("limit");

    QTest::newRow("down") << 2000.0 << GlobeMotion::maxCenterLat;
    QTest::newRow("up") << -2000.0 << -GlobeMotion::maxCenterLat;
}

void TestGlobeView::dragClampsLatitude()
{
    QFETCH(double, translationY);
    QFETCH(double, limit);
    GlobeMotion motion(Clock::time_point{});
    double lat = 0.0;
    double lon = 0.0;
    for (int i = 0; i < 20; ++i)
        motion.dragChanged(QPointF(0.0, translationY), QPointF(0.0, translationY), Clock::now(),
                           lat, lon);
    QCOMPARE(lat, limit);
    QCOMPARE(std::abs(limit), 85.0 * deg);
}

void TestGlobeView::dragUsesPredictedEnd()
{
    GlobeMotion motion(Clock::time_point{});
    double lat = 0.1;
    double lon = 2.0;
    // The whole translation counts at every change, less a tenth of the predicted end.
    motion.dragChanged(QPointF(100.0, 50.0), QPointF(300.0, 50.0), Clock::now(), lat, lon);
    QCOMPARE(lon, 2.0 - (100.0 - 30.0) * 0.0003);
    QCOMPARE(lat, 0.1 + (50.0 - 5.0) * 0.0003);
    motion.dragChanged(QPointF(100.0, 50.0), QPointF(100.0, 50.0), Clock::now(), lat, lon);
    QCOMPARE(lon, 2.0 - 70.0 * 0.0003 - 90.0 * 0.0003);

    // A pointer moving steadily is predicted to glide on in its direction.
    DragPredictor predictor;
    const Clock::time_point t0{};
    predictor.reset(QPointF(10.0, 0.0), t0);
    predictor.add(QPointF(20.0, 0.0), t0 + std::chrono::milliseconds(20));
    predictor.add(QPointF(30.0, 0.0), t0 + std::chrono::milliseconds(40));
    const QPointF predicted = predictor.predictedEndTranslation();
    QVERIFY(predicted.x() > 30.0);
    QCOMPARE(predicted.y(), 0.0);
    // A pointer that has stopped is predicted to stay where it is.
    predictor.add(QPointF(30.0, 0.0), t0 + std::chrono::milliseconds(400));
    QCOMPARE(predictor.predictedEndTranslation(), QPointF(30.0, 0.0));
}

void TestGlobeView::widgetTapCallsCallbackOnlyInsideDisc()
{
    GlobeView view;
    view.resize(400, 300);
    view.setCenterLat(0.5);
    view.setCenterLon(-25.0);
    QList<std::pair<double, double>> taps;

    // Without a callback a tap does nothing.
    click(view, QPointF(200, 150));

    view.setOnGlobeTap([&](double lat, double lon) { taps.append({lat, lon}); });
    click(view, QPointF(200, 150));
    QCOMPARE(taps.size(), 1);
    QVERIFY(std::abs(taps[0].first - 0.5 / deg) < 1e-9);
    QVERIFY(std::abs(taps[0].second - normalizedLongitude(-25.0 / deg)) < 1e-9);

    const int outside = 200 + int(std::ceil(300.0 / 2.3)) + 1;
    click(view, QPointF(outside, 150));
    click(view, QPointF(3, 3));
    QCOMPARE(taps.size(), 1);
    // The tap leaves the rotation alone.
    QVERIFY(view.isAutoRotating());
}

void TestGlobeView::widgetDragStopsRotationUntilResume()
{
    GlobeView view;
    view.resize(400, 300);
    Clock::time_point now{};
    view.setClock([&] { return now; });
    QSignalSpy lonSpy(&view, &GlobeView::centerLonChanged);
    QSignalSpy latSpy(&view, &GlobeView::centerLatChanged);

    sendMouse(view, QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton);
    now += std::chrono::milliseconds(16);
    sendMouse(view, QEvent::MouseMove, QPointF(230, 190), Qt::LeftButton);
    QVERIFY(!view.isAutoRotating());
    QVERIFY(view.centerLon() < 0.0);
    QVERIFY(view.centerLat() > 0.0);
    QCOMPARE(lonSpy.size(), 1);
    QCOMPARE(latSpy.size(), 1);
    QCOMPARE(lonSpy.first().first().toDouble(), view.centerLon());
    sendMouse(view, QEvent::MouseButtonRelease, QPointF(230, 190), Qt::NoButton);

    const double heldLon = view.centerLon();
    now += std::chrono::milliseconds(4000);
    view.tick();
    QVERIFY(!view.isAutoRotating());
    QCOMPARE(view.centerLon(), heldLon);
    now += std::chrono::milliseconds(10);
    view.tick();
    QVERIFY(view.isAutoRotating());
    QCOMPARE(view.centerLon(), heldLon);
    // Turning by itself again, one frame covers the ticks of its pace.
    const int ticks = view.ticksPerFrame();
    const auto turned = [ticks](double lon) {
        for (int i = 0; i < ticks; ++i)
            lon += GlobeMotion::rotationPerTick;
        return lon;
    };
    view.tick();
    QCOMPARE(view.centerLon(), turned(heldLon));

    // The host may set the centre at any time; the view turns on from there.
    view.setCenterLon(1.0);
    view.tick();
    QCOMPARE(view.centerLon(), turned(1.0));

    // A new drag goes back to every tick, so the resume rule keeps its timing.
    sendMouse(view, QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, QPointF(230, 150), Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, QPointF(230, 150), Qt::NoButton);
    view.tick();
    QCOMPARE(view.ticksPerFrame(), 1);
}

void TestGlobeView::widgetShortMoveIsATapNotADrag()
{
    GlobeView view;
    view.resize(400, 300);
    int taps = 0;
    view.setOnGlobeTap([&](double, double) { ++taps; });
    sendMouse(view, QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, QPointF(206, 157), Qt::LeftButton);
    QVERIFY(view.isAutoRotating());
    QCOMPARE(view.centerLon(), 0.0);
    sendMouse(view, QEvent::MouseButtonRelease, QPointF(206, 157), Qt::NoButton);
    QCOMPARE(taps, 1);

    sendMouse(view, QEvent::MouseButtonPress, QPointF(200, 150), Qt::LeftButton);
    sendMouse(view, QEvent::MouseMove, QPointF(211, 150), Qt::LeftButton);
    sendMouse(view, QEvent::MouseButtonRelease, QPointF(211, 150), Qt::NoButton);
    QCOMPARE(taps, 1);
    QVERIFY(!view.isAutoRotating());
}

void TestGlobeView::timerRunsOnlyWhileShown()
{
    // The ticks themselves are run by hand; here only the timer's state counts.
    GlobeView view;
    view.resize(200, 200);
    QVERIFY(!view.isTicking());
    view.show();
    QVERIFY(view.isTicking());
    view.hide();
    QVERIFY(!view.isTicking());
    view.show();
    QVERIFY(view.isTicking());
}

void TestGlobeView::turnRepaintsWhenThePictureMoves_data()
{
    QTest::addColumn<QSize>("size");

    // 0.004 radians a tick: about 0.04 pixels on a disc of radius 10, 0.5 on one of 130.
    QTest::newRow("small globe") << QSize(24, 24);
    QTest::newRow("window-sized globe") << QSize(400, 300);
}

void TestGlobeView::turnRepaintsWhenThePictureMoves()
{
    QFETCH(QSize, size);
    GlobeView view;
    view.resize(size);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const double radius = OrthographicFrame::make(size, 0.0, 0.0).radius * view.devicePixelRatioF();
    const double turnShown = 0.5 / radius;
    PaintedLongitudes painted(&view);
    QCoreApplication::processEvents();

    // The ticks are run by hand; one of the view's own may come in between, which turns the
    // globe the same way.
    for (int i = 0; i < 40; ++i) {
        view.tick();
        const double turned = view.centerLon();
        QCoreApplication::processEvents();
        if (GlobeMotion::rotationPerTick >= turnShown) {
            // Every tick moves the picture by half a pixel or more: it follows each one (an own
            // tick after the paint may have turned the centre on since).
            QVERIFY(!painted.longitudes.isEmpty());
            QVERIFY2(
                painted.longitudes.last() >= turned - 1e-12,
                qPrintable(
                    u"painted %1, turned to %2"_qs.arg(painted.longitudes.last()).arg(turned)));
        }
    }
    // The centre turns on every tick; the picture is painted again once it moved enough.
    QVERIFY(view.centerLon() >= 40 * GlobeMotion::rotationPerTick - 1e-12);
    QVERIFY(painted.longitudes.size() >= 2);
    for (qsizetype i = 1; i < painted.longitudes.size(); ++i) {
        QVERIFY2(painted.longitudes[i] - painted.longitudes[i - 1] >= turnShown - 1e-12,
                 qPrintable(
                     u"%1 after %2"_qs.arg(painted.longitudes[i]).arg(painted.longitudes[i - 1])));
    }
}

void TestGlobeView::selfTurnFramesFollowThePicturesStep_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("ticks");

    // 0.004 radians a tick moves the disc's centre by 0.004 times the radius in points.
    QTest::newRow("no disc") << 0.0 << GlobeMotion::maxTicksPerFrame;
    QTest::newRow("small globe: capped") << 40.0 << GlobeMotion::maxTicksPerFrame;
    QTest::newRow("two ticks of 0.87 points") << 217.0 << 2;
    QTest::newRow("three ticks of 0.52 points") << 130.0 << 3;
    QTest::newRow("one tick of exactly the step") << 500.0 << 1;
    QTest::newRow("large globe: every tick") << 900.0 << 1;
}

void TestGlobeView::selfTurnFramesFollowThePicturesStep()
{
    QFETCH(double, radius);
    QFETCH(int, ticks);
    QCOMPARE(GlobeMotion::ticksPerFrame(radius), ticks);
    // A frame never steps farther than the pace allows, unless one tick already does.
    if (ticks > 1)
        QVERIFY(ticks * radius * GlobeMotion::rotationPerTick <= GlobeMotion::autoFrameStep);
}

void TestGlobeView::markerNeedsNearSide_data()
{
    QTest::addColumn<double>("targetLon");
    QTest::addColumn<bool>("withName");
    QTest::addColumn<bool>("markerDrawn");

    QTest::newRow("near side with name") << 20.0 << true << true;
    QTest::newRow("near side without name") << 20.0 << false << true;
    QTest::newRow("just past horizon") << lonAtCosine(-0.03) << true << false;
    QTest::newRow("far side") << 160.0 << true << false;
}

void TestGlobeView::markerNeedsNearSide()
{
    QFETCH(double, targetLon);
    QFETCH(bool, withName);
    QFETCH(bool, markerDrawn);

    GlobeInputs inputs;
    inputs.targetLat = 0.0;
    inputs.targetLon = targetLon;
    if (withName)
        inputs.targetName = u"Località"_qs;
    const QImage image = render(inputs, {farSideRing()});
    QCOMPARE(countPixels(image, isMarkerRed) > 0, markerDrawn);

    if (markerDrawn) {
        const OrthographicFrame frame = OrthographicFrame::make(image.size(), 0.0, 0.0);
        const QPointF at = *projectOrthographic(frame, 0.0, targetLon, markerVisibilityCosine);
        QVERIFY(isMarkerRed(image.pixel(at.toPoint())));
        // The name sits centred 16 points above the marker.
        const QRect nameArea(int(at.x()) - 20, int(at.y()) - 22, 40, 12);
        const int white = countPixels(
            image, [](QRgb p) { return qGray(p) > 200; }, nameArea);
        QCOMPARE(white > 0, withName);
    }
}

void TestGlobeView::linesShowSlightlyPastHorizon()
{
    const QImage shown = render(GlobeInputs(), {ringAtCosine(-0.03)});
    const QImage hidden = render(GlobeInputs(), {ringAtCosine(-0.08)});
    QVERIFY(countPixels(shown, isLandGreen) > 0);
    QCOMPARE(countPixels(hidden, isLandGreen), 0);
}

void TestGlobeView::fallbackOutlinesOnlyWithoutRings()
{
    // A ring on the far side draws nothing, and keeps the fallback away.
    QCOMPARE(countPixels(render(GlobeInputs(), {farSideRing()}), isLandGreen), 0);
    QVERIFY(countPixels(render(GlobeInputs(), {}), isLandGreen) > 100);
}

void TestGlobeView::widgetDrawsFallbackWithoutWorldOutlines()
{
    GlobeView view;
    view.resize(300, 300);
    const QImage image = view.grab().toImage();

    QVERIFY(countPixels(image, isLandGreen) > 100);
    // Disc colour at the centre, hint box in the top left corner.
    const QRgb centre = image.pixel(150, 150);
    QVERIFY(qBlue(centre) > qRed(centre));
    QVERIFY(qGray(image.pixel(12, 12)) < 30);
}

void TestGlobeView::tinyViewsPaint()
{
    for (const QSize size : {QSize(1, 1), QSize(20, 5), QSize(5, 300)}) {
        GlobeInputs inputs;
        inputs.targetLat = 0.0;
        inputs.targetLon = 0.0;
        inputs.targetName = u"X"_qs;
        const QImage image = render(inputs, fallbackContinentOutlines(), size);
        QCOMPARE(image.size(), size);
    }
}

void TestGlobeView::pixelDrawingMatchesVectorDrawing_data()
{
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<bool>("withRings");

    QTest::newRow("outlines") << qreal(1.0) << true;
    QTest::newRow("fallback") << qreal(1.0) << false;
    QTest::newRow("outlines, two pixels per point") << qreal(2.0) << true;
}

void TestGlobeView::pixelDrawingMatchesVectorDrawing()
{
    QFETCH(qreal, devicePixelRatio);
    QFETCH(bool, withRings);

    // Pixel devices get the outlines rasterised directly and the disc from a cached image;
    // a recording device gets plain strokes. Both must show the same globe.
    QList<GeoRing> rings;
    if (withRings) {
        for (int lat = -60; lat <= 60; lat += 15) {
            GeoRing ring;
            for (int lon = -40; lon <= 60; lon += 3)
                ring.append(GeoPoint{lat + 8.0 * std::sin(lon * deg * 5.0), double(lon)});
            rings.append(ring);
        }
    }
    GlobeInputs inputs;
    inputs.centerLat = 0.3;
    inputs.centerLon = 0.2;
    const QSize size(301, 251);
    const QSize pixels = size * devicePixelRatio;

    QImage direct(pixels, QImage::Format_ARGB32_Premultiplied);
    direct.setDevicePixelRatio(devicePixelRatio);
    direct.fill(Qt::black);
    GlobePainter globe;
    for (int frame = 0; frame < 2; ++frame) {
        QPainter painter(&direct);
        globe.paint(painter, size, inputs, rings);
    }

    QPicture recording;
    {
        QPainter painter(&recording);
        GlobePainter().paint(painter, size, inputs, rings);
    }
    QImage vector(pixels, QImage::Format_ARGB32_Premultiplied);
    vector.setDevicePixelRatio(devicePixelRatio);
    vector.fill(Qt::black);
    {
        QPainter painter(&vector);
        recording.play(&painter);
    }

    const int directGreen = countPixels(direct, isLandGreen);
    const int vectorGreen = countPixels(vector, isLandGreen);
    QVERIFY(vectorGreen > 100);
    QVERIFY2(std::abs(directGreen - vectorGreen) < vectorGreen / 5,
             qPrintable(u"%1 against %2"_qs.arg(directGreen).arg(vectorGreen)));
    int differing = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            const QRgb a = direct.pixel(x, y);
            const QRgb b = vector.pixel(x, y);
            const int difference =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                          std::abs(qBlue(a) - qBlue(b))});
            differing += difference > 60 ? 1 : 0;
        }
    }
    QVERIFY2(differing < pixels.width() * pixels.height() / 100,
             qPrintable(QString::number(differing)));
}

void TestGlobeView::turningLeavesNoTrace_data()
{
    QTest::addColumn<qreal>("devicePixelRatio");
    QTest::addColumn<bool>("withRings");
    // The earlier frames at other latitudes: the disc and its baked parallels made anew.
    QTest::addColumn<bool>("tilting");

    QTest::newRow("outlines") << qreal(1.0) << true << false;
    QTest::newRow("fallback, two pixels per point") << qreal(2.0) << false << false;
    QTest::newRow("outlines, tilting") << qreal(1.0) << true << true;
    QTest::newRow("fallback, tilting, two pixels per point") << qreal(2.0) << false << true;
}

void TestGlobeView::turningLeavesNoTrace()
{
    QFETCH(qreal, devicePixelRatio);
    QFETCH(bool, withRings);
    QFETCH(bool, tilting);

    // A painter that drew other frames before must draw the same picture as a new one: the
    // lines of the earlier frames are gone from the disc it keeps between frames.
    const QList<GeoRing> rings = withRings ? cellRings() : QList<GeoRing>();
    const QSize size(260, 220);
    const auto frameAt = [&](GlobePainter &globe, double lat, double lon) {
        QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(devicePixelRatio);
        image.fill(Qt::black);
        GlobeInputs inputs;
        inputs.centerLat = lat;
        inputs.centerLon = lon;
        QPainter painter(&image);
        globe.paint(painter, size, inputs, rings);
        return image;
    };
    GlobePainter turning;
    double lat = tilting ? -0.9 : 0.4;
    for (const double lon : {0.0, 0.3, 0.31, 2.0}) {
        frameAt(turning, lat, lon);
        if (tilting)
            lat += 0.35;
    }
    GlobePainter fresh;
    QCOMPARE(frameAt(turning, 0.4, 2.5), frameAt(fresh, 0.4, 2.5));
}

void TestGlobeView::outlinesKeepEveryVisibleSegment_data()
{
    QTest::addColumn<double>("centerLatDeg");
    QTest::addColumn<double>("centerLonDeg");
    QTest::addColumn<double>("radius");

    QTest::newRow("equator, small globe") << 0.0 << 0.0 << 60.0;
    QTest::newRow("equator, large globe") << 0.0 << 0.0 << 600.0;
    QTest::newRow("north-east") << 45.0 << 100.0 << 200.0;
    QTest::newRow("far south-west") << -70.0 << -150.0 << 200.0;
    QTest::newRow("pole") << 90.0 << 0.0 << 120.0;
}

void TestGlobeView::outlinesKeepEveryVisibleSegment()
{
    QFETCH(double, centerLatDeg);
    QFETCH(double, centerLonDeg);
    QFETCH(double, radius);

    const QList<GeoRing> rings = cellRings();
    const GlobeOutlines outlines(rings);
    const QSizeF size(radius * 2.3, radius * 2.3);
    const OrthographicFrame frame =
        OrthographicFrame::make(size, centerLatDeg * deg, centerLonDeg * deg);
    constexpr double tolerance = 0.25;
    const DrawnSegments drawn = drawnSegments(outlines, frame, tolerance);

    // Every segment of the full rings that shows comes within the tolerance of a drawn one,
    // along its whole length, so culling dropped nothing and simplifying moved nothing far.
    const auto nearDrawn = [&](QPointF p) {
        for (const auto &[a, b] : drawn.segments) {
            if (distanceToSegment(p, a, b) <= tolerance + 1e-9)
                return true;
        }
        return false;
    };
    int visible = 0;
    for (const GeoRing &ring : rings) {
        for (qsizetype i = 1; i < ring.size(); ++i) {
            const auto a =
                projectOrthographic(frame, ring[i - 1].lat, ring[i - 1].lon, lineVisibilityCosine);
            const auto b =
                projectOrthographic(frame, ring[i].lat, ring[i].lon, lineVisibilityCosine);
            if (!a || !b)
                continue;
            ++visible;
            for (const double t : {0.0, 0.5, 1.0}) {
                const QPointF p = *a + t * (*b - *a);
                QVERIFY2(
                    nearDrawn(p),
                    qPrintable(
                        u"ring point %1,%2 at %3"_qs.arg(ring[i].lat).arg(ring[i].lon).arg(t)));
            }
        }
    }
    QVERIFY(visible > 0);
    // No drawn segment is one the full rings would not show.
    for (const auto &[a, b] : drawn.segments) {
        const QPointF middle = (a + b) / 2.0;
        QVERIFY(std::hypot(middle.x() - frame.centre.x(), middle.y() - frame.centre.y()) <=
                frame.radius + tolerance);
    }
    // A small globe projects far fewer points than the outlines have.
    if (radius < 100.0)
        QVERIFY2(drawn.points * 3 < outlines.pointCount(),
                 qPrintable(u"%1 of %2"_qs.arg(drawn.points).arg(outlines.pointCount())));
}

void TestGlobeView::outlinesDrawSharedBordersOnce()
{
    // Two cells side by side share a border run the other way round; a third ring repeats
    // the first. Unsimplified, each distinct segment is drawn once.
    const auto cell = [](double lon) {
        GeoRing ring;
        for (const auto &[lat, lonOffset] :
             {std::pair{0.0, 0.0}, {0.0, 5.0}, {5.0, 5.0}, {5.0, 0.0}, {0.0, 0.0}})
            ring.append(GeoPoint{lat, lon + lonOffset});
        return ring;
    };
    const GlobeOutlines outlines({cell(0.0), cell(5.0), cell(0.0)});
    const OrthographicFrame frame = OrthographicFrame::make(QSizeF(400, 400), 0.0, 0.0);
    const DrawnSegments drawn = drawnSegments(outlines, frame, 0.0);
    QCOMPARE(drawn.segments.size(), 7);
}

QTEST_MAIN(TestGlobeView)
#include "tst_globeview.moc"
