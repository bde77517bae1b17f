// Sun geometry and the photovoltaic half of the physical estimate on hand-computed cases and
// independent formulas.
#include "engine/PhysicalSolar.h"
#include "engine/SolarGeometry.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace SolarGeometry;

namespace {

constexpr double pi = std::numbers::pi;

double rad(double degrees)
{
    return degrees * pi / 180.0;
}

// Liu and Jordan's R_b of a plane facing the equator in the northern hemisphere (Duffie &
// Beckman eq. 2.19.3): the plane sees the sun as a horizontal one at latitude phi - beta would.
double liuJordan(double latitude, double declination, double tilt)
{
    const double phi = rad(latitude);
    const double delta = rad(declination);
    const double effective = phi - rad(tilt);
    const double ws = std::acos(std::clamp(-std::tan(phi) * std::tan(delta), -1.0, 1.0));
    const double wsPlane =
        std::min(ws, std::acos(std::clamp(-std::tan(effective) * std::tan(delta), -1.0, 1.0)));
    return (std::cos(effective) * std::cos(delta) * std::sin(wsPlane) +
            wsPlane * std::sin(effective) * std::sin(delta)) /
           (std::cos(phi) * std::cos(delta) * std::sin(ws) + ws * std::sin(phi) * std::sin(delta));
}

// R_b by brute force: the incidence angle of the sun summed over small hour-angle steps.
double numericRb(double latitude, double declination, double tilt, double azimuth)
{
    const double phi = rad(latitude);
    const double delta = rad(declination);
    const double beta = rad(tilt);
    const double gamma = rad(azimuth);
    double plane = 0.0;
    double horizontal = 0.0;
    const int steps = 200000;
    for (int i = 0; i < steps; ++i) {
        const double w = -pi + (i + 0.5) * 2.0 * pi / steps;
        const double zenith =
            std::cos(phi) * std::cos(delta) * std::cos(w) + std::sin(phi) * std::sin(delta);
        if (zenith <= 0.0)
            continue;
        // Duffie & Beckman eq. 1.6.2.
        const double incidence =
            std::sin(delta) * std::sin(phi) * std::cos(beta) -
            std::sin(delta) * std::cos(phi) * std::sin(beta) * std::cos(gamma) +
            std::cos(delta) * std::cos(phi) * std::cos(beta) * std::cos(w) +
            std::cos(delta) * std::sin(phi) * std::sin(beta) * std::cos(gamma) * std::cos(w) +
            std::cos(delta) * std::sin(beta) * std::sin(gamma) * std::sin(w);
        plane += std::max(0.0, incidence);
        horizontal += zenith;
    }
    return plane / horizontal;
}

ClimateStation steadyStation(float sunshine, float temperature)
{
    ClimateStation station;
    station.sunshinePercent.fill(sunshine);
    station.temperatureC.fill(temperature);
    return station;
}

} // namespace

class TestPhysicalSolar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void declinationAndEccentricity_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<double>("declination");
        QTest::addColumn<double>("eccentricity");
        // 23.45 sin(360 (284 + n) / 365) and 1 + 0.033 cos(360 n / 365), by hand.
        QTest::newRow("March 22, equinox") << 81 << 0.0 << 1.005792539;
        QTest::newRow("June 21") << 172 << 23.449782847 << 0.967537593;
        QTest::newRow("December 21") << 355 << -23.449782847 << 1.032512264;
        QTest::newRow("January 1") << 1 << -23.011636728 << 1.032995111;
    }
    void declinationAndEccentricity()
    {
        QFETCH(int, day);
        QFETCH(double, declination);
        QFETCH(double, eccentricity);
        QVERIFY2(std::abs(declinationDeg(day) - declination) < 1e-6,
                 qPrintable(QString::number(declinationDeg(day), 'g', 12)));
        QVERIFY2(std::abs(eccentricityFactor(day) - eccentricity) < 1e-6,
                 qPrintable(QString::number(eccentricityFactor(day), 'g', 12)));
    }

    void sunsetHourAngle_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("declination");
        QTest::addColumn<double>("sunset");
        QTest::newRow("equator") << 0.0 << 20.0 << 90.0;
        QTest::newRow("45 N, June") << 45.0 << 23.45 << 115.707378;
        QTest::newRow("45 S, June") << -45.0 << 23.45 << 64.292622;
        QTest::newRow("polar night") << 70.0 << -23.0 << 0.0;
        QTest::newRow("polar day") << 70.0 << 23.0 << 180.0;
        QTest::newRow("pole at the equinox") << 90.0 << 0.0 << 90.0;
    }
    void sunsetHourAngle()
    {
        QFETCH(double, latitude);
        QFETCH(double, declination);
        QFETCH(double, sunset);
        QVERIFY2(std::abs(sunsetHourAngleDeg(latitude, declination) - sunset) < 1e-4,
                 qPrintable(QString::number(sunsetHourAngleDeg(latitude, declination))));
    }

    // Duffie & Beckman, example 1.10.1: 43 N on April 15 (day 105) receives 33.8 MJ/m2.
    void extraterrestrialIrradiation()
    {
        QVERIFY(std::abs(extraterrestrialDailyKWhM2(43.0, 105) * 3.6 - 33.8) < 0.05);
        // At the equator on the equinox: 24 / pi x 1.367 x eccentricity.
        QVERIFY(std::abs(extraterrestrialDailyKWhM2(0.0, 81) -
                         24.0 / pi * 1.367 * eccentricityFactor(81)) < 1e-4);
        QCOMPARE(extraterrestrialDailyKWhM2(80.0, 355), 0.0);
    }

    void beamFactorOfEquatorFacingPlanes_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("declination");
        QTest::addColumn<double>("tilt");
        QTest::newRow("45 N, winter, 45 deg") << 45.0 << -20.0 << 45.0;
        QTest::newRow("45 N, summer, 30 deg") << 45.0 << 20.0 << 30.0;
        QTest::newRow("60 N, spring, 60 deg") << 60.0 << 10.0 << 60.0;
        // Steeper than the latitude in summer: the sun rises behind the plane.
        QTest::newRow("30 N, summer, vertical") << 30.0 << 23.0 << 90.0;
        QTest::newRow("flat") << 40.0 << -10.0 << 0.0;
    }
    void beamFactorOfEquatorFacingPlanes()
    {
        QFETCH(double, latitude);
        QFETCH(double, declination);
        QFETCH(double, tilt);
        const double expected = liuJordan(latitude, declination, tilt);
        QVERIFY(std::abs(beamTiltFactor(latitude, declination, tilt, 0.0) - expected) < 1e-9);
        // South of the equator the same plane faces north (azimuth 180) on the mirrored day.
        QVERIFY(std::abs(beamTiltFactor(-latitude, -declination, tilt, 180.0) - expected) < 1e-9);
    }

    void beamFactorOfAnyOrientation_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("declination");
        QTest::addColumn<double>("tilt");
        QTest::addColumn<double>("azimuth");
        QTest::newRow("south-east roof") << 41.9 << -12.0 << 30.0 << -45.0;
        QTest::newRow("west wall") << 52.5 << 18.0 << 90.0 << 90.0;
        QTest::newRow("north-facing at 45 N") << 45.0 << 23.0 << 20.0 << 180.0;
        QTest::newRow("Sydney, north-east") << -33.9 << -23.0 << 31.0 << 135.0;
        QTest::newRow("polar day, east") << 75.0 << 22.0 << 60.0 << -90.0;
    }
    void beamFactorOfAnyOrientation()
    {
        QFETCH(double, latitude);
        QFETCH(double, declination);
        QFETCH(double, tilt);
        QFETCH(double, azimuth);
        const double rb = beamTiltFactor(latitude, declination, tilt, azimuth);
        QVERIFY2(std::abs(rb - numericRb(latitude, declination, tilt, azimuth)) < 1e-5,
                 qPrintable(QString::number(rb)));
        // East and west mirror each other over the day.
        QVERIFY(std::abs(rb - beamTiltFactor(latitude, declination, tilt, -azimuth)) < 1e-9);
    }

    // A vertical east wall at the equator on the equinox sees the morning sun only: the
    // integral of sin w over half a day over that of cos w over the whole, 1 / 2.
    void eastWallAtTheEquator()
    {
        QVERIFY(std::abs(beamTiltFactor(0.0, 0.0, 90.0, -90.0) - 0.5) < 1e-12);
        QCOMPARE(beamTiltFactor(70.0, -23.0, 30.0, 0.0), 0.0);
    }

    void erbsDiffuseFraction_data()
    {
        QTest::addColumn<double>("clearness");
        QTest::addColumn<double>("sunset");
        QTest::addColumn<double>("fraction");
        QTest::newRow("short day") << 0.5 << 81.4 << 0.391125;
        QTest::newRow("long day") << 0.5 << 81.5 << 0.429125;
        QTest::newRow("overcast, clamped to 1") << 0.0 << 60.0 << 1.0;
        QTest::newRow("clear, clamped to 0") << 1.0 << 60.0 << 0.0;
    }
    void erbsDiffuseFraction()
    {
        QFETCH(double, clearness);
        QFETCH(double, sunset);
        QFETCH(double, fraction);
        QVERIFY(std::abs(PhysicalSolar::erbsDiffuseFraction(clearness, sunset) - fraction) < 1e-12);
    }

    void moduleTemperatureAndPerformance()
    {
        using namespace PhysicalSolar;
        QCOMPARE(clearnessIndex(50.0), 0.545);
        // 20 + (219 + 416) x 25 / 800.
        QCOMPARE(cellTemperatureC(20.0, 0.5), 39.84375);
        // 0.972 x 0.98 x 0.86 at 25 degC, 5.9375 % less at 39.84375 degC.
        QVERIFY(std::abs(performanceFactor(25.0) - 0.8192016) < 1e-12);
        QVERIFY(std::abs(performanceFactor(39.84375) - 0.8192016 * (1.0 - 0.059375)) < 1e-12);
    }

    void planeOfArrayByTheIsotropicSky()
    {
        using namespace PhysicalSolar;
        const SolarMonth june = solarMonth(45.0, 5, 60.0, 20.0);
        // Klein's June day, 162: H0 from the geometry, H = H0 (0.27 + 0.33).
        QCOMPARE(june.declinationDeg, declinationDeg(162));
        QVERIFY(std::abs(june.clearnessIndex - 0.6) < 1e-12);
        QVERIFY(std::abs(june.globalKWhM2 - 0.6 * extraterrestrialDailyKWhM2(45.0, 162)) < 1e-12);
        QCOMPARE(planeOfArrayKWhM2(june, 45.0, 0.0, 0.0), june.globalKWhM2);
        // A vertical plane: the beam by R_b, half the sky and half the ground.
        const double beam = june.globalKWhM2 * (1.0 - june.diffuseFraction);
        const double expected = beam * beamTiltFactor(45.0, june.declinationDeg, 90.0, 0.0) +
                                june.globalKWhM2 * june.diffuseFraction / 2.0 +
                                june.globalKWhM2 * 0.2 / 2.0;
        QVERIFY(std::abs(planeOfArrayKWhM2(june, 45.0, 90.0, 0.0) - expected) < 1e-12);
        const SolarMonth polarNight = solarMonth(80.0, 11, 50.0, -20.0);
        QCOMPARE(polarNight.globalKWhM2, 0.0);
        QCOMPARE(planeOfArrayKWhM2(polarNight, 80.0, 45.0, 0.0), 0.0);
    }

    void defaultAzimuthFacesTheEquator()
    {
        QCOMPARE(PhysicalSolar::defaultAzimuthDeg(41.9), 0.0);
        QCOMPARE(PhysicalSolar::defaultAzimuthDeg(0.0), 0.0);
        QCOMPARE(PhysicalSolar::defaultAzimuthDeg(-33.9), 180.0);
    }

    // The chosen tilt gives the highest year of every whole degree, and the first of equals.
    void optimalTiltIsTheFirstBest_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("azimuth");
        QTest::newRow("Roma") << 41.9 << 0.0;
        QTest::newRow("Sydney") << -33.9 << 180.0;
        QTest::newRow("Tromso") << 69.6 << 0.0;
        QTest::newRow("equator") << 0.0 << 0.0;
        QTest::newRow("facing the pole") << 45.0 << 180.0;
    }
    void optimalTiltIsTheFirstBest()
    {
        QFETCH(double, latitude);
        QFETCH(double, azimuth);
        const ClimateStation station = steadyStation(50.0f, 12.0f);
        const int best = PhysicalSolar::optimalTiltDeg(station, latitude, azimuth);
        const auto year = [&](int tilt) {
            return yearTotal(
                PhysicalSolar::monthlyEnergyKWh(station, latitude, 1.0, tilt, azimuth));
        };
        const double bestYear = year(best);
        for (int tilt = 0; tilt <= 90; ++tilt) {
            if (tilt < best)
                QVERIFY2(year(tilt) < bestYear, qPrintable(QString::number(tilt)));
            else
                QVERIFY2(year(tilt) <= bestYear, qPrintable(QString::number(tilt)));
        }
        if (azimuth == 180.0 && latitude > 0.0)
            QCOMPARE(best, 0);
    }

    // Energy: kWp x days x performance factor x plane irradiation, month by month.
    void monthlyEnergyAssembles()
    {
        const ClimateStation station = steadyStation(40.0f, 10.0f);
        const MonthlyValues energy = PhysicalSolar::monthlyEnergyKWh(station, 45.0, 2.5, 30.0, 0.0);
        const PhysicalSolar::SolarMonth march = PhysicalSolar::solarMonth(45.0, 2, 40.0, 10.0);
        const double expected = 2.5 * 31 * march.performanceFactor *
                                PhysicalSolar::planeOfArrayKWhM2(march, 45.0, 30.0, 0.0);
        QVERIFY(std::abs(energy[2] - expected) < 1e-9);
    }
};

QTEST_GUILESS_MAIN(TestPhysicalSolar)
#include "tst_physicalsolar.moc"
