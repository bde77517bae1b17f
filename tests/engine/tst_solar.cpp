#include "engine/RuleEstimate.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace RuleEstimate;
using OptionalDouble = std::optional<double>;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const SolarData northZone({5, 6, 8, 9, 10, 11, 14, 13, 10, 8, 5, 4},
                          {18, 16, 18, 17, 16, 15, 14, 15, 16, 17, 18, 19},
                          {8, 6, 5, 4, 5, 4, 3, 3, 4, 6, 7, 8},
                          {9, 8, 11, 10, 11, 9, 8, 8, 9, 10, 11, 10});
const SolarData centreZone({7, 8, 11, 12, 14, 15, 18, 17, 13, 11, 7, 6},
                           {17, 14, 15, 14, 13, 12, 11, 12, 14, 15, 17, 18},
                           {7, 6, 5, 4, 4, 3, 2, 2, 3, 5, 6, 7},
                           {8, 7, 8, 8, 7, 5, 3, 4, 6, 8, 10, 9});
const SolarData southZone({10, 11, 14, 15, 17, 18, 22, 21, 17, 14, 10, 9},
                          {15, 13, 13, 12, 11, 10, 8, 9, 11, 13, 15, 16},
                          {6, 4, 4, 3, 3, 2, 1, 1, 2, 4, 5, 6},
                          {7, 6, 6, 5, 4, 3, 1, 2, 4, 7, 8, 8});

} // namespace

class TestSolar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void zone_data();
    void zone();
    void zoneTablesFillEveryMonth();
    void production_data();
    void production();
    void formatKWh_data();
    void formatKWh();
};

void TestSolar::zone_data()
{
    QTest::addColumn<OptionalDouble>("lat");
    QTest::addColumn<QString>("region");
    QTest::addColumn<SolarData>("zone");

    QTest::newRow("Lombardia at 45") << OptionalDouble(45.0) << u"Lombardia"_qs << northZone;
    QTest::newRow("latitude 43") << OptionalDouble(43.0) << u"Toscana"_qs << centreZone;
    QTest::newRow("latitude 41") << OptionalDouble(41.0) << u"Puglia"_qs << southZone;
    QTest::newRow("centre limit 43.5 is north")
        << OptionalDouble(43.5) << u"Marche"_qs << northZone;
    QTest::newRow("south limit 41.5 is centre")
        << OptionalDouble(41.5) << u"Puglia"_qs << centreZone;
    QTest::newRow("Sardegna at 45") << OptionalDouble(45.0) << u"Sardegna"_qs << southZone;
    QTest::newRow("SICILIA, no latitude") << OptionalDouble() << u"SICILIA"_qs << southZone;
    QTest::newRow("Lazio at 44") << OptionalDouble(44.0) << u"Lazio"_qs << centreZone;
    QTest::newRow("Campania south of 41.5") << OptionalDouble(40.6) << u"Campania"_qs << southZone;
    QTest::newRow("no latitude, no keyword") << OptionalDouble() << u"Piemonte"_qs << centreZone;
}

void TestSolar::zone()
{
    QFETCH(OptionalDouble, lat);
    QFETCH(QString, region);
    QFETCH(SolarData, zone);

    QCOMPARE(calculateOfflineSolarData(lat, 9.0, region), zone);
    QCOMPARE(calculateOfflineSolarData(lat, std::nullopt, region), zone);
}

void TestSolar::zoneTablesFillEveryMonth()
{
    for (const SolarData &zone : {northZone, centreZone, southZone}) {
        for (int m = 0; m < 12; ++m)
            QCOMPARE(zone.sunny[m] + zone.partlyCloudy[m] + zone.overcast[m],
                     double(daysInMonth()[m]));
    }
}

void TestSolar::production_data()
{
    QTest::addColumn<SolarData>("data");
    QTest::addColumn<int>("kw");
    QTest::addColumn<double>("production");

    QTest::newRow("north 1") << northZone << 1 << 1174.0;
    QTest::newRow("north 2") << northZone << 2 << 2348.0;
    QTest::newRow("north 3") << northZone << 3 << 3522.0;
    QTest::newRow("centre 1") << centreZone << 1 << 1289.0;
    QTest::newRow("centre 2: rounded after multiplying") << centreZone << 2 << 2579.0;
    QTest::newRow("centre 3") << centreZone << 3 << 3868.0;
    QTest::newRow("south 1") << southZone << 1 << 1421.0;
    QTest::newRow("south 2") << southZone << 2 << 2841.0;
    QTest::newRow("south 3") << southZone << 3 << 4262.0;

    SolarData noPrecip = northZone;
    noPrecip.precip.clear();
    QTest::newRow("precip never counts") << noPrecip << 1 << 1174.0;
    QTest::newRow("empty lists") << SolarData({}, {}, {}, {1, 2, 3}) << 2 << 0.0;
    QTest::newRow("more than twelve entries all count")
        << SolarData(QList<double>(13, 1.0), {}, {}, {}) << 1 << 72.0;
    QTest::newRow("fractional online values") << SolarData({0.5}, {1.25}, {0.1}, {}) << 1 << 6.0;
}

void TestSolar::production()
{
    QFETCH(SolarData, data);
    QFETCH(int, kw);
    QFETCH(double, production);

    QCOMPARE(calculateSolarProduction(data, kw), production);
}

void TestSolar::formatKWh_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("thousands") << 1174.0 << u"1.174"_qs;
    QTest::newRow("decimals rounded") << 821.8 << u"822"_qs;
    QTest::newRow("millions") << 1234567.0 << u"1.234.567"_qs;
    QTest::newRow("below one half") << 0.4 << u"0"_qs;
    QTest::newRow("half to even, down") << 2.5 << u"2"_qs;
    QTest::newRow("half to even, up") << 3.5 << u"4"_qs;
    QTest::newRow("half carries into a group") << 999.5 << u"1.000"_qs;
    QTest::newRow("negative") << -1500.0 << u"-1.500"_qs;
    QTest::newRow("negative half to even") << -2.5 << u"-2"_qs;
    QTest::newRow("negative rounding to zero") << -0.4 << u"0"_qs;
    QTest::newRow("zero") << 0.0 << u"0"_qs;
    QTest::newRow("three digits") << 999.0 << u"999"_qs;
    QTest::newRow("largest half below 2^52") << 4503599627370495.5 << u"4.503.599.627.370.496"_qs;
    QTest::newRow("2^63") << 9223372036854775808.0 << u"9.223.372.036.854.775.808"_qs;
    QTest::newRow("beyond 64 bits") << 1e20 << u"100.000.000.000.000.000.000"_qs;
    QTest::newRow("most negative 64-bit")
        << -9223372036854775808.0 << u"-9.223.372.036.854.775.808"_qs;
    QString largest = u"179.769.313.486.231.570.814.527.423.731.704.356.798.070.567.525.844.996."
                      u"598.917.476.803.157.260.780.028.538.760.589.558.632.766.878.171.540.458."
                      u"953.514.382.464.234.321.326.889.464.182.768.467.546.703.537.516.986.049."
                      u"910.576.551.282.076.245.490.090.389.328.944.075.868.508.455.133.942.304."
                      u"583.236.903.222.948.165.808.559.332.123.348.274.797.826.204.144.723.168."
                      u"738.177.180.919.299.881.250.404.026.184.124.858.368"_qs;
    QTest::newRow("largest double") << std::numeric_limits<double>::max() << largest;
    QTest::newRow("lowest double") << std::numeric_limits<double>::lowest() << (u"-"_qs + largest);
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << u"nan"_qs;
    QTest::newRow("negative NaN") << -std::numeric_limits<double>::quiet_NaN() << u"nan"_qs;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << u"inf"_qs;
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << u"-inf"_qs;
}

void TestSolar::formatKWh()
{
    QFETCH(double, value);
    QFETCH(QString, text);

    QCOMPARE(RuleEstimate::formatKWh(value), text);
}

QTEST_GUILESS_MAIN(TestSolar)
#include "tst_solar.moc"
