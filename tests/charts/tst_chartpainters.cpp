#include "charts/MonthlyEnergyChart.h"
#include "charts/PowerCurveChart.h"
#include "charts/SolarChartView.h"
#include "charts/WindChartView.h"
#include "charts/WindRoseChartView.h"
#include "engine/RuleEstimate.h"
#include "engine/WindRange.h"
#include "style/Color.h"
#include "style/Theme.h"
#include "style/WindColors.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>
#include <numbers>
#include <string_view>

namespace {

// Renders a chart painter onto a transparent image of the given size.
template <typename PaintFunction>
QImage render(const QSize &size, PaintFunction paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return image;
}

bool near(const QColor &actual, const QColor &expected, int tolerance = 3)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance &&
           std::abs(actual.alpha() - expected.alpha()) <= tolerance;
}

QColor pixel(const QImage &image, qreal x, qreal y)
{
    return image.pixelColor(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

// True when some pixel of the image is (nearly) `color`.
bool contains(const QImage &image, const QColor &color, const QRect &area = QRect())
{
    const QRect r = area.isNull() ? image.rect() : area;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (near(image.pixelColor(x, y), color, 1))
                return true;
    return false;
}

// True when the area holds a pixel darker than the white card: some drawn ink. Faint grid
// lines need a higher threshold than text.
bool hasInk(const QImage &image, const QRect &area, int threshold = 235)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y).lightness() < threshold)
                return true;
    return false;
}

QRect around(qreal x, qreal y, int halfWidth, int halfHeight)
{
    return QRect(qRound(x) - halfWidth, qRound(y) - halfHeight, 2 * halfWidth + 1,
                 2 * halfHeight + 1);
}

const QColor white = Color(u"#ffffff");
constexpr int faintInk = 252;

// The plot of a 650 x 245 canvas: 600 wide, 200 high, bottom at y = 220.
constexpr int chartWidth = 650;
constexpr int chartHeight = 245;
constexpr qreal plotBottom = 220;
constexpr qreal plotHeight = 200;

qreal levelOf(qreal days)
{
    return plotBottom - days / 31.0 * plotHeight;
}

} // namespace

class TestChartPainters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void card();

    void windBarStacksClassesFromStrongestUp_data();
    void windBarStacksClassesFromStrongestUp();
    void windBarWidthAndMinimum_data();
    void windBarWidthAndMinimum();
    void windEmptyDistributionDrawsGridAndLabelsOnly();
    void windShortListsAndMissingMonths();

    void roseScale_data();
    void roseScale();
    void roseSectorDirections_data();
    void roseSectorDirections();
    void roseBandsStackOutward();
    void roseLabelsInsideTheCardAndApart_data();
    void roseLabelsInsideTheCardAndApart();
    void roseEmptyDrawsRingsOfScale1000();
    void roseOddDataDoesNotStop();

    void solarStacksAndRainLine_data();
    void solarStacksAndRainLine();
    void solarBarGeometry();
    void solarZeroListsDrawRainLineOnBottom();
    void solarShortLists();

    void energyScale_data();
    void energyScale();
    void energyBarsStandSideBySide();
    void energyWithoutEstimateShowsTheMessage();

    void powerCurveScales();
    void powerCurveOverTheDistribution();
    void powerCurveWithoutTheWind();
    void powerCurveWithoutATurbineShowsTheMessage();

    void lineEnds_data();
    void lineEnds();

    void tinyAndEmptyCanvases();
};

void TestChartPainters::card()
{
    const QImage image =
        render({300, 200}, [](QPainter &p, const QRectF &r) { WindChart::paint(p, r, {}); });
    // The rounded corner is clipped away, the inside is white, the edge carries the outline.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QVERIFY(near(image.pixelColor(150, 5), white));
    const QColor edge = image.pixelColor(150, 0);
    QVERIFY(edge.alpha() > 0);
    QVERIFY(edge.lightness() < 250);
}

void TestChartPainters::windBarStacksClassesFromStrongestUp_data()
{
    QTest::addColumn<int>("speedClass");
    QTest::addColumn<qreal>("fromDays");
    QTest::addColumn<qreal>("toDays");
    // July: 4 calm, 5, 6, 7 and 9 strongest days, 31 in all; stacked strongest first.
    QTest::newRow("40-50 km/h at the foot") << 6 << 0.0 << 9.0;
    QTest::newRow("20-30 km/h") << 4 << 9.0 << 16.0;
    QTest::newRow("10-20 km/h") << 3 << 16.0 << 22.0;
    QTest::newRow("5-10 km/h") << 2 << 22.0 << 27.0;
    QTest::newRow("< 2 km/h on top, reaching y = 20") << 0 << 27.0 << 31.0;
}

void TestChartPainters::windBarStacksClassesFromStrongestUp()
{
    QFETCH(int, speedClass);
    QFETCH(qreal, fromDays);
    QFETCH(qreal, toDays);
    const WindDistribution distribution{{u"Lug"_qs, {4, 0, 5, 6, 7, 0, 9}}};
    const QImage image = render({chartWidth, chartHeight}, [&](QPainter &p, const QRectF &r) {
        WindChart::paint(p, r, distribution);
    });
    const qreal julyCentre = 6 * 50 + 35 + 25;
    const QColor expected = WindColors::classes().at(speedClass);
    const qreal middle = (levelOf(fromDays) + levelOf(toDays)) / 2;
    QVERIFY(near(pixel(image, julyCentre, middle), expected));
    QVERIFY(near(pixel(image, julyCentre - 14, middle), expected));
    QVERIFY(near(pixel(image, julyCentre + 14, middle), expected));
    QVERIFY(!near(pixel(image, julyCentre - 16, middle), expected));
    QVERIFY(!near(pixel(image, julyCentre + 16, middle), expected));
    // The full month ends exactly at the plot's top.
    QVERIFY(near(pixel(image, julyCentre, 20.5), WindColors::classes().at(0)));
    QVERIFY(!near(pixel(image, julyCentre, 19.2), WindColors::classes().at(0)));
    // Classes with no days draw nothing; other months are empty.
    QVERIFY(!contains(image, WindColors::classes().at(1)));
    QVERIFY(!contains(image, WindColors::classes().at(5)));
    QVERIFY(!contains(image, expected, QRect(0, 0, 330, chartHeight)));
}

void TestChartPainters::windBarWidthAndMinimum_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("barWidth");
    QTest::newRow("650: slots 50, bars 30") << 650 << 30.0;
    QTest::newRow("110: slots 5, bars keep 6") << 110 << 6.0;
}

void TestChartPainters::windBarWidthAndMinimum()
{
    QFETCH(int, width);
    QFETCH(qreal, barWidth);
    QCOMPARE(WindChart::barWidth(width), barWidth);
    const WindDistribution distribution{{u"Gen"_qs, {0, 0, 0, 31, 0, 0, 0}}};
    const QImage image = render({width, chartHeight}, [&](QPainter &p, const QRectF &r) {
        WindChart::paint(p, r, distribution);
    });
    const qreal slot = (width - 50) / 12.0;
    const qreal centre = 35 + slot / 2;
    QCOMPARE(WindChart::slotCentre(width, 0), centre);
    const QColor colour = WindColors::classes().at(3);
    QVERIFY(near(pixel(image, centre - barWidth / 2 + 0.5, 100), colour));
    QVERIFY(near(pixel(image, centre + barWidth / 2 - 1.5, 100), colour));
    QVERIFY(!near(pixel(image, centre - barWidth / 2 - 1.5, 100), colour));
}

void TestChartPainters::windEmptyDistributionDrawsGridAndLabelsOnly()
{
    const QImage image = render({chartWidth, chartHeight},
                                [](QPainter &p, const QRectF &r) { WindChart::paint(p, r, {}); });
    for (const QColor &colour : WindColors::classes())
        QVERIFY(!contains(image, colour));
    for (int d = 0; d <= 30; d += 5) {
        QVERIFY2(hasInk(image, around(23, levelOf(d), 6, 3)), qPrintable(QString::number(d)));
        // Dashed lines for every level but the bottom one.
        QCOMPARE(hasInk(image, QRect(100, qRound(levelOf(d)) - 1, 40, 2), faintInk), d != 0);
    }
    for (int month = 0; month < 12; ++month)
        QVERIFY(hasInk(image, around(WindChart::slotCentre(chartWidth, month), 232, 6, 3)));
}

void TestChartPainters::windShortListsAndMissingMonths()
{
    // Lists shorter than seven count the missing classes as zero; unknown keys are ignored.
    const WindDistribution distribution{{u"Gen"_qs, {10}},
                                        {u"Feb"_qs, {}},
                                        {u"Mar"_qs, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                        {u"Foo"_qs, {31, 31, 31, 31, 31, 31, 31}},
                                        {u"Apr"_qs, {-5, 0, 0, 0, 0, 0, 40}}};
    const QImage image = render({chartWidth, chartHeight}, [&](QPainter &p, const QRectF &r) {
        WindChart::paint(p, r, distribution);
    });
    QVERIFY(near(pixel(image, WindChart::slotCentre(chartWidth, 0), levelOf(5)),
                 WindColors::classes().at(0)));
    QVERIFY(near(pixel(image, WindChart::slotCentre(chartWidth, 2), levelOf(3)),
                 WindColors::classes().at(6)));
    // 40 days draw above the plot's top, clipped by the card.
    QVERIFY(
        near(pixel(image, WindChart::slotCentre(chartWidth, 3), 10), WindColors::classes().at(6)));
}

void TestChartPainters::roseScale_data()
{
    QTest::addColumn<WindRoseData>("rose");
    QTest::addColumn<int>("fullRadius");
    QTest::addColumn<QList<int>>("rings");
    QTest::newRow("no sectors") << WindRoseData{} << 1000 << QList<int>{500, 1000};
    QTest::newRow("all zero") << WindRoseData{{0, {0, 0, 0, 0, 0, 0, 0}}} << 400
                              << QList<int>{200, 400};
    QTest::newRow("350") << WindRoseData{{0, {300, 50}}, {3, {10}}} << 400 << QList<int>{200, 400};
    QTest::newRow("351") << WindRoseData{{5, {351}}} << 1000 << QList<int>{500, 1000};
    QTest::newRow("800") << WindRoseData{{5, {400, 400}}} << 1000 << QList<int>{500, 1000};
    QTest::newRow("801") << WindRoseData{{5, {801}}} << 1500 << QList<int>{500, 1000};
    QTest::newRow("1300") << WindRoseData{{5, {1300}}} << 1500 << QList<int>{500, 1000};
    QTest::newRow("1301") << WindRoseData{{5, {1301}}} << 2000 << QList<int>{500, 1000};
    QTest::newRow("offline rose") << RuleEstimate::calculateWindRoseData(u"Torino (TO)"_qs, 2800,
                                                                         {}, {}, QString())
                                  << 2000 << QList<int>{500, 1000};
}

void TestChartPainters::roseScale()
{
    QFETCH(WindRoseData, rose);
    QFETCH(int, fullRadius);
    QFETCH(QList<int>, rings);
    const WindRoseChart::Scale scale = WindRoseChart::scaleFor(rose);
    QCOMPARE(scale.fullRadiusValue, fullRadius);
    QCOMPARE(scale.rings, rings);
}

void TestChartPainters::roseSectorDirections_data()
{
    QTest::addColumn<int>("sector");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::newRow("0 points up") << 0 << 0 << -1;
    QTest::newRow("4 points right") << 4 << 1 << 0;
    QTest::newRow("8 points down") << 8 << 0 << 1;
    QTest::newRow("12 points left") << 12 << -1 << 0;
}

void TestChartPainters::roseSectorDirections()
{
    QFETCH(int, sector);
    QFETCH(int, dx);
    QFETCH(int, dy);
    // 400 x 300: centre (200, 150), radius 130; one sector of 800 on the scale 1000.
    const WindRoseData rose{{sector, {800, 0, 0, 0, 0, 0, 0}}};
    const QImage image =
        render({400, 300}, [&](QPainter &p, const QRectF &r) { WindRoseChart::paint(p, r, rose); });
    QCOMPARE(WindRoseChart::centre(QSizeF(400, 300)), QPointF(200, 150));
    QCOMPARE(WindRoseChart::radius(QSizeF(400, 300)), 130.0);
    const QColor calm = WindColors::classes().at(0);
    const QPointF c(200, 150);
    // The wedge reaches 800 / 1000 of the radius (104) in its direction, and nowhere else.
    for (qreal r : {30.0, 70.0, 100.0})
        QVERIFY2(near(pixel(image, c.x() + dx * r, c.y() + dy * r), calm),
                 qPrintable(QString::number(r)));
    QVERIFY(!near(pixel(image, c.x() + dx * 108, c.y() + dy * 108), calm));
    QVERIFY(!near(pixel(image, c.x() - dx * 50, c.y() - dy * 50), calm));
    QVERIFY(!near(pixel(image, c.x() + dy * 50, c.y() + dx * 50), calm));
    // The wedge spans 15 degrees: 6 degrees off its axis is inside, 9 degrees outside.
    const qreal axis = WindRoseChart::sectorAngle(sector) * std::numbers::pi / 180;
    for (auto [offset, inside] : {std::pair{6.0, true}, std::pair{9.0, false}}) {
        const qreal a = axis + offset * std::numbers::pi / 180;
        QCOMPARE(near(pixel(image, c.x() + 80 * std::cos(a), c.y() - 80 * std::sin(a)), calm),
                 inside);
    }
}

void TestChartPainters::roseLabelsInsideTheCardAndApart_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<int>("largestSector");
    // 160 points high is the side-by-side arrangement; the sector sizes pick the scales whose
    // outer ring lies on the radius (1000, 400) or inside it (1500, 2000).
    for (const QSizeF size :
         {QSizeF(300, 160), QSizeF(160, 160), QSizeF(400, 300), QSizeF(900, 220)})
        for (int largest : {700, 300, 1200, 5000})
            QTest::addRow("%gx%g, sector of %d", size.width(), size.height(), largest)
                << size << largest;
}

void TestChartPainters::roseLabelsInsideTheCardAndApart()
{
    QFETCH(QSizeF, size);
    QFETCH(int, largestSector);
    const WindRoseChart::Scale scale = WindRoseChart::scaleFor({{0, {largestSector}}});
    const QList<WindRoseChart::Label> labels = WindRoseChart::labels(size, scale);
    QCOMPARE(labels.size(), scale.rings.size() + 8);
    const QRectF card(QPointF(0, 0), size);
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const WindRoseChart::Label &label = labels.at(i);
        QVERIFY2(card.contains(label.box), qPrintable(label.text));
        for (qsizetype j = i + 1; j < labels.size(); ++j)
            QVERIFY2(!label.box.intersects(labels.at(j).box),
                     qPrintable(label.text + u" / "_qs + labels.at(j).text));
    }
}

void TestChartPainters::roseBandsStackOutward()
{
    // Sector 2 (north-east): 100 calm, 200 of class 3, 500 strongest: 800 on the scale 1000.
    const WindRoseData rose{{2, {100, 0, 0, 200, 0, 0, 500}}};
    const QImage image =
        render({400, 300}, [&](QPainter &p, const QRectF &r) { WindRoseChart::paint(p, r, rose); });
    const QPointF c(200, 150);
    const qreal a = 45 * std::numbers::pi / 180;
    auto at = [&](qreal value) {
        const qreal r = value / 1000 * 130;
        return pixel(image, c.x() + r * std::cos(a), c.y() - r * std::sin(a));
    };
    QVERIFY(near(at(50), WindColors::classes().at(0)));
    QVERIFY(near(at(200), WindColors::classes().at(3)));
    QVERIFY(near(at(600), WindColors::classes().at(6)));
    QVERIFY(!near(at(830), WindColors::classes().at(6)));
    for (int k : {1, 2, 4, 5})
        QVERIFY(!contains(image, WindColors::classes().at(k)));
}

void TestChartPainters::roseEmptyDrawsRingsOfScale1000()
{
    const QImage image =
        render({400, 300}, [](QPainter &p, const QRectF &r) { WindRoseChart::paint(p, r, {}); });
    for (const QColor &colour : WindColors::classes())
        QVERIFY(!contains(image, colour));
    const QPointF c(200, 150);
    // Between two spokes (at 22.5 degrees): ink on the rings at 65 and 130, none between.
    const qreal a = 22.5 * std::numbers::pi / 180;
    auto inkAt = [&](qreal r) {
        return hasInk(image, around(c.x() + r * std::cos(a), c.y() - r * std::sin(a), 1, 1));
    };
    QVERIFY(inkAt(65));
    QVERIFY(inkAt(130));
    QVERIFY(!inkAt(97));
    QVERIFY(!inkAt(40));
    // Ring values just inside each ring, compass labels beyond the radius.
    QVERIFY(hasInk(image, around(200, 150 - 65 + 6, 6, 2)));
    QVERIFY(hasInk(image, around(200, 150 - 130 + 6, 8, 2)));
    QVERIFY(hasInk(image, around(200, 150 - 142, 3, 3)));
    QVERIFY(hasInk(image, around(200 + 142, 150, 3, 3)));
}

void TestChartPainters::roseOddDataDoesNotStop()
{
    WindRoseData rose{{0, {}}, {3, {5000}}, {7, {1, 2}}, {20, {500}}, {-1, {9}}, {9, {-40, 10}}};
    const QImage image =
        render({400, 300}, [&](QPainter &p, const QRectF &r) { WindRoseChart::paint(p, r, rose); });
    // Sector 3's 5000 on the scale 2000 reaches past the radius, cut by the card.
    const qreal a = WindRoseChart::sectorAngle(3) * std::numbers::pi / 180;
    QVERIFY(near(pixel(image, 200 + 135 * std::cos(a), 150 - 135 * std::sin(a)),
                 WindColors::classes().at(0)));
}

void TestChartPainters::solarStacksAndRainLine_data()
{
    QTest::addColumn<qreal>("y");
    QTest::addColumn<QColor>("expected");
    // July of the offline north table: 14 sunny, 14 partly cloudy, 3 overcast, 8 rainy.
    QTest::newRow("sunny to 14/31") << (levelOf(0) + levelOf(14)) / 2 << Color(u"#ffe600");
    QTest::newRow("partly cloudy to 28/31") << (levelOf(14) + levelOf(28)) / 2 << Color(u"#d6d69c");
    QTest::newRow("overcast to the top") << 20.5 << Color(u"#666666");
    QTest::newRow("rain line at 8/31") << levelOf(8) << Color(u"#2f80ed");
}

void TestChartPainters::solarStacksAndRainLine()
{
    QFETCH(qreal, y);
    QFETCH(QColor, expected);
    SolarData data;
    for (int m = 0; m < 12; ++m) {
        const bool july = m == 6;
        data.sunny.append(july ? 14 : 0);
        data.partlyCloudy.append(july ? 14 : 0);
        data.overcast.append(july ? 3 : 0);
        data.precip.append(8);
    }
    const QImage image = render(
        {590, chartHeight}, [&](QPainter &p, const QRectF &r) { SolarChart::paint(p, r, data); });
    const qreal julyCentre = 42.5 + 6 * 45 + 15;
    QVERIFY(near(pixel(image, julyCentre, y), expected, 6));
    QVERIFY(!near(pixel(image, julyCentre, 19), Color(u"#666666"), 6));
}

void TestChartPainters::solarBarGeometry()
{
    QCOMPARE(SolarChart::barWidth(590), 30.0);
    QCOMPARE(SolarChart::barLeft(590, 0), 42.5);
    QCOMPARE(SolarChart::barLeft(590, 1), 87.5);
    SolarData data{QList<double>(12, 31), QList<double>(12, 0), QList<double>(12, 0),
                   QList<double>(12, 31)};
    const QImage image = render(
        {590, chartHeight}, [&](QPainter &p, const QRectF &r) { SolarChart::paint(p, r, data); });
    const QColor sunny = Color(u"#ffe600");
    for (int m = 0; m < 12; ++m) {
        const qreal left = 42.5 + m * 45;
        QVERIFY(near(pixel(image, left + 1, 150), sunny));
        QVERIFY(near(pixel(image, left + 29, 150), sunny));
        QVERIFY(!near(pixel(image, left - 1, 150), sunny));
        QVERIFY(!near(pixel(image, left + 31, 150), sunny));
        QVERIFY(hasInk(image, around(left + 15, 230, 6, 3)));
    }
}

void TestChartPainters::solarZeroListsDrawRainLineOnBottom()
{
    const QList<double> zeros(12, 0.0);
    const SolarData data{zeros, zeros, zeros, zeros};
    const QImage image = render(
        {590, chartHeight}, [&](QPainter &p, const QRectF &r) { SolarChart::paint(p, r, data); });
    // No bar in the plot; the legend above it shows every colour with its name.
    const QRect plot(0, int(SolarChart::plotTop) + 2, image.width(), image.height());
    const QRect legend(0, 0, image.width(), int(SolarChart::plotTop));
    for (const char16_t *hex : {u"#ffe600", u"#d6d69c", u"#666666", u"#2f80ed"}) {
        QVERIFY(contains(image, Color(hex), legend));
        if (hex != std::u16string_view(u"#2f80ed"))
            QVERIFY(!contains(image, Color(hex), plot));
    }
    QVERIFY(near(pixel(image, 300, plotBottom), Color(u"#2f80ed"), 6));
    QVERIFY(!contains(image, Color(u"#2f80ed"), QRect(40, plot.top(), 500, 210 - plot.top())));
    // Solid grid lines at every level, the bottom one included, and their labels.
    for (int d = 0; d <= 30; d += 5) {
        QVERIFY(hasInk(image, QRect(36, qRound(levelOf(d)) - 1, 5, 2), faintInk));
        QVERIFY(hasInk(image, around(23, levelOf(d), 6, 3)));
    }
}

void TestChartPainters::solarShortLists()
{
    const SolarData data{{10, 12}, {}, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {3}};
    const QImage image = render(
        {590, chartHeight}, [&](QPainter &p, const QRectF &r) { SolarChart::paint(p, r, data); });
    QVERIFY(near(pixel(image, 42.5 + 45 + 15, levelOf(6)), Color(u"#ffe600")));
    QVERIFY(near(pixel(image, 42.5 + 11 * 45 + 15, levelOf(2.5)), Color(u"#666666")));
}

void TestChartPainters::lineEnds_data()
{
    QTest::addColumn<QString>("chart");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("ink");
    // The 30g line lies in pixel row 26; its dashes are 2 on and 2 off from x = 35.
    QTest::newRow("wind: nothing left of the plot") << u"wind"_qs << QPoint(34, 26) << false;
    QTest::newRow("wind: first dash, first pixel") << u"wind"_qs << QPoint(35, 26) << true;
    QTest::newRow("wind: first dash, second pixel") << u"wind"_qs << QPoint(36, 26) << true;
    QTest::newRow("wind: first gap") << u"wind"_qs << QPoint(37, 26) << false;
    QTest::newRow("wind: first gap, second pixel") << u"wind"_qs << QPoint(38, 26) << false;
    QTest::newRow("wind: second dash") << u"wind"_qs << QPoint(39, 26) << true;
    QTest::newRow("solar: nothing left of the plot") << u"solar"_qs << QPoint(34, 26) << false;
    QTest::newRow("solar: grid from x = 35") << u"solar"_qs << QPoint(35, 26) << true;
    QTest::newRow("solar: grid up to W - 15") << u"solar"_qs << QPoint(574, 26) << true;
    QTest::newRow("solar: nothing right of the plot") << u"solar"_qs << QPoint(575, 26) << false;
    // Rose of 400 x 300: centre (200, 150), radius 130; the east spoke ends at x = 330.
    QTest::newRow("rose: spoke up to the radius") << u"rose"_qs << QPoint(329, 150) << true;
    QTest::newRow("rose: nothing past the radius") << u"rose"_qs << QPoint(330, 150) << false;
}

void TestChartPainters::lineEnds()
{
    QFETCH(QString, chart);
    QFETCH(QPoint, at);
    QFETCH(bool, ink);
    QImage image;
    if (chart == u"wind"_qs) {
        image = render({chartWidth, chartHeight},
                       [](QPainter &p, const QRectF &r) { WindChart::paint(p, r, {}); });
    } else if (chart == u"solar"_qs) {
        const QList<double> zeros(12, 0.0);
        const SolarData data{zeros, zeros, zeros, zeros};
        image = render({590, chartHeight},
                       [&](QPainter &p, const QRectF &r) { SolarChart::paint(p, r, data); });
    } else {
        // Scale 1500: the rings lie well inside the radius, away from the spokes' ends.
        const WindRoseData rose{{0, {1000}}};
        image = render({400, 300},
                       [&](QPainter &p, const QRectF &r) { WindRoseChart::paint(p, r, rose); });
    }
    const int lightness = image.pixelColor(at).lightness();
    QVERIFY2(ink ? lightness < faintInk : lightness >= 254, qPrintable(QString::number(lightness)));
}

void TestChartPainters::energyScale_data()
{
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("top");
    QTest::newRow("nothing") << 0.0 << 2.0 << 10.0;
    QTest::newRow("a few kWh") << 7.0 << 2.0 << 8.0;
    QTest::newRow("exactly five steps") << 500.0 << 100.0 << 500.0;
    QTest::newRow("just above a round top") << 501.0 << 200.0 << 600.0;
    QTest::newRow("small wind, large PV") << 330.0 << 100.0 << 400.0;
    QTest::newRow("thousands") << 1450.0 << 500.0 << 1500.0;
}

void TestChartPainters::energyScale()
{
    QFETCH(double, largest);
    QFETCH(double, step);
    QFETCH(double, top);
    MonthlyEnergyChart::Data data;
    data.solarKWh[6] = largest;
    data.windKWh[0] = largest / 3.0;
    QCOMPARE(MonthlyEnergyChart::scaleStep(data), step);
    QCOMPARE(MonthlyEnergyChart::scaleTop(data), top);
}

void TestChartPainters::energyBarsStandSideBySide()
{
    const QSize size(600, 240);
    MonthlyEnergyChart::Data data;
    data.windKWh.fill(100.0);
    data.solarKWh.fill(200.0);
    data.solarKWh[0] = 400.0; // the scale's top: 4 steps of 100
    const QImage image = render(size, [&](QPainter &p, const QRectF &r) {
        MonthlyEnergyChart::paint(p, r, data, QString());
    });
    const QColor wind = Theme::color(Theme::ColorName::EnergyWind);
    const QColor solar = Theme::color(Theme::ColorName::EnergySolar);
    const qreal bottom = MonthlyEnergyChart::plotBottom(size.height());
    const qreal plotHeight = bottom - MonthlyEnergyChart::plotTop;
    const qreal bar = MonthlyEnergyChart::barWidth(size.width());
    for (int month = 0; month < 12; ++month) {
        const qreal c = MonthlyEnergyChart::slotCentre(size.width(), month);
        // Wind left of the slot's centre, PV right of it, each as tall as its share of 400.
        const qreal windTop = bottom - plotHeight / 4.0;
        const qreal solarTop = bottom - plotHeight * (month == 0 ? 1.0 : 0.5);
        QVERIFY(near(pixel(image, c - bar / 2.0, windTop + 2.0), wind));
        QVERIFY(!near(pixel(image, c - bar / 2.0, windTop - 2.0), wind));
        QVERIFY(near(pixel(image, c + bar / 2.0, solarTop + 2.0), solar));
        QVERIFY(!near(pixel(image, c + bar / 2.0, solarTop - 2.0), solar));
    }
}

void TestChartPainters::energyWithoutEstimateShowsTheMessage()
{
    const QSize size(400, 200);
    const QImage empty = render(size, [](QPainter &p, const QRectF &r) {
        MonthlyEnergyChart::paint(p, r, std::nullopt,
                                  u"Nessuna stazione climatica entro 300 km"_qs);
    });
    QVERIFY(!contains(empty, Theme::color(Theme::ColorName::EnergyWind)));
    QVERIFY(!contains(empty, Theme::color(Theme::ColorName::EnergySolar)));
    QVERIFY(hasInk(empty, QRect(100, 90, 200, 20)));
}

void TestChartPainters::tinyAndEmptyCanvases()
{
    const WindDistribution distribution =
        RuleEstimate::calculateMonthlyWindDistribution(2800, {}, {}, QString());
    const WindRoseData rose =
        RuleEstimate::calculateWindRoseData(u"Bari (BA)"_qs, 2800, {}, {}, QString());
    const SolarData solar = RuleEstimate::calculateOfflineSolarData({}, {}, QString());
    for (const QSize size : {QSize(1, 1), QSize(10, 10), QSize(40, 30), QSize(2000, 20)}) {
        render(size, [&](QPainter &p, const QRectF &r) { WindChart::paint(p, r, distribution); });
        render(size, [&](QPainter &p, const QRectF &r) { WindRoseChart::paint(p, r, rose); });
        render(size, [&](QPainter &p, const QRectF &r) { SolarChart::paint(p, r, solar); });
        render(size, [&](QPainter &p, const QRectF &r) {
            MonthlyEnergyChart::paint(p, r, MonthlyEnergyChart::Data{}, QString());
        });
        render(size, [&](QPainter &p, const QRectF &r) {
            PowerCurveChart::paint(p, r, PowerCurveChart::Data{}, QString());
        });
    }
}

namespace {

// A 2 kW turbine: cut-in at 2 m/s, rated from 10 to 20 m/s.
PowerCurveChart::Data plateauTurbine(std::optional<double> hubWind)
{
    PowerCurveChart::Data data;
    data.turbine = {u"Prova 2 kW"_qs, 2.0, 3.0, {{2.0, 4.0, 10.0, 20.0}, {0.0, 0.5, 2.0, 2.0}}};
    data.hubHeightM = 15.0;
    if (hubWind) {
        MonthlyValues wind;
        wind.fill(*hubWind);
        data.hubWindMs = wind;
    }
    return data;
}

} // namespace

void TestChartPainters::powerCurveScales()
{
    const QSizeF size(500, 250);
    const PowerCurveChart::Layout at = PowerCurveChart::layout(size, plateauTurbine(5.0));
    QCOMPARE(at.speedTop, 20.0);
    QCOMPARE(at.powerStep, 0.5);
    QCOMPARE(at.powerTop, 2.0);
    // The Rayleigh peak of a 5 m/s mean is 15.2 % per m/s: steps of 5 up to 20.
    QCOMPARE(at.densityStepPercent, 5.0);
    QCOMPARE(at.densityTopPercent, 20.0);

    // Past the last output the scale goes on to the next 5 m/s; a short curve keeps 10.
    PowerCurveChart::Data late = plateauTurbine(std::nullopt);
    late.turbine.curve = {{3.0, 12.0, 22.5, 23.0}, {0.0, 1.5, 1.5, 0.0}};
    QCOMPARE(PowerCurveChart::layout(size, late).speedTop, 25.0);
    late.turbine.curve = {{3.0, 6.0}, {0.0, 0.3}};
    QCOMPARE(PowerCurveChart::layout(size, late).speedTop, 10.0);
    QCOMPARE(PowerCurveChart::layout(size, late).densityTopPercent, 0.0);
}

void TestChartPainters::powerCurveOverTheDistribution()
{
    const QSize size(500, 250);
    const PowerCurveChart::Data data = plateauTurbine(5.0);
    const QImage image = render(
        size, [&](QPainter &p, const QRectF &r) { PowerCurveChart::paint(p, r, data, QString()); });
    const PowerCurveChart::Layout at = PowerCurveChart::layout(QSizeF(size), data);
    const QColor wind = Theme::color(Theme::ColorName::EnergyWind);

    // The curve passes through its points and along its plateau, nowhere above them.
    for (const auto &[speed, kW] : {std::pair{4.0, 0.5}, {10.0, 2.0}, {15.0, 2.0}}) {
        const QRect onCurve = around(at.speedX(speed), at.powerY(kW), 1, 1);
        QVERIFY2(contains(image, wind, onCurve), qPrintable(QString::number(speed)));
        QVERIFY(!contains(image, wind, around(at.speedX(speed), at.powerY(kW) - 12.0, 2, 2)));
    }

    // The distribution fills the plot below its density and nothing above it: at its mode
    // (c / sqrt 2, 3.99 m/s for a 5 m/s mean) it reaches 15.2 % of 20.
    const QColor fill =
        Theme::color(Theme::ColorName::EnergyWind, PowerCurveChart::distributionOpacity);
    QImage flat(1, 1, QImage::Format_ARGB32_Premultiplied);
    flat.fill(Qt::white);
    QPainter(&flat).fillRect(QRect(0, 0, 1, 1), fill);
    const QColor filled = flat.pixelColor(0, 0);
    const qreal mode = 3.99;
    const qreal peak = at.densityY(PhysicalWind::weibullDensity(mode, 5.0, 2.0));
    QVERIFY(std::abs(peak - (at.plotBottom() -
                             0.76 * (at.plotBottom() - PowerCurveChart::plotTop))) < 1.0);
    QVERIFY(near(pixel(image, at.speedX(mode), peak + 4.0), filled));
    QVERIFY(near(pixel(image, at.speedX(mode), peak - 4.0), white));
    // Where the wind almost never blows, the plot stays white.
    QVERIFY(near(pixel(image, at.speedX(18.0), at.plotBottom() - 20.0), white));
}

void TestChartPainters::powerCurveWithoutTheWind()
{
    const QSize size(500, 250);
    const QString message = u"Nessuna stazione climatica entro 300 km"_qs;
    const PowerCurveChart::Data data = plateauTurbine(std::nullopt);
    const QImage image = render(
        size, [&](QPainter &p, const QRectF &r) { PowerCurveChart::paint(p, r, data, message); });
    const PowerCurveChart::Layout at = PowerCurveChart::layout(QSizeF(size), data);
    QVERIFY(contains(image, Theme::color(Theme::ColorName::EnergyWind),
                     around(at.speedX(15.0), at.powerY(2.0), 1, 1)));
    // No fill below the curve, and the message in the distribution's legend row.
    QVERIFY(near(pixel(image, at.speedX(4.0), at.plotBottom() - 20.0), white));
    QVERIFY(hasInk(image, QRect(70, 19, 150, 12)));
    const QImage withWind = render(size, [&](QPainter &p, const QRectF &r) {
        PowerCurveChart::paint(p, r, plateauTurbine(5.0), message);
    });
    QVERIFY(withWind != image);
}

void TestChartPainters::powerCurveWithoutATurbineShowsTheMessage()
{
    const QSize size(400, 200);
    const QImage image = render(size, [](QPainter &p, const QRectF &r) {
        PowerCurveChart::paint(p, r, std::nullopt, u"Turbina sconosciuta"_qs);
    });
    QVERIFY(!contains(image, Theme::color(Theme::ColorName::EnergyWind)));
    QVERIFY(hasInk(image, QRect(120, 90, 160, 20)));
    QVERIFY(!hasInk(image, QRect(20, 20, 80, 40)));
}

QTEST_MAIN(TestChartPainters)
#include "tst_chartpainters.moc"
