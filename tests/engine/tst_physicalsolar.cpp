// Sun geometry and the photovoltaic half of the physical estimate on hand-computed cases and
// independent formulas.
#include "engine/PhysicalSolar.h"
#include "engine/SolarGeometry.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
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
    station.windMs.fill(3.0f);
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

    // The integral over part of a day adds up to the whole day's, whatever the orientation.
    void incidenceIntegralOverHours_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("declination");
        QTest::addColumn<double>("tilt");
        QTest::addColumn<double>("azimuth");
        QTest::newRow("south roof, winter") << 45.0 << -20.0 << 35.0 << 0.0;
        QTest::newRow("west wall, summer") << 52.5 << 18.0 << 90.0 << 90.0;
        QTest::newRow("polar day, east") << 75.0 << 22.0 << 60.0 << -90.0;
    }
    void incidenceIntegralOverHours()
    {
        QFETCH(double, latitude);
        QFETCH(double, declination);
        QFETCH(double, tilt);
        QFETCH(double, azimuth);
        const Incidence incidence = incidenceOnPlane(latitude, declination, tilt, azimuth);
        const double ws = rad(sunsetHourAngleDeg(latitude, declination));
        double hours = 0.0;
        for (int h = 0; h < 24; ++h) {
            const double from = std::max(-ws, (h - 12) * pi / 12.0);
            const double to = std::min(ws, (h - 11) * pi / 12.0);
            if (to > from)
                hours += positiveIncidenceIntegral(incidence, from, to);
        }
        QVERIFY(std::abs(hours - positiveIncidenceIntegral(incidence, -ws, ws)) < 1e-12);
    }

    // The tilt search's shortcut over one hour agrees with the general integral in every hour
    // of the mean day, also where the sun crosses the plane within the hour.
    void hourIntegralShortcut_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<int>("month");
        QTest::addColumn<double>("tilt");
        QTest::addColumn<double>("azimuth");
        QTest::newRow("south roof, June") << 45.0 << 5 << 35.0 << 0.0;
        QTest::newRow("steep south wall, June") << 30.0 << 5 << 90.0 << 0.0;
        QTest::newRow("east wall, March") << 52.5 << 2 << 90.0 << -90.0;
        QTest::newRow("north-west roof, July") << 41.9 << 6 << 40.0 << 135.0;
        QTest::newRow("polar day, flat") << 75.0 << 5 << 0.0 << 0.0;
        QTest::newRow("Sydney, facing north, December") << -33.9 << 11 << 35.0 << 180.0;
    }
    void hourIntegralShortcut()
    {
        QFETCH(double, latitude);
        QFETCH(int, month);
        QFETCH(double, tilt);
        QFETCH(double, azimuth);
        const PhysicalSolar::SolarMonth m =
            PhysicalSolar::solarMonth(latitude, month, 50.0, 50.0, 15.0, 3.0);
        const Incidence incidence = incidenceOnPlane(latitude, m.declinationDeg, tilt, azimuth);
        QVERIFY(m.hourCount > 0);
        for (int h = 0; h < m.hourCount; ++h) {
            const PhysicalSolar::SolarHour &hour = m.hours[std::size_t(h)];
            QVERIFY2(std::abs(PhysicalSolar::hourIncidenceIntegral(incidence, hour) -
                              positiveIncidenceIntegral(incidence, hour.from, hour.to)) < 1e-13,
                     qPrintable(QString::number(h)));
        }
    }

    void rietveldClearness_data()
    {
        QTest::addColumn<double>("sunshine");
        QTest::addColumn<double>("yearSunshine");
        QTest::addColumn<double>("clearness");
        // a = 0.10 + 0.24 s, b = 0.38 + 0.08 / s, by hand.
        QTest::newRow("s 0.4, month 50 %") << 50.0 << 40.0 << 0.196 + 0.58 * 0.5;
        QTest::newRow("s 0.4, no sunshine") << 0.0 << 40.0 << 0.196;
        QTest::newRow("s 0.8, month 90 %") << 90.0 << 80.0 << 0.292 + 0.48 * 0.9;
        // s is read at 0.1 at least, and the index stays within 1.
        QTest::newRow("s below 0.1") << 10.0 << 5.0 << 0.124 + 1.18 * 0.1;
        QTest::newRow("clamped to 1") << 100.0 << 5.0 << 1.0;
    }
    void rietveldClearness()
    {
        QFETCH(double, sunshine);
        QFETCH(double, yearSunshine);
        QFETCH(double, clearness);
        const double kt = PhysicalSolar::clearnessIndex(sunshine, yearSunshine);
        QVERIFY2(std::abs(kt - clearness) < 1e-12, qPrintable(QString::number(kt, 'g', 12)));
    }

    void iqbalDiffuseFraction_data()
    {
        QTest::addColumn<double>("sunshine");
        QTest::addColumn<double>("fraction");
        QTest::newRow("overcast") << 0.0 << 0.791;
        QTest::newRow("40 %") << 40.0 << 0.537;
        QTest::newRow("always sunny") << 100.0 << 0.156;
    }
    void iqbalDiffuseFraction()
    {
        QFETCH(double, sunshine);
        QFETCH(double, fraction);
        QVERIFY(std::abs(PhysicalSolar::iqbalDiffuseFraction(sunshine) - fraction) < 1e-12);
    }

    void hourRatios_data()
    {
        QTest::addColumn<double>("hourAngle");
        QTest::addColumn<double>("sunset");
        QTest::addColumn<double>("global");
        QTest::addColumn<double>("diffuse");
        // At the equinox (sunset 90): a = 0.6598, b = 0.42255, sin ws - ws cos ws = 1.
        QTest::newRow("noon, equinox") << 0.0 << 90.0 << 0.14167928369 << pi / 24.0;
        QTest::newRow("45 deg, equinox") << 45.0 << 90.0 << 0.08872696122 << 0.09256006121;
        QTest::newRow("sunset") << 90.0 << 90.0 << 0.0 << 0.0;
        QTest::newRow("polar night") << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void hourRatios()
    {
        QFETCH(double, hourAngle);
        QFETCH(double, sunset);
        QFETCH(double, global);
        QFETCH(double, diffuse);
        QVERIFY(std::abs(PhysicalSolar::globalHourRatio(hourAngle, sunset) - global) < 1e-10);
        QVERIFY(std::abs(PhysicalSolar::diffuseHourRatio(hourAngle, sunset) - diffuse) < 1e-10);
        QCOMPARE(PhysicalSolar::globalHourRatio(-hourAngle, sunset),
                 PhysicalSolar::globalHourRatio(hourAngle, sunset));
    }

    // Kasten & Young's air mass and the Perez sky of one hour: D = 100 W/m2, beam 500 W/m2
    // normal, sun at 60 deg: clearness 3.2774 (sixth bin), brightness 0.14589.
    void perezSky()
    {
        using namespace PhysicalSolar;
        QVERIFY(std::abs(airMass(0.0) - 0.99971199) < 1e-8);
        QVERIFY(std::abs(airMass(60.0) - 1.99429285) < 1e-8);
        const PerezBrightening f = perezBrightening(100.0, 500.0, 60.0, 1367.0);
        QVERIFY2(std::abs(f.circumsolar - 0.52009080) < 1e-7,
                 qPrintable(QString::number(f.circumsolar, 'g', 10)));
        QVERIFY2(std::abs(f.horizon - 0.22657700) < 1e-7,
                 qPrintable(QString::number(f.horizon, 'g', 10)));
        // No diffuse light, no brightening.
        QCOMPARE(perezBrightening(0.0, 800.0, 30.0, 1367.0).circumsolar, 0.0);
    }

    // Martin & Ruiz with a_r = 0.16, Faiman with U0 = 26.9 and U1 = 6.2, Huld's module.
    void moduleResponse()
    {
        using namespace PhysicalSolar;
        QCOMPARE(beamAngularFactor(1.0), 1.0);
        QVERIFY(std::abs(beamAngularFactor(0.5) - 0.95791227) < 1e-8);
        QCOMPARE(beamAngularFactor(0.0), 0.0);
        const DiffuseAngularFactors flat = diffuseAngularFactors(0.0);
        QVERIFY(std::abs(flat.sky - 0.95146614) < 1e-8);
        QCOMPARE(flat.ground, 0.0);
        const DiffuseAngularFactors wall = diffuseAngularFactors(90.0);
        QVERIFY(std::abs(wall.sky - 0.95146614) < 1e-8);
        QVERIFY(std::abs(wall.ground - 0.95146614) < 1e-8);
        // 20 + 800 / (26.9 + 6.2 x 2).
        QVERIFY(std::abs(moduleTemperatureC(20.0, 800.0, 2.0) - 40.35623410) < 1e-8);
        // Standard conditions give the rated power; 10 K warmer loses 10 x k3 (and gains k6).
        QVERIFY(std::abs(modulePowerKWPerKWp(1000.0, 25.0) - 1.0) < 1e-15);
        QVERIFY(std::abs(modulePowerKWPerKWp(1000.0, 35.0) - 0.95348) < 1e-12);
        QVERIFY(std::abs(modulePowerKWPerKWp(200.0, 25.0) - 0.18458516) < 1e-8);
        QVERIFY(std::abs(modulePowerKWPerKWp(200.0, 10.0) - 0.19831453) < 1e-8);
        QCOMPARE(modulePowerKWPerKWp(0.0, 25.0), 0.0);
    }

    // The mean day's hours carry the day's global and diffuse irradiation.
    void hoursOfTheMeanDay_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<int>("month");
        QTest::newRow("45 N, June") << 45.0 << 5;
        QTest::newRow("45 N, December") << 45.0 << 11;
        QTest::newRow("70 N, June (polar day)") << 70.0 << 5;
        QTest::newRow("equator, March") << 0.0 << 2;
    }
    void hoursOfTheMeanDay()
    {
        QFETCH(double, latitude);
        QFETCH(int, month);
        using namespace PhysicalSolar;
        const SolarMonth m = solarMonth(latitude, month, 45.0, 40.0, 15.0, 3.0);
        const int day = meanDaysOfMonths[std::size_t(month)];
        QVERIFY(std::abs(m.globalKWhM2 - clearnessIndex(45.0, 40.0) *
                                             extraterrestrialDailyKWhM2(latitude, day)) < 1e-12);
        double global = 0.0;
        double diffuse = 0.0;
        double sunUp = 0.0;
        for (int h = 0; h < m.hourCount; ++h) {
            const SolarHour &hour = m.hours[std::size_t(h)];
            QVERIFY(hour.beamKWhM2 >= 0.0);
            QVERIFY(std::abs(hour.globalKWhM2 - hour.diffuseKWhM2 - hour.beamKWhM2) < 1e-15);
            global += hour.globalKWhM2;
            diffuse += hour.diffuseKWhM2;
            sunUp += hour.sunUpHours;
        }
        QVERIFY(std::abs(global - m.globalKWhM2) < 1e-12);
        QVERIFY(std::abs(diffuse - m.globalKWhM2 * m.diffuseFraction) < 1e-12);
        QVERIFY(std::abs(sunUp - 2.0 * m.sunsetHourAngleDeg / 15.0) < 1e-9);
        QCOMPARE(solarMonth(80.0, 11, 50.0, 40.0, -20.0, 3.0).hourCount, 0);
    }

    // A flat plane gets the global irradiation (less a little circumsolar light in the hours of
    // sunrise and sunset, where Perez limits the sun's height to 5 degrees); east and west mirror
    // each other; the polar night gives nothing.
    void planeOfArray()
    {
        using namespace PhysicalSolar;
        const SolarMonth june = solarMonth(45.0, 5, 60.0, 50.0, 20.0, 3.0);
        const double flat = planeOfArrayKWhM2(june, 45.0, 0.0, 0.0);
        QVERIFY2(flat <= june.globalKWhM2 && flat > 0.99 * june.globalKWhM2,
                 qPrintable(QString::number(flat / june.globalKWhM2)));
        QVERIFY(std::abs(planeOfArrayKWhM2(june, 45.0, 60.0, -70.0) -
                         planeOfArrayKWhM2(june, 45.0, 60.0, 70.0)) < 1e-12);
        // A south plane at the latitude catches more in winter than a flat one, less than twice.
        const SolarMonth december = solarMonth(45.0, 11, 30.0, 50.0, 3.0, 3.0);
        const double ratio = planeOfArrayKWhM2(december, 45.0, 45.0, 0.0) /
                             planeOfArrayKWhM2(december, 45.0, 0.0, 0.0);
        QVERIFY2(ratio > 1.3 && ratio < 2.0, qPrintable(QString::number(ratio)));
        QCOMPARE(planeOfArrayKWhM2(solarMonth(80.0, 11, 50.0, 40.0, -20.0, 3.0), 80.0, 45.0, 0.0),
                 0.0);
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

    // The sweep over the tilts that the optimal tilt is chosen from gives, for every whole
    // tilt from flat to vertical, the very year of that single plane: same bits, in both
    // hemispheres, inside the polar circles and for planes facing east, west or the pole.
    void tiltSweepIsEachPlaneBitForBit_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("azimuth");
        QTest::newRow("Roma, south") << 41.885662 << 0.0;
        QTest::newRow("Palermo, south-west") << 38.1157 << 35.0;
        QTest::newRow("Sydney, north") << -33.9 << 180.0;
        QTest::newRow("Sydney, south") << -33.9 << 0.0;
        QTest::newRow("Cape Town, north-east") << -33.92 << -135.0;
        QTest::newRow("Tromso, polar night and day") << 69.6 << 0.0;
        QTest::newRow("Longyearbyen") << 78.22 << 0.0;
        QTest::newRow("McMurdo") << -77.85 << 180.0;
        QTest::newRow("equator") << 0.0 << 0.0;
        QTest::newRow("tropic, east") << 23.4 << -90.0;
        QTest::newRow("Milano, west") << 45.46 << 90.0;
        QTest::newRow("facing the pole") << 45.0 << 180.0;
        QTest::newRow("facing the pole, west side") << 45.0 << -180.0;
    }
    void tiltSweepIsEachPlaneBitForBit()
    {
        QFETCH(double, latitude);
        QFETCH(double, azimuth);
        ClimateStation station;
        for (std::size_t m = 0; m < 12; ++m) {
            station.sunshinePercent[m] = float(25.0 + 5.0 * double(m % 7));
            station.temperatureC[m] = float(-8.0 + 2.5 * double(m));
            station.windMs[m] = float(1.0 + 0.5 * double(m % 5));
        }
        const PhysicalSolar::SolarYear year = PhysicalSolar::solarYear(station, latitude);
        const PhysicalSolar::TiltYields sweep = PhysicalSolar::yearYieldsKWhPerKWp(year, azimuth);
        int best = 0;
        for (int tilt = 0; tilt <= 90; ++tilt) {
            const double plane =
                yearTotal(PhysicalSolar::monthlyEnergyKWh(year, 1.0, tilt, azimuth));
            QVERIFY2(std::bit_cast<std::uint64_t>(sweep[std::size_t(tilt)]) ==
                         std::bit_cast<std::uint64_t>(plane),
                     qPrintable(u"tilt %1: %2 against %3"_qs.arg(tilt)
                                    .arg(sweep[std::size_t(tilt)], 0, 'g', 17)
                                    .arg(plane, 0, 'g', 17)));
            if (plane > yearTotal(PhysicalSolar::monthlyEnergyKWh(year, 1.0, best, azimuth)))
                best = tilt;
        }
        QCOMPARE(PhysicalSolar::optimalTiltDeg(year, azimuth), best);
    }

    // The energy scales with the size; per kWh/m2 on the plane a mild month converts 70-90 %
    // (angle, module and the 14 % system loss), and heat costs yield at equal light.
    void monthlyEnergy()
    {
        const ClimateStation station = steadyStation(40.0f, 10.0f);
        const MonthlyValues one = PhysicalSolar::monthlyEnergyKWh(station, 45.0, 1.0, 30.0, 0.0);
        const MonthlyValues more = PhysicalSolar::monthlyEnergyKWh(station, 45.0, 2.5, 30.0, 0.0);
        QVERIFY(std::abs(more[2] - 2.5 * one[2]) < 1e-9);
        const PhysicalSolar::SolarMonth march =
            PhysicalSolar::solarMonth(45.0, 2, 40.0, 40.0, 10.0, 3.0);
        const double ratio =
            one[2] / (31.0 * PhysicalSolar::planeOfArrayKWhM2(march, 45.0, 30.0, 0.0));
        QVERIFY2(ratio > 0.70 && ratio < 0.90, qPrintable(QString::number(ratio)));
        const MonthlyValues hot =
            PhysicalSolar::monthlyEnergyKWh(steadyStation(40.0f, 35.0f), 45.0, 1.0, 30.0, 0.0);
        QVERIFY(hot[2] < 0.95 * one[2]);
    }
};

QTEST_GUILESS_MAIN(TestPhysicalSolar)
#include "tst_physicalsolar.moc"
