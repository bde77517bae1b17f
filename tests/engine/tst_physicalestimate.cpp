// Choosing the station and putting the physical estimate together.
#include "engine/PhysicalEstimate.h"
#include "engine/PhysicalSolar.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace PhysicalEstimate;

Q_DECLARE_METATYPE(PhysicalWind::SiteType)

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();
// One degree of a great circle.
const double degreeKm = 2.0 * 3.14159265358979323846 * earthRadiusKm / 360.0;

ClimateStation station(const QString &id, double latitude, double longitude,
                       std::optional<double> elevation = std::nullopt)
{
    ClimateStation s;
    s.id = id;
    s.name = u"Station "_qs + id;
    s.latitude = latitude;
    s.longitude = longitude;
    s.elevationM = elevation;
    s.windMs.fill(4.0f);
    s.sunshinePercent.fill(50.0f);
    s.temperatureC.fill(12.0f);
    return s;
}

// Given out of id order: the list orders itself.
const ClimateStations stations({
    station(u"C"_qs, 45.0, 10.0, 700.0),
    station(u"A"_qs, 45.0, 9.0),
    station(u"B"_qs, -33.9, 151.2, 40.0),
    station(u"D"_qs, 10.0, 179.9),
    station(u"E"_qs, 45.0, 11.0, 0.0),
});

// North of 45 N 9 E, for the choice by elevation: none, 0 (unknown too), 900 m, 300 m, and
// 700 m beyond the 50 km of the candidates.
const ClimateStations candidates({
    station(u"A"_qs, 45.0, 9.0),
    station(u"F"_qs, 45.1, 9.0, 0.0),
    station(u"G"_qs, 45.2, 9.0, 900.0),
    station(u"H"_qs, 45.3, 9.0, 300.0),
    station(u"J"_qs, 45.5, 9.0, 600.0),
});

const Turbine turbine{u"fixture"_qs, 2.0, 3.1, {{3.0, 10.0, 20.0}, {0.0, 2.0, 2.0}}};

Options options()
{
    Options o;
    o.turbine = turbine;
    o.kWp = 2.0;
    return o;
}

} // namespace

class TestPhysicalEstimate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void greatCircleDistances()
    {
        QVERIFY(std::abs(greatCircleKm(0.0, 0.0, 0.0, 1.0) - degreeKm) < 1e-9);
        QVERIFY(std::abs(greatCircleKm(10.0, 179.5, 10.0, -179.5) -
                         greatCircleKm(10.0, -0.5, 10.0, 0.5)) < 1e-9);
        QVERIFY(std::abs(greatCircleKm(90.0, 0.0, -90.0, 0.0) - 180.0 * degreeKm) < 1e-6);
    }

    void listIsOrderedById()
    {
        QCOMPARE(stations.station(0).id, u"A"_qs);
        QCOMPARE(stations.points().size(), stations.size());
        QCOMPARE(stations.indexOf(u"C"_qs), std::optional<std::size_t>(2));
        QVERIFY(!stations.indexOf(u"F"_qs));
        QVERIFY(!stations.indexOf(u""_qs));
    }

    void nearestStation_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("expected");
        QTest::newRow("at a station") << 45.0 << 10.0 << u"C"_qs;
        QTest::newRow("closer to the west") << 45.1 << 9.4 << u"A"_qs;
        // Equally far from A and C: the first in the list.
        QTest::newRow("tie") << 45.0 << 9.5 << u"A"_qs;
        QTest::newRow("across the antimeridian") << 10.0 << -179.5 << u"D"_qs;
        QTest::newRow("southern hemisphere") << -34.0 << 151.0 << u"B"_qs;
    }
    void nearestStation()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, expected);
        const std::optional<StationMatch> match =
            ::nearestStation(stations.points(), latitude, longitude);
        QVERIFY(match);
        const ClimateStation found = stations.station(match->index);
        QCOMPARE(found.id, expected);
        QVERIFY(std::abs(match->distanceKm - greatCircleKm(latitude, longitude, found.latitude,
                                                           found.longitude)) < 1e-9);
    }

    void noNearestStation()
    {
        QVERIFY(!::nearestStation({}, 45.0, 9.0));
        QVERIFY(!::nearestStation(stations.points(), notANumber, 9.0));
        QVERIFY(!::nearestStation(stations.points(), 45.0, notANumber));
    }

    void chooseStation_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<std::optional<double>>("altitude");
        QTest::addColumn<QString>("expected");
        const std::optional<double> unknown;
        // From 45 N 9 E: A at the place, F 11 km, G 22 km, H 33 km, J 56 km north.
        QTest::newRow("unknown altitude: the nearest") << 45.0 << unknown << u"A"_qs;
        QTest::newRow("the nearest within 500 m of the place")
            << 45.0 << std::optional(250.0) << u"H"_qs;
        QTest::newRow("a nearer one within 500 m") << 45.0 << std::optional(600.0) << u"G"_qs;
        QTest::newRow("500 m exactly") << 45.0 << std::optional(800.0) << u"G"_qs;
        QTest::newRow("elevation 0 is unknown, not sea level")
            << 45.0 << std::optional(0.0) << u"H"_qs;
        QTest::newRow("beyond 50 km no candidate: the nearest")
            << 45.0 << std::optional(2000.0) << u"A"_qs;
        QTest::newRow("299 km away") << 45.0 - 299.0 / degreeKm << unknown << u"A"_qs;
        QTest::newRow("301 km away") << 45.0 - 301.0 / degreeKm << unknown << QString();
        QTest::newRow("301 km away, altitude known")
            << 45.0 - 301.0 / degreeKm << std::optional(100.0) << QString();
    }
    void chooseStation()
    {
        QFETCH(double, latitude);
        QFETCH(std::optional<double>, altitude);
        QFETCH(QString, expected);
        const std::optional<StationMatch> match =
            PhysicalEstimate::chooseStation(candidates, {latitude, 9.0, altitude});
        QCOMPARE(match ? candidates.station(match->index).id : QString(), expected);
        if (match) {
            const ClimateStation s = candidates.station(match->index);
            QVERIFY(std::abs(match->distanceKm -
                             greatCircleKm(latitude, 9.0, s.latitude, s.longitude)) < 1e-9);
        }
    }

    void farPlaceHasNoEstimate()
    {
        QVERIFY(!estimate(stations, {0.0, 60.0, std::nullopt}, options()));
        QVERIFY(!estimate(stations, {notANumber, 9.0, std::nullopt}, options()));
        QVERIFY(!estimate(ClimateStations(), {45.0, 9.0, std::nullopt}, options()));
        QCOMPARE(noStationMessage(), u"Nessuna stazione climatica entro 300 km"_qs);
    }

    void estimateCarriesItsInputs()
    {
        Options o = options();
        o.quantity = 3;
        o.hubHeightM = 24.0;
        o.site = PhysicalWind::SiteType::Open;
        o.weibullK = 2.6;
        // C is 550 m above the place, so no candidate: the nearest, C all the same.
        const std::optional<Estimate> result = estimate(stations, {45.0, 9.9, 150.0}, o);
        QVERIFY(result);
        QCOMPARE(result->station.id, u"C"_qs);
        QCOMPARE(result->station.name, u"Station C"_qs);
        QCOMPARE(result->station.latitude, 45.0);
        QCOMPARE(result->station.longitude, 10.0);
        QCOMPARE(result->station.elevationM, std::optional(700.0));
        QVERIFY(std::abs(result->station.distanceKm - greatCircleKm(45.0, 9.9, 45.0, 10.0)) < 1e-9);

        const Wind &wind = result->wind;
        QCOMPARE(wind.turbine, u"fixture"_qs);
        QCOMPARE(wind.ratedKW, 2.0);
        QCOMPARE(wind.rotorM, 3.1);
        QCOMPARE(wind.quantity, 3);
        QCOMPARE(wind.hubHeightM, 24.0);
        QCOMPARE(wind.site, PhysicalWind::SiteType::Open);
        QCOMPARE(wind.roughnessM, 0.03);
        QCOMPARE(wind.weibullK, 2.6);
        QCOMPARE(wind.lossFactor, 0.85);
        const MonthlyValues expectedWind = PhysicalWind::monthlyEnergyKWh(
            stations.station(2), 150.0, 45.0, turbine, 3, 24.0, PhysicalWind::SiteType::Open, 2.6);
        QCOMPARE(wind.monthlyKWh, expectedWind);
        QCOMPARE(wind.annualKWh, yearTotal(expectedWind));
        QVERIFY(std::abs(wind.capacityFactor - wind.annualKWh / (2.0 * 3 * 8760.0)) < 1e-15);
        QVERIFY(wind.rangeKWh[0] < wind.annualKWh && wind.annualKWh < wind.rangeKWh[1]);
        // The rating figures are one turbine's at the standard conditions, whatever the
        // quantity, site, shape and air of the place.
        QCOMPARE(wind.referencePowerKW, 2.0);
        QCOMPARE(wind.referenceAnnualKWh, PhysicalWind::referenceAnnualKWh(turbine.curve));

        const Pv &pv = result->pv;
        QCOMPARE(pv.kWp, 2.0);
        QCOMPARE(pv.azimuthDeg, 0.0);
        QCOMPARE(pv.tiltDeg, double(PhysicalSolar::optimalTiltDeg(stations.station(2), 45.0, 0.0)));
        QCOMPARE(pv.annualKWh, yearTotal(pv.monthlyKWh));
        QCOMPARE(pv.specificYield, pv.annualKWh / 2.0);
        QCOMPARE(pv.rangeKWh, pvRangeKWh(pv.annualKWh));
    }

    // The validation's percentiles turn an estimate into its range: 1,000 kWh / 1.0732 and
    // / 0.9145, both wider than the year-to-year 5 %.
    void pvRangeFromTheValidation()
    {
        const std::array<double, 2> range = pvRangeKWh(1000.0);
        QVERIFY(std::abs(range[0] - 931.79277) < 1e-5);
        QVERIFY(std::abs(range[1] - 1093.49371) < 1e-5);
        QCOMPARE(pvRangeKWh(0.0), (std::array<double, 2>{0.0, 0.0}));
    }

    // The place's altitude, else the station's known elevation, else sea level, sets the air
    // density.
    void altitudeForTheAirDensity_data()
    {
        QTest::addColumn<double>("longitude");
        QTest::addColumn<std::optional<double>>("placeAltitude");
        QTest::addColumn<double>("expected");
        QTest::newRow("the place's") << 10.0 << std::optional(150.0) << 150.0;
        QTest::newRow("the station's") << 10.0 << std::optional<double>() << 700.0;
        QTest::newRow("none: sea level") << 9.0 << std::optional<double>() << 0.0;
        QTest::newRow("0 m is none: sea level") << 11.0 << std::optional<double>() << 0.0;
    }
    void altitudeForTheAirDensity()
    {
        QFETCH(double, longitude);
        QFETCH(std::optional<double>, placeAltitude);
        QFETCH(double, expected);
        const std::optional<Estimate> result =
            estimate(stations, {45.0, longitude, placeAltitude}, options());
        QVERIFY(result);
        const ClimateStation s =
            stations.station(::nearestStation(stations.points(), 45.0, longitude)->index);
        QCOMPARE(result->wind.monthlyKWh,
                 PhysicalWind::monthlyEnergyKWh(s, expected, 45.0, turbine, 1, 15.0,
                                                PhysicalWind::SiteType::Rural));
    }

    // Each warning by its cause, with its stable code. The fixture's 4 m/s gives the 2 kW
    // curve about 7 % at 15 m rural; a ramp from 9 m/s gives it nearly nothing.
    void warnings_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<std::optional<double>>("altitude");
        QTest::addColumn<PhysicalWind::SiteType>("site");
        QTest::addColumn<bool>("calmCurve");
        QTest::addColumn<QStringList>("codes");
        using PhysicalWind::SiteType;
        QTest::newRow("none") << 45.0 << 10.0 << std::optional(500.0) << SiteType::Rural << false
                              << QStringList();
        QTest::newRow("station 101 km away")
            << 45.0 - 101.0 / degreeKm << 10.0 << std::optional(500.0) << SiteType::Open << false
            << QStringList{u"farStation"_qs};
        QTest::newRow("little wind") << 45.0 << 10.0 << std::optional(500.0) << SiteType::Rural
                                     << true << QStringList{u"lowWind"_qs};
        QTest::newRow("suburban") << 45.0 << 10.0 << std::optional(500.0) << SiteType::Suburban
                                  << false << QStringList{u"roughSite"_qs};
        QTest::newRow("urban, altitude unknown")
            << 45.0 << 9.0 << std::optional<double>() << SiteType::Urban << false
            << QStringList{u"roughSite"_qs, u"unknownAltitude"_qs};
        QTest::newRow("all four") << 45.0 - 120.0 / degreeKm << 9.0 << std::optional<double>()
                                  << SiteType::Urban << true
                                  << QStringList{u"farStation"_qs, u"lowWind"_qs, u"roughSite"_qs,
                                                 u"unknownAltitude"_qs};
    }
    void warnings()
    {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(std::optional<double>, altitude);
        QFETCH(PhysicalWind::SiteType, site);
        QFETCH(bool, calmCurve);
        QFETCH(QStringList, codes);
        Options o = options();
        o.site = site;
        if (calmCurve)
            o.turbine.curve = {{9.0, 14.0, 20.0}, {0.0, 2.0, 2.0}};
        const std::optional<Estimate> result =
            estimate(stations, {latitude, longitude, altitude}, o);
        QVERIFY(result);
        QStringList found;
        for (const Warning warning : result->warnings) {
            found << warningCode(warning);
            QVERIFY(!warningText(warning).isEmpty());
        }
        QCOMPARE(found, codes);
    }

    void givenOrientationIsKept()
    {
        Options o = options();
        o.tiltDeg = 12.5;
        o.azimuthDeg = -90.0;
        const std::optional<Estimate> south = estimate(stations, {-33.8, 151.2, {}}, options());
        const std::optional<Estimate> given = estimate(stations, {-33.8, 151.2, {}}, o);
        QVERIFY(south && given);
        QCOMPARE(south->pv.azimuthDeg, 180.0);
        QCOMPARE(given->pv.tiltDeg, 12.5);
        QCOMPARE(given->pv.azimuthDeg, -90.0);
        QCOMPARE(given->pv.monthlyKWh,
                 PhysicalSolar::monthlyEnergyKWh(stations.station(1), -33.8, 2.0, 12.5, -90.0));
    }

    void validity_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("valid");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("hub 3 m") << u"hub"_qs << 3.0 << true;
        QTest::newRow("hub 60 m") << u"hub"_qs << 60.0 << true;
        QTest::newRow("hub 2.9 m") << u"hub"_qs << 2.9 << false;
        QTest::newRow("hub 60.1 m") << u"hub"_qs << 60.1 << false;
        QTest::newRow("hub NaN") << u"hub"_qs << notANumber << false;
        QTest::newRow("Weibull k 1.2") << u"k"_qs << 1.2 << true;
        QTest::newRow("Weibull k 3.0") << u"k"_qs << 3.0 << true;
        QTest::newRow("Weibull k 1.1") << u"k"_qs << 1.1 << false;
        QTest::newRow("Weibull k 3.1") << u"k"_qs << 3.1 << false;
        QTest::newRow("Weibull k NaN") << u"k"_qs << notANumber << false;
        QTest::newRow("tilt 0") << u"tilt"_qs << 0.0 << true;
        QTest::newRow("tilt 90") << u"tilt"_qs << 90.0 << true;
        QTest::newRow("tilt -1") << u"tilt"_qs << -1.0 << false;
        QTest::newRow("tilt 90.5") << u"tilt"_qs << 90.5 << false;
        QTest::newRow("azimuth -180") << u"azimuth"_qs << -180.0 << true;
        QTest::newRow("azimuth 180") << u"azimuth"_qs << 180.0 << true;
        QTest::newRow("azimuth 181") << u"azimuth"_qs << 181.0 << false;
        QTest::newRow("azimuth NaN") << u"azimuth"_qs << notANumber << false;
        QTest::newRow("kWp 0.1") << u"kWp"_qs << 0.1 << true;
        QTest::newRow("kWp 0") << u"kWp"_qs << 0.0 << false;
        QTest::newRow("kWp negative") << u"kWp"_qs << -1.0 << false;
        QTest::newRow("kWp infinite") << u"kWp"_qs << inf << false;
        QTest::newRow("kWp 100") << u"kWp"_qs << 100.0 << true;
        QTest::newRow("kWp 1e308") << u"kWp"_qs << 1e308 << false;
        QTest::newRow("quantity 1") << u"quantity"_qs << 1.0 << true;
        QTest::newRow("quantity 0") << u"quantity"_qs << 0.0 << false;
    }
    void validity()
    {
        QFETCH(QString, what);
        QFETCH(double, value);
        QFETCH(bool, valid);
        const bool result = what == u"hub"_qs       ? isValidHubHeight(value)
                            : what == u"k"_qs       ? isValidWeibullK(value)
                            : what == u"tilt"_qs    ? isValidTilt(value)
                            : what == u"azimuth"_qs ? isValidAzimuth(value)
                            : what == u"kWp"_qs     ? isValidKWp(value)
                                                    : isValidQuantity(qint64(value));
        QCOMPARE(result, valid);
    }
};

QTEST_GUILESS_MAIN(TestPhysicalEstimate)
#include "tst_physicalestimate.moc"
