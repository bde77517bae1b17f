#include "engine/RuleEstimate.h"
#include "globe_maps/FeatureStyle.h"
#include "globe_maps/MapInputs.h"
#include "globe_maps/MapLayout.h"
#include "globe_maps/MapPainter.h"
#include "globe_maps/MapView.h"
#include "globe_maps/MapViewState.h"
#include "style/Color.h"
#include "style/WindColors.h"
#include "support/OutlineFeatures.h"

#include <QImage>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPicture>
#include <QRegion>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <functional>

Q_DECLARE_METATYPE(MapBounds)
Q_DECLARE_METATYPE(MapInputs)
Q_DECLARE_METATYPE(FeatureStyle)

namespace {

using Properties = QMap<QString, StringAnyDecodable>;
using InputChange = std::function<void(MapView &)>;

struct PaintCounter : QObject
{
    int count = 0;
    QRegion region;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            region += static_cast<QPaintEvent *>(event)->region();
        }
        return false;
    }
};
// A closed square ring with its south-west corner at (lon, lat).
Ring square(double lon, double lat, double side)
{
    return {{lon, lat}, {lon + side, lat}, {lon + side, lat + side}, {lon, lat + side}, {lon, lat}};
}

Properties props(std::initializer_list<std::pair<QString, QString>> values)
{
    Properties result;
    for (const auto &[key, value] : values)
        result.insert(key, StringAnyDecodable{value});
    return result;
}

// Two side-by-side provinces filling the box 10..14 east, 40..42 north.
GeoMapData twoProvinces()
{
    GeoMapData data;
    data.features.append(feature(props({{u"provincia"_qs, u"Roma"_qs}, {u"sigla"_qs, u"RM"_qs}}),
                                 u"Polygon"_qs, {{square(10.0, 40.0, 2.0)}}));
    data.features.append(feature(props({{u"provincia"_qs, u"Latina"_qs}, {u"sigla"_qs, u"LT"_qs}}),
                                 u"Polygon"_qs, {{square(12.0, 40.0, 2.0)}}));
    return data;
}

QImage render(const MapInputs &inputs, QSize size = QSize(428, 228),
              const MapViewState &view = MapViewState())
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    MapPainter map;
    map.paint(painter, size, inputs, view);
    return image;
}

bool sameColour(QRgb pixel, const QColor &colour, int tolerance = 2)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance &&
           std::abs(qGreen(pixel) - colour.green()) <= tolerance &&
           std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

void sendMouse(QWidget &widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void drag(QWidget &widget, QPointF from, QPointF to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, (from + to) / 2.0, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void wheel(QWidget &widget, QPointF at, int angle)
{
    QWheelEvent event(at, widget.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &event);
}

// What changes between the widget's earlier paints and the one compared.
enum class Change {
    markerOnly,
    markerGone,
    selection,
    mapType,
    windMap,
    document,
    documentGone,
    zoom,
    pan,
    size
};

QImage renderWidget(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    widget.render(&image);
    return image;
}

QImage playedBack(QPicture &picture, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    picture.play(&painter);
    return image;
}

} // namespace

class TestMapView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bounds_data();
    void bounds();
    void layoutSurvivesDegenerateCases_data();
    void layoutSurvivesDegenerateCases();
    void outlinesOfGeometries_data();
    void outlinesOfGeometries();
    void styles_data();
    void styles();

    void pinchZoomClamps();
    void dragPans();
    void wheelZoomsAboutPointer();

    void paintsFillsByMapType_data();
    void paintsFillsByMapType();
    void paintsWindLegend_data();
    void paintsWindLegend();
    void paintsOverlappingRingWithNonZeroWinding();
    void paintsMarker();
    void paintsMarkerWithFixedBoxWhenNoFeatures();
    void paintsLoadingText();
    void paintsZoomAboutCentre();
    void cachedOutlinesKeepThePicture();
    void pixelDrawingMatchesVectorDrawing_data();
    void pixelDrawingMatchesVectorDrawing();

    void widgetDragNeedsTenPoints();
    void widgetWheelAndInputsKeepViewState();
    void widgetRepaintsOnlyForChangedInputs_data();
    void widgetRepaintsOnlyForChangedInputs();
    void widgetRepaintsMovedMarkerOnly_data();
    void widgetRepaintsMovedMarkerOnly();
    void widgetIgnoresGesturesWhileLoading();
    void widgetTouchPadPinchZooms();
    void widgetKeptPictureMatchesFreshPaint_data();
    void widgetKeptPictureMatchesFreshPaint();
    void widgetRecordsVectorsOnRecordingDevices();
};

void TestMapView::bounds_data()
{
    QTest::addColumn<GeoMapData>("data");
    QTest::addColumn<MapBounds>("expected");

    const MapBounds fixed{6.62, 18.51, 35.49, 47.09};
    QTest::newRow("no features") << GeoMapData() << fixed;

    GeoMapData west;
    west.features.append(
        feature({}, u"Polygon"_qs, {{{{-3.7, 40.4}, {-3.0, 41.0}, {0.9, 42.0}, {-3.7, 40.4}}}}));
    QTest::newRow("west of greenwich") << west << fixed;

    QTest::newRow("two squares") << twoProvinces() << MapBounds{10.0, 14.0, 40.0, 42.0};

    GeoMapData mixed;
    // A multipolygon with a position at exactly 1.0 and one south of 1.0.
    mixed.features.append(
        feature({}, u"MultiPolygon"_qs,
                {{{{8.0, 44.0}, {1.0, 50.0}, {20.0, 0.5}, {9.5, 45.5}}}, {{{12.0, 43.0}}}}));
    QTest::newRow("positions at or below 1.0 skipped") << mixed << MapBounds{8.0, 12.0, 43.0, 45.5};

    GeoMapData point;
    point.features.append(feature({}, u"Point"_qs, {}));
    point.features.append(feature({}, u"Polygon"_qs, {{{{11.0, 44.0}}}}));
    QTest::newRow("a feature without outlines") << point << MapBounds{11.0, 11.0, 44.0, 44.0};
}

void TestMapView::bounds()
{
    QFETCH(GeoMapData, data);
    QFETCH(MapBounds, expected);
    QCOMPARE(calculateBounds(data.features), expected);
}

void TestMapView::layoutSurvivesDegenerateCases_data()
{
    QTest::addColumn<MapBounds>("bounds");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<double>("expectedScale");

    QTest::newRow("regular") << MapBounds{10.0, 14.0, 40.0, 42.0} << QSizeF(428, 228) << 100.0;
    QTest::newRow("zero longitude span")
        << MapBounds{10.0, 10.0, 40.0, 42.0} << QSizeF(428, 228) << 100.0;
    QTest::newRow("zero latitude span")
        << MapBounds{10.0, 14.0, 40.0, 40.0} << QSizeF(428, 228) << 100.0;
    QTest::newRow("single point") << MapBounds{10.0, 10.0, 40.0, 40.0} << QSizeF(428, 228) << 0.0;
    QTest::newRow("narrower than margins")
        << MapBounds{10.0, 14.0, 40.0, 42.0} << QSizeF(20, 228) << 0.0;
    QTest::newRow("empty view") << MapBounds{10.0, 14.0, 40.0, 42.0} << QSizeF(0, 0) << 0.0;
}

void TestMapView::layoutSurvivesDegenerateCases()
{
    QFETCH(MapBounds, bounds);
    QFETCH(QSizeF, size);
    QFETCH(double, expectedScale);

    const MapLayout layout = MapLayout::make(bounds, size);
    QCOMPARE(layout.scale, expectedScale);
    const QPointF corner = layout.project(bounds.minLon, bounds.maxLat);
    QVERIFY(std::isfinite(corner.x()) && std::isfinite(corner.y()));
    if (expectedScale > 0.0)
        QCOMPARE(corner, QPointF((size.width() - (bounds.maxLon - bounds.minLon) * 100.0) / 2.0,
                                 (size.height() - (bounds.maxLat - bounds.minLat) * 100.0) / 2.0));

    // Painting a document with these bounds does not fail either.
    GeoMapData data;
    data.features.append(feature({}, u"Polygon"_qs,
                                 {{{{bounds.minLon, bounds.minLat},
                                    {bounds.maxLon, bounds.minLat},
                                    {bounds.maxLon, bounds.maxLat},
                                    {bounds.minLon, bounds.minLat}}}}));
    MapInputs inputs;
    inputs.geoData = data;
    inputs.targetLat = 41.0;
    inputs.targetLon = 12.0;
    const QSize pixels = size.toSize().expandedTo(QSize(1, 1));
    QCOMPARE(render(inputs, pixels).size(), pixels);
}

void TestMapView::outlinesOfGeometries_data()
{
    QTest::addColumn<GeoGeometry>("geometry");
    QTest::addColumn<QList<int>>("pointCounts");

    auto geometry = [](const QString &type, const QList<Polygon> &polygons) {
        return feature({}, type, polygons).geometry;
    };
    const Ring outer = square(10.0, 40.0, 2.0);
    const Ring hole = square(10.5, 40.5, 0.5);

    QTest::newRow("polygon with a hole")
        << geometry(u"Polygon"_qs, {{outer, hole}}) << QList<int>{5, 5};
    QTest::newRow("multipolygon") << geometry(u"MultiPolygon"_qs, {{outer}, {hole}})
                                  << QList<int>{5, 5};
    QTest::newRow("two-point ring")
        << geometry(u"Polygon"_qs, {{{{10.0, 40.0}, {12.0, 41.0}}, outer}}) << QList<int>{5};
    QTest::newRow("ring with invalid positions")
        << geometry(u"Polygon"_qs, {{{{10.0, 40.0}, {0.5, 41.0}, {12.0, 41.0}, {11.0, 0.2}}}})
        << QList<int>{};
    QTest::newRow("no outlines draw nothing") << geometry(u"Point"_qs, {}) << QList<int>{};
}

void TestMapView::outlinesOfGeometries()
{
    QFETCH(GeoGeometry, geometry);
    QFETCH(QList<int>, pointCounts);

    const MapLayout layout = MapLayout::make(MapBounds{10.0, 14.0, 40.0, 42.0}, QSizeF(428, 228));
    const QList<QPainterPath> paths = geometryPaths(geometry, layout);
    QCOMPARE(paths.size(), pointCounts.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // The rings are closed already, so closing adds no element.
        QCOMPARE(paths[i].elementCount(), pointCounts[i]);
    }
    if (!paths.isEmpty())
        QCOMPARE(paths.first().elementAt(0), layout.project(10.0, 40.0));
}

void TestMapView::styles_data()
{
    QTest::addColumn<MapInputs>("inputs");
    QTest::addColumn<Properties>("properties");
    QTest::addColumn<FeatureStyle>("expected");

    const FeatureStyle regionSelected{Color(u"#3a9ad9"), Color(u"#1f5f7a"), 2.0};
    const FeatureStyle region{Color(u"#e2ebf0"), Color(u"#b0c4de"), 1.0};
    const FeatureStyle provinceSelected{Color(u"#fca311"), Color(u"#b25c00"), 2.0};
    const FeatureStyle province{Color(u"#e8eff2"), Color(u"#cbd6db"), 1.0};
    const QColor windStroke = Color(u"#9cb1bb");

    const Properties lazio = props({{u"regione"_qs, u"LAZIO"_qs}, {u"sigla"_qs, u"RM"_qs}});
    const Properties roma = props({{u"provincia"_qs, u"Roma"_qs}, {u"sigla"_qs, u"rm"_qs}});

    MapInputs inputs;
    inputs.mapType = MapType::region;
    QTest::newRow("region, nothing selected") << inputs << lazio << region;
    inputs.selectedRegion = u"Lazio"_qs;
    QTest::newRow("region selected by name") << inputs << lazio << regionSelected;
    QTest::newRow("province name stands in for region") << inputs << roma << region;
    inputs.selectedRegion = u"roma"_qs;
    QTest::newRow("province name matches") << inputs << roma << regionSelected;
    inputs.selectedProvince = u"RM"_qs;
    inputs.selectedRegion = u"Toscana"_qs;
    QTest::newRow("selected region wins over province") << inputs << lazio << region;
    inputs.selectedRegion.reset();
    QTest::newRow("region map, province code matches") << inputs << roma << regionSelected;

    inputs.mapType = MapType::province;
    QTest::newRow("province selected ignoring case") << inputs << roma << provinceSelected;
    QTest::newRow("province without code") << inputs << props({}) << province;
    inputs.selectedProvince.reset();
    QTest::newRow("province, nothing selected") << inputs << roma << province;

    inputs.mapType = MapType::wind;
    inputs.provinceWindMap = {{u"RM"_qs, 5000.0}};
    inputs.selectedProvince = u"RM"_qs;
    QTest::newRow("wind by upper-case code, no highlight")
        << inputs << roma << FeatureStyle{WindColors::forYield(5000.0), windStroke, 1.0};
    QTest::newRow("wind code missing")
        << inputs << props({{u"sigla"_qs, u"LT"_qs}})
        << FeatureStyle{WindColors::forYield(3200.0), windStroke, 1.0};
    QTest::newRow("wind without code")
        << inputs << props({}) << FeatureStyle{WindColors::forYield(3200.0), windStroke, 1.0};
}

void TestMapView::styles()
{
    QFETCH(MapInputs, inputs);
    QFETCH(Properties, properties);
    QFETCH(FeatureStyle, expected);
    QCOMPARE(featureStyle(inputs, properties), expected);
}

void TestMapView::pinchZoomClamps()
{
    MapViewState view;
    // Below the threshold the pinch is not reported.
    view.pinchChanged(1.005);
    QCOMPARE(view.scale(), 1.0);
    view.pinchChanged(1.5);
    QCOMPARE(view.scale(), 1.5);
    view.pinchChanged(3.0);
    QCOMPARE(view.scale(), 3.0);
    view.pinchEnded();
    QCOMPARE(view.lastScale(), 1.0);

    // A second pinch continues from the zoom the first left.
    view.pinchChanged(2.0);
    QCOMPARE(view.scale(), 6.0);
    for (int i = 0; i < 10; ++i)
        view.pinchChanged(2.0 + i);
    QCOMPARE(view.scale(), 15.0);
    // Moving back in takes effect at once, from the clamped zoom.
    view.pinchChanged(5.5);
    QCOMPARE(view.scale(), 15.0 * 5.5 / 11.0);
    view.pinchEnded();

    for (int i = 0; i < 5; ++i) {
        view.pinchChanged(0.5);
        view.pinchEnded();
    }
    QCOMPARE(view.scale(), 0.8);
}

void TestMapView::dragPans()
{
    MapViewState view;
    view.dragChanged(QPointF(12.0, 0.0));
    view.dragChanged(QPointF(30.0, -5.0));
    QCOMPARE(view.offset(), QPointF(30.0, -5.0));
    view.dragEnded();
    QCOMPARE(view.lastOffset(), QPointF());
    view.dragChanged(QPointF(-10.0, 15.0));
    view.dragEnded();
    QCOMPARE(view.offset(), QPointF(20.0, 10.0));
}

void TestMapView::wheelZoomsAboutPointer()
{
    const QSizeF size(400.0, 300.0);
    MapViewState view;
    view.dragChanged(QPointF(15.0, -20.0));
    view.dragEnded();
    const QPointF pointer(310.0, 70.0);
    const QPointF canvasPoint = view.transform(size).inverted().map(pointer);

    view.zoomAbout(2.5, pointer, size);
    QCOMPARE(view.scale(), 2.5);
    const QPointF after = view.transform(size).map(canvasPoint);
    QVERIFY(std::abs(after.x() - pointer.x()) < 1e-9 && std::abs(after.y() - pointer.y()) < 1e-9);

    view.zoomAbout(100.0, pointer, size);
    QCOMPARE(view.scale(), 15.0);
    const QPointF clamped = view.transform(size).map(canvasPoint);
    QVERIFY(std::abs(clamped.x() - pointer.x()) < 1e-9);
    view.zoomAbout(0.0001, pointer, size);
    QCOMPARE(view.scale(), 0.8);
}

void TestMapView::paintsFillsByMapType_data()
{
    QTest::addColumn<int>("mapType");
    QTest::addColumn<QColor>("romaFill");
    QTest::addColumn<QColor>("latinaFill");

    QTest::newRow("region") << int(MapType::region) << Color(u"#3a9ad9") << Color(u"#e2ebf0");
    QTest::newRow("province") << int(MapType::province) << Color(u"#fca311") << Color(u"#e8eff2");
    QTest::newRow("wind") << int(MapType::wind) << WindColors::forYield(5600.0)
                          << WindColors::forYield(3200.0);
}

void TestMapView::paintsFillsByMapType()
{
    QFETCH(int, mapType);
    QFETCH(QColor, romaFill);
    QFETCH(QColor, latinaFill);

    MapInputs inputs;
    inputs.mapType = MapType(mapType);
    inputs.geoData = twoProvinces();
    inputs.selectedProvince = u"rm"_qs;
    inputs.provinceWindMap = {{u"RM"_qs, 5600.0}};
    // 428 x 228 fits the 4 x 2 degree box at 100 points per degree, from (14, 14).
    const QImage image = render(inputs);
    QVERIFY(sameColour(image.pixel(114, 114), romaFill));
    QVERIFY(sameColour(image.pixel(314, 114), latinaFill));
    QVERIFY(sameColour(image.pixel(5, 5), Color(u"#f4f9fc")));
    QVERIFY(sameColour(image.pixel(427, 227), Color(u"#f4f9fc")));
}

void TestMapView::paintsWindLegend_data()
{
    QTest::addColumn<int>("mapType");
    QTest::addColumn<bool>("legend");
    QTest::newRow("wind") << int(MapType::wind) << true;
    QTest::newRow("region") << int(MapType::region) << false;
    QTest::newRow("province") << int(MapType::province) << false;
}

// The wind map's colours run from the lowest yearly yield at the legend's left end to the
// highest at its right end; the other maps have no such legend.
void TestMapView::paintsWindLegend()
{
    QFETCH(int, mapType);
    QFETCH(bool, legend);
    MapInputs inputs;
    inputs.mapType = MapType(mapType);
    inputs.geoData = twoProvinces();
    const QImage image = render(inputs);
    const QRectF box = MapPainter::windLegendRect(image.size());
    const int rampY = int(box.top()) + 24;
    const QColor lowest = WindColors::forYield(RuleEstimate::yieldOffset);
    const QColor highest =
        WindColors::forYield(RuleEstimate::yieldOffset + RuleEstimate::yieldSpan);
    QCOMPARE(sameColour(image.pixel(int(box.left()) + 9, rampY), lowest, 12), legend);
    QCOMPARE(sameColour(image.pixel(int(box.right()) - 10, rampY), highest, 12), legend);
}

void TestMapView::paintsOverlappingRingWithNonZeroWinding()
{
    // One ring that runs twice around the same square: its inside winds twice, which the
    // non-zero rule fills and the even-odd rule would leave empty.
    const QList<QPointF> once{{10.0, 40.0}, {14.0, 40.0}, {14.0, 42.0}, {10.0, 42.0}};
    GeoMapData data;
    data.features.append(feature(props({{u"regione"_qs, u"Lazio"_qs}}), u"Polygon"_qs,
                                 {{once + once + Ring{once.first()}}}));
    MapInputs inputs;
    inputs.geoData = data;
    const QImage image = render(inputs);
    QVERIFY(sameColour(image.pixel(214, 114), Color(u"#e2ebf0")));
}

void TestMapView::paintsMarker()
{
    MapInputs inputs;
    inputs.geoData = twoProvinces();
    inputs.targetLat = 41.0;
    inputs.targetLon = 11.0;
    const QImage image = render(inputs);
    // Centre at (114, 114): white dot, red ring around it, white edge at radius 7.
    QVERIFY(sameColour(image.pixel(114, 114), Qt::white, 8));
    const QRgb red = image.pixel(114 + 5, 114);
    QVERIFY(qRed(red) > 200 && qGreen(red) < 100 && qBlue(red) < 100);
    QVERIFY(sameColour(image.pixel(114 + 11, 114), Color(u"#e2ebf0")));

    inputs.targetLon.reset();
    const QImage without = render(inputs);
    QVERIFY(sameColour(without.pixel(114 + 5, 114), Color(u"#e2ebf0")));
}

void TestMapView::paintsMarkerWithFixedBoxWhenNoFeatures()
{
    MapInputs inputs;
    inputs.geoData = GeoMapData();
    inputs.targetLat = 47.09;
    inputs.targetLon = 6.62;
    const QSize size(400, 300);
    const QImage image = render(inputs, size);
    const MapLayout layout = MapLayout::make(MapBounds{6.62, 18.51, 35.49, 47.09}, size);
    const QPoint corner = layout.project(6.62, 47.09).toPoint();
    const QRgb red = image.pixel(corner + QPoint(5, 0));
    QVERIFY(qRed(red) > 200 && qGreen(red) < 100);
}

void TestMapView::paintsLoadingText()
{
    const QImage image = render(MapInputs(), QSize(400, 300));
    const QColor background = Color(u"#f4f9fc");
    QVERIFY(sameColour(image.pixel(0, 0), background));
    QVERIFY(sameColour(image.pixel(399, 299), background));
    // Grey text in the middle band, nothing else anywhere.
    int grey = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const QRgb p = image.pixel(x, y);
            if (!sameColour(p, background)) {
                QVERIFY2(std::abs(y - 150) < 20, qPrintable(QString::number(y)));
                QVERIFY(std::abs(qRed(p) - qBlue(p)) < 30);
                ++grey;
            }
        }
    }
    QVERIFY(grey > 50);
}

void TestMapView::paintsZoomAboutCentre()
{
    MapInputs inputs;
    inputs.geoData = twoProvinces();
    inputs.mapType = MapType::province;
    inputs.selectedProvince = u"LT"_qs;
    MapViewState view;
    view.pinchChanged(2.0);
    view.pinchEnded();
    view.dragChanged(QPointF(20.0, 0.0));
    const QImage image = render(inputs, QSize(428, 228), view);
    // The view centre (214, 114) shows canvas point (204, 114), inside Roma; Latina
    // starts at canvas x 214, shown at 234.
    QVERIFY(sameColour(image.pixel(214, 114), Color(u"#e8eff2")));
    QVERIFY(sameColour(image.pixel(240, 114), Color(u"#fca311")));
}

void TestMapView::cachedOutlinesKeepThePicture()
{
    MapInputs inputs;
    inputs.geoData = twoProvinces();
    inputs.targetLat = 41.5;
    inputs.targetLon = 12.5;
    MapPainter cached;
    auto paintWith = [&](MapPainter &map, QSize size) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        map.paint(painter, size, inputs);
        return image;
    };

    for (const int type : {0, 1, 2, 1}) {
        inputs.mapType = MapType(type);
        for (const QSize size : {QSize(428, 228), QSize(300, 500), QSize(428, 228)}) {
            MapPainter fresh;
            QCOMPARE(paintWith(cached, size), paintWith(fresh, size));
        }
    }
    // A new document replaces the cached outlines.
    GeoMapData other = twoProvinces();
    other.features.removeLast();
    inputs.geoData = other;
    MapPainter fresh;
    QCOMPARE(paintWith(cached, QSize(428, 228)), paintWith(fresh, QSize(428, 228)));
}

void TestMapView::pixelDrawingMatchesVectorDrawing_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("pan");
    QTest::addColumn<qreal>("devicePixelRatio");

    QTest::newRow("unzoomed") << 1.0 << QPointF() << qreal(1.0);
    QTest::newRow("zoomed, lines a few pixels wide") << 2.5 << QPointF(-30, 20) << qreal(1.0);
    QTest::newRow("zoomed, wide lines") << 6.0 << QPointF(-900, 60) << qreal(1.0);
    QTest::newRow("two pixels per point") << 1.5 << QPointF(10, 0) << qreal(2.0);
}

void TestMapView::pixelDrawingMatchesVectorDrawing()
{
    QFETCH(double, zoom);
    QFETCH(QPointF, pan);
    QFETCH(qreal, devicePixelRatio);

    // Pixel devices get the outlines' lines rasterised directly or from kept outlines; a
    // recording device gets plain strokes. Both must show the same map.
    MapInputs inputs;
    inputs.geoData = twoProvinces();
    inputs.geoData->features.append(
        feature(props({{u"sigla"_qs, u"FR"_qs}}), u"Polygon"_qs,
                {{{{11.0, 40.5}, {12.5, 40.2}, {13.6, 41.1}, {12.2, 41.9}, {11.0, 40.5}}}}));
    inputs.mapType = MapType::province;
    inputs.selectedProvince = u"FR"_qs;
    MapViewState view;
    view.pinchChanged(zoom);
    view.dragChanged(pan);
    const QSize size(428, 228);
    const QSize pixels = size * devicePixelRatio;

    QImage direct(pixels, QImage::Format_ARGB32_Premultiplied);
    direct.setDevicePixelRatio(devicePixelRatio);
    MapPainter map;
    for (int frame = 0; frame < 2; ++frame) {
        QPainter painter(&direct);
        map.paint(painter, size, inputs, view);
    }
    QPicture recording;
    {
        QPainter painter(&recording);
        MapPainter().paint(painter, size, inputs, view);
    }
    QImage vector(pixels, QImage::Format_ARGB32_Premultiplied);
    vector.setDevicePixelRatio(devicePixelRatio);
    vector.fill(Qt::black);
    {
        QPainter painter(&vector);
        recording.play(&painter);
    }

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
    QVERIFY2(differing < pixels.width() * pixels.height() / 200,
             qPrintable(QString::number(differing)));
    // The selected outline keeps its colour.
    int highlightStroke = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            highlightStroke += sameColour(direct.pixel(x, y), Color(u"#b25c00"), 30) ? 1 : 0;
    }
    QVERIFY(highlightStroke > 20);
}

void TestMapView::widgetDragNeedsTenPoints()
{
    MapView view;
    view.resize(400, 300);
    view.setGeoData(twoProvinces());

    drag(view, QPointF(100, 100), QPointF(106, 107));
    QCOMPARE(view.viewState().offset(), QPointF());

    drag(view, QPointF(100, 100), QPointF(130, 90));
    QCOMPARE(view.viewState().offset(), QPointF(30, -10));
    drag(view, QPointF(200, 200), QPointF(190, 240));
    QCOMPARE(view.viewState().offset(), QPointF(20, 30));
}

void TestMapView::widgetRepaintsOnlyForChangedInputs_data()
{
    QTest::addColumn<InputChange>("same");
    QTest::addColumn<InputChange>("changed");
    QTest::newRow("map type") << InputChange([](MapView &v) { v.setMapType(MapType::wind); })
                              << InputChange([](MapView &v) { v.setMapType(MapType::region); });
    // An equal document built afresh counts as the same.
    QTest::newRow("document") << InputChange([](MapView &v) { v.setGeoData(twoProvinces()); })
                              << InputChange([](MapView &v) { v.setGeoData(std::nullopt); });
    QTest::newRow("region") << InputChange([](MapView &v) { v.setSelectedRegion(std::nullopt); })
                            << InputChange([](MapView &v) { v.setSelectedRegion(u"Lazio"_qs); });
    QTest::newRow("province") << InputChange([](MapView &v) { v.setSelectedProvince(u"RM"_qs); })
                              << InputChange([](MapView &v) { v.setSelectedProvince(u"LT"_qs); });
    QTest::newRow("wind map") << InputChange([](MapView &v) {
        v.setProvinceWindMap({{u"RM"_qs, 4000.0}});
    }) << InputChange([](MapView &v) {
        v.setProvinceWindMap({{u"RM"_qs, 4100.0}});
    });
    QTest::newRow("latitude") << InputChange([](MapView &v) { v.setTargetLat(41.0); })
                              << InputChange([](MapView &v) { v.setTargetLat(41.5); });
    QTest::newRow("longitude") << InputChange([](MapView &v) { v.setTargetLon(11.0); })
                               << InputChange([](MapView &v) { v.setTargetLon(std::nullopt); });
}

void TestMapView::widgetRepaintsOnlyForChangedInputs()
{
    QFETCH(InputChange, same);
    QFETCH(InputChange, changed);

    MapView view;
    view.resize(400, 300);
    view.setMapType(MapType::wind);
    view.setGeoData(twoProvinces());
    view.setSelectedProvince(u"RM"_qs);
    view.setProvinceWindMap({{u"RM"_qs, 4000.0}});
    view.setTargetLat(41.0);
    view.setTargetLon(11.0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    PaintCounter paints;
    view.installEventFilter(&paints);

    same(view);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 0);
    changed(view);
    QCoreApplication::processEvents();
    QCOMPARE(paints.count, 1);
}

void TestMapView::widgetRepaintsMovedMarkerOnly_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<std::optional<double>>("lat");
    QTest::addColumn<std::optional<double>>("lon");
    QTest::newRow("moved") << 1.0 << std::optional(40.5) << std::optional(13.5);
    QTest::newRow("moved, zoomed in") << 2.4 << std::optional(41.2) << std::optional(11.6);
    QTest::newRow("removed") << 1.0 << std::optional(41.0) << std::optional<double>();
}

// Every pixel that differs between the two drawings lies in the repainted area, and the
// rest of the map is not repainted.
void TestMapView::widgetRepaintsMovedMarkerOnly()
{
    QFETCH(double, zoom);
    QFETCH(std::optional<double>, lat);
    QFETCH(std::optional<double>, lon);

    MapView view;
    const QSize size(400, 300);
    view.resize(size);
    view.setMapType(MapType::province);
    view.setGeoData(twoProvinces());
    view.setTargetLat(41.0);
    view.setTargetLon(11.0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    if (zoom != 1.0)
        wheel(view, QPointF(180, 140), int(std::round(std::log(zoom) / std::log(1.2) * 120.0)));
    QCoreApplication::processEvents();
    const QImage before = render(view.inputs(), size, view.viewState());
    PaintCounter paints;
    view.installEventFilter(&paints);

    view.setTargetLat(lat);
    view.setTargetLon(lon);
    QCoreApplication::processEvents();
    const QImage after = render(view.inputs(), size, view.viewState());
    QCOMPARE(paints.count, 1);
    QRegion changed;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (before.pixel(x, y) != after.pixel(x, y))
                changed += QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!changed.isEmpty());
    QVERIFY(changed.subtracted(paints.region).isEmpty());
    QVERIFY(!QRegion(QRect(QPoint(0, 0), size)).subtracted(paints.region).isEmpty());
}

void TestMapView::widgetWheelAndInputsKeepViewState()
{
    MapView view;
    view.resize(400, 300);
    view.setGeoData(twoProvinces());
    for (int i = 0; i < 40; ++i)
        wheel(view, QPointF(200, 150), 120);
    QCOMPARE(view.viewState().scale(), 15.0);
    for (int i = 0; i < 80; ++i)
        wheel(view, QPointF(50, 60), -120);
    QCOMPARE(view.viewState().scale(), 0.8);

    wheel(view, QPointF(200, 150), 120);
    const double zoom = view.viewState().scale();
    const QPointF pan = view.viewState().offset();
    view.setMapType(MapType::wind);
    view.setGeoData(twoProvinces());
    view.setProvinceWindMap({{u"RM"_qs, 4000.0}});
    view.setTargetLat(41.0);
    view.setTargetLon(11.0);
    view.setSelectedProvince(u"RM"_qs);
    view.setSelectedRegion(std::nullopt);
    QCOMPARE(view.viewState().scale(), zoom);
    QCOMPARE(view.viewState().offset(), pan);
    QCOMPARE(view.inputs().mapType, MapType::wind);
    QCOMPARE(view.inputs().provinceWindMap.value(u"RM"_qs), 4000.0);

    view.resetViewState();
    QCOMPARE(view.viewState().scale(), 1.0);
    QCOMPARE(view.viewState().offset(), QPointF());
}

void TestMapView::widgetIgnoresGesturesWhileLoading()
{
    MapView view;
    view.resize(400, 300);
    wheel(view, QPointF(200, 150), 120);
    drag(view, QPointF(100, 100), QPointF(150, 150));
    QCOMPARE(view.viewState().scale(), 1.0);
    QCOMPARE(view.viewState().offset(), QPointF());
    const QImage image = view.grab().toImage();
    QVERIFY(sameColour(image.pixel(2, 2), Color(u"#f4f9fc")));
}

void TestMapView::widgetTouchPadPinchZooms()
{
    MapView view;
    view.resize(400, 300);
    view.setGeoData(twoProvinces());
    auto send = [&](Qt::NativeGestureType type, double value) {
        const QPointF at(200, 150);
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at,
                                  view.mapToGlobal(at), value, QPointF());
        QCoreApplication::sendEvent(&view, &event);
    };
    // Touch pads report relative steps; the pinch sees their running product.
    send(Qt::BeginNativeGesture, 0.0);
    send(Qt::ZoomNativeGesture, 0.5);
    send(Qt::ZoomNativeGesture, 1.0);
    send(Qt::EndNativeGesture, 0.0);
    QCOMPARE(view.viewState().scale(), 3.0);
    send(Qt::BeginNativeGesture, 0.0);
    for (int i = 0; i < 10; ++i)
        send(Qt::ZoomNativeGesture, 1.0);
    send(Qt::EndNativeGesture, 0.0);
    QCOMPARE(view.viewState().scale(), 15.0);
}

void TestMapView::widgetKeptPictureMatchesFreshPaint_data()
{
    QTest::addColumn<MapType>("mapType");
    QTest::addColumn<Change>("change");

    QTest::newRow("marker moved") << MapType::province << Change::markerOnly;
    QTest::newRow("marker moved on the wind map") << MapType::wind << Change::markerOnly;
    QTest::newRow("marker gone") << MapType::province << Change::markerGone;
    QTest::newRow("selection") << MapType::province << Change::selection;
    QTest::newRow("map type") << MapType::province << Change::mapType;
    QTest::newRow("wind map") << MapType::wind << Change::windMap;
    QTest::newRow("document") << MapType::province << Change::document;
    QTest::newRow("document gone") << MapType::province << Change::documentGone;
    QTest::newRow("zoom") << MapType::province << Change::zoom;
    QTest::newRow("pan") << MapType::province << Change::pan;
    QTest::newRow("size") << MapType::province << Change::size;
}

void TestMapView::widgetKeptPictureMatchesFreshPaint()
{
    QFETCH(MapType, mapType);
    QFETCH(Change, change);

    MapView view;
    view.resize(400, 300);
    view.setMapType(mapType);
    view.setGeoData(twoProvinces());
    view.setSelectedProvince(u"RM"_qs);
    view.setProvinceWindMap({{u"RM"_qs, 4000.0}});
    // Paints with the marker in two places first, so the last one may reuse what they kept.
    for (const QPointF lonLat : {QPointF(11.0, 41.0), QPointF(12.5, 41.5)}) {
        view.setTargetLon(lonLat.x());
        view.setTargetLat(lonLat.y());
        renderWidget(view);
    }
    view.setTargetLon(13.2);
    view.setTargetLat(40.6);

    switch (change) {
    case Change::markerOnly:
        break;
    case Change::markerGone:
        view.setTargetLat(std::nullopt);
        break;
    case Change::selection:
        view.setSelectedProvince(u"LT"_qs);
        break;
    case Change::mapType:
        view.setMapType(MapType::wind);
        break;
    case Change::windMap:
        view.setProvinceWindMap({{u"RM"_qs, 5500.0}, {u"LT"_qs, 2900.0}});
        break;
    case Change::document: {
        GeoMapData other = twoProvinces();
        other.features.removeLast();
        view.setGeoData(other);
        break;
    }
    case Change::documentGone:
        view.setGeoData(std::nullopt);
        break;
    case Change::zoom:
        wheel(view, QPointF(120, 90), 240);
        break;
    case Change::pan:
        drag(view, QPointF(100, 100), QPointF(160, 70));
        break;
    case Change::size:
        view.resize(300, 340);
        break;
    }

    QImage fresh(view.size(), QImage::Format_ARGB32_Premultiplied);
    fresh.fill(Qt::black);
    {
        QPainter painter(&fresh);
        MapPainter().paint(painter, view.size(), view.inputs(), view.viewState());
    }
    QCOMPARE(renderWidget(view), fresh);
}

void TestMapView::widgetRecordsVectorsOnRecordingDevices()
{
    MapView view;
    view.resize(400, 300);
    view.setMapType(MapType::province);
    view.setGeoData(twoProvinces());
    view.setSelectedProvince(u"RM"_qs);
    view.setTargetLat(41.0);
    view.setTargetLon(11.0);
    renderWidget(view);

    // A recording holds the outlines themselves, not a copy of the pixels kept for the screen.
    QPicture recorded;
    view.render(&recorded);
    QPicture expected;
    {
        QPainter painter(&expected);
        MapPainter().paint(painter, view.size(), view.inputs(), view.viewState());
    }
    QCOMPARE(playedBack(recorded, view.size()), playedBack(expected, view.size()));
}

QTEST_MAIN(TestMapView)
#include "tst_mapview.moc"
