// The wind half of the physical estimate, step by step on hand-computed cases.
#include "engine/PhysicalWind.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace PhysicalWind;

Q_DECLARE_METATYPE(PhysicalWind::SiteType)
Q_DECLARE_METATYPE(PowerCurve)

namespace {

// Power equal to the wind speed up to 60 m/s: its Rayleigh mean is the mean speed itself.
const PowerCurve proportional{{0.0, 60.0}, {0.0, 60.0}};

// A small turbine's shape: cut-in, a knee, a rated plateau and a cut-out ramp.
const PowerCurve smallTurbine{{2.5, 3.0, 5.0, 8.0, 11.0, 14.0, 20.0, 20.5},
                              {0.0, 0.05, 0.35, 1.2, 2.0, 2.1, 1.8, 0.0}};

ClimateStation steadyStation(float windMs, float temperatureC)
{
    ClimateStation station;
    station.id = u"000000-00000"_qs;
    station.windMs.fill(windMs);
    station.temperatureC.fill(temperatureC);
    return station;
}

double relativeGap(double a, double b)
{
    return std::abs(a - b) / std::abs(b);
}

} // namespace

class TestPhysicalWind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void curveReadsLinearlyWithinItsPoints_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("power");
        const PowerCurve curve{{3.0, 5.0, 7.0, 9.0}, {0.0, 1.0, 2.0, -0.2}};
        QTest::newRow("below the first point") << 2.9 << 0.0;
        QTest::newRow("first point") << 3.0 << 0.0;
        QTest::newRow("between") << 4.0 << 0.5;
        QTest::newRow("on a point") << 7.0 << 2.0;
        QTest::newRow("towards a negative point") << 8.0 << 0.9;
        QTest::newRow("negative point reads 0") << 9.0 << 0.0;
        QTest::newRow("above the last point") << 9.5 << 0.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    }
    void curveReadsLinearlyWithinItsPoints()
    {
        QFETCH(double, speed);
        QFETCH(double, power);
        const PowerCurve curve{{3.0, 5.0, 7.0, 9.0}, {0.0, 1.0, 2.0, -0.2}};
        QCOMPARE(curve.powerAt(speed) + 1.0, power + 1.0);
    }

    void sitesByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SiteType>("site");
        QTest::addColumn<double>("roughness");
        QTest::newRow("open") << u"open"_qs << SiteType::Open << 0.03;
        QTest::newRow("rural") << u"rural"_qs << SiteType::Rural << 0.1;
        QTest::newRow("suburban") << u"suburban"_qs << SiteType::Suburban << 0.4;
        QTest::newRow("urban") << u"urban"_qs << SiteType::Urban << 1.0;
    }
    void sitesByName()
    {
        QFETCH(QString, name);
        QFETCH(SiteType, site);
        QFETCH(double, roughness);
        QCOMPARE(siteFromName(name), std::optional(site));
        QCOMPARE(siteName(site), name);
        QCOMPARE(roughnessLengthM(site), roughness);
    }

    void unknownSiteNames()
    {
        for (const QString &name : {u"Rural"_qs, u" rural"_qs, u"city"_qs, QString()})
            QVERIFY2(!siteFromName(name), qPrintable(name));
        QCOMPARE(defaultSite, SiteType::Rural);
    }

    void logLawCarriesTheWindToTheHub_data()
    {
        QTest::addColumn<double>("v10");
        QTest::addColumn<double>("hub");
        QTest::addColumn<double>("roughness");
        QTest::addColumn<double>("expected");
        // v10 ln(h / z0) / ln(10 / z0), worked by hand.
        QTest::newRow("15 m rural") << 5.0 << 15.0 << 0.1 << 5.440228147639202;
        QTest::newRow("60 m urban") << 4.0 << 60.0 << 1.0 << 7.112605001534574;
        QTest::newRow("5 m open, below the anemometer") << 3.0 << 5.0 << 0.03 << 2.6420398765967668;
        QTest::newRow("at the anemometer height") << 6.0 << 10.0 << 0.4 << 6.0;
    }
    void logLawCarriesTheWindToTheHub()
    {
        QFETCH(double, v10);
        QFETCH(double, hub);
        QFETCH(double, roughness);
        QFETCH(double, expected);
        QVERIFY(relativeGap(hubWindSpeed(v10, hub, roughness), expected) < 1e-12);
    }

    void airDensityFromAltitudeAndTemperature_data()
    {
        QTest::addColumn<double>("altitude");
        QTest::addColumn<double>("temperature");
        QTest::addColumn<double>("pressure");
        QTest::addColumn<double>("density");
        QTest::newRow("sea level, 15 degC") << 0.0 << 15.0 << 101325.0 << 1.2250122659906946;
        QTest::newRow("1000 m, -5 degC")
            << 1000.0 << -5.0 << 89874.56042735427 << 1.1676197349857809;
    }
    void airDensityFromAltitudeAndTemperature()
    {
        QFETCH(double, altitude);
        QFETCH(double, temperature);
        QFETCH(double, pressure);
        QFETCH(double, density);
        QVERIFY(relativeGap(airPressurePa(altitude), pressure) < 1e-12);
        QVERIFY(relativeGap(airDensity(altitude, temperature), density) < 1e-12);
    }

    void rayleighMeanOfHandCurves_data()
    {
        QTest::addColumn<PowerCurve>("curve");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("expected");
        // The mean of the distribution itself.
        QTest::newRow("proportional, 5 m/s") << proportional << 5.0 << 5.0;
        QTest::newRow("proportional, 2.2 m/s") << proportional << 2.2 << 2.2;
        // 1 kW between 4 and 8 m/s: exp(-(4/c)^2) - exp(-(8/c)^2), c = 5 / Gamma(1.5).
        QTest::newRow("1 kW from 4 to 8 m/s")
            << PowerCurve{{4.0, 8.0}, {1.0, 1.0}} << 5.0 << 0.4710168413645079;
        QTest::newRow("no wind") << proportional << 0.0 << 0.0;
        QTest::newRow("a single point") << PowerCurve{{5.0}, {1.0}} << 5.0 << 0.0;
    }
    void rayleighMeanOfHandCurves()
    {
        QFETCH(PowerCurve, curve);
        QFETCH(double, mean);
        QFETCH(double, expected);
        QVERIFY2(std::abs(rayleighMeanPowerKW(curve, mean) - expected) < 1e-7,
                 qPrintable(QString::number(rayleighMeanPowerKW(curve, mean), 'g', 17)));
    }

    // The year barely moves when the integration step is cut to an eighth.
    void finerStepLeavesTheYear_data()
    {
        QTest::addColumn<float>("wind");
        QTest::newRow("calm") << 1.5f;
        QTest::newRow("moderate") << 4.0f;
        QTest::newRow("windy") << 8.0f;
    }
    void finerStepLeavesTheYear()
    {
        QFETCH(float, wind);
        const ClimateStation station = steadyStation(wind, 10.0f);
        const Turbine turbine{u"fixture"_qs, 2.0, 3.0, smallTurbine};
        const auto year = [&](double step) {
            return yearTotal(
                monthlyEnergyKWh(station, 0.0, turbine, 1, 15.0, SiteType::Rural, step));
        };
        const double coarse = year(integrationStepMs);
        QVERIFY(coarse > 0.0);
        QVERIFY(relativeGap(coarse, year(integrationStepMs / 8.0)) < 0.005);
    }

    // Hours of the month, density, loss factor and quantity, each visible in the product.
    void monthlyEnergyByHand()
    {
        const ClimateStation station = steadyStation(5.0f, 15.0f);
        const Turbine turbine{u"fixture"_qs, 60.0, 5.0, proportional};
        const MonthlyValues energy =
            monthlyEnergyKWh(station, 0.0, turbine, 3, anemometerHeightM, SiteType::Urban);
        // 744 h x 5 kW x (1.2250123 / 1.225) x 0.85 x 3.
        QVERIFY(relativeGap(energy[0], 9486.094983826715) < 1e-9);
        QVERIFY(relativeGap(energy[1], 8568.085791843487) < 1e-9);
        // Thinner air at 1000 m and -5 degC.
        const MonthlyValues high =
            monthlyEnergyKWh(steadyStation(5.0f, -5.0f), 1000.0, turbine, 3, 10.0, SiteType::Urban);
        QVERIFY(relativeGap(high[0] / energy[0], 1.1676197349857809 / 1.2250122659906946) < 1e-9);
    }

    // The density the chart draws is the one the energy integral weighs the curve with: it
    // holds the whole probability, has the mean speed as its mean, and integrating the curve
    // against it gives the integral's mean power.
    void densityIsTheIntegralsDistribution_data()
    {
        QTest::addColumn<double>("mean");
        QTest::newRow("calm") << 1.5;
        QTest::newRow("moderate") << 4.0;
        QTest::newRow("windy") << 8.0;
    }
    void densityIsTheIntegralsDistribution()
    {
        QFETCH(double, mean);
        double probability = 0.0;
        double firstMoment = 0.0;
        double power = 0.0;
        const double step = 0.001;
        for (double u = step / 2.0; u < 80.0; u += step) {
            const double density = rayleighDensity(u, mean);
            probability += density * step;
            firstMoment += u * density * step;
            power += smallTurbine.powerAt(u) * density * step;
        }
        QVERIFY(std::abs(probability - 1.0) < 1e-6);
        QVERIFY(relativeGap(firstMoment, mean) < 1e-6);
        QVERIFY(relativeGap(power, rayleighMeanPowerKW(smallTurbine, mean)) < 1e-3);
        QCOMPARE(rayleighDensity(0.0, mean), 0.0);
        QCOMPARE(rayleighDensity(-1.0, mean), 0.0);
        QCOMPARE(rayleighDensity(3.0, 0.0), 0.0);
        // Past e^-50 of the distribution the integral stops, and so does the density.
        QCOMPARE(rayleighDensity(mean / 0.886226925452758 * 7.1, mean), 0.0);
    }

    // The months weigh by their hours: a windy February counts 28 days of 365.
    void yearMixesTheMonthsByTheirHours()
    {
        ClimateStation station = steadyStation(4.0f, 10.0f);
        station.windMs[1] = 8.0f;
        const MonthlyValues hub = monthlyHubWindMs(station, 15.0, SiteType::Rural);
        const double still = hubWindSpeed(4.0, 15.0, 0.1);
        const double windy = hubWindSpeed(8.0, 15.0, 0.1);
        QVERIFY(relativeGap(hub[0], still) < 1e-6);
        QVERIFY(relativeGap(hub[1], windy) < 1e-6);
        QVERIFY(relativeGap(yearMeanWindMs(hub), (337.0 * still + 28.0 * windy) / 365.0) < 1e-6);
        for (const double u : {1.0, 5.0, 12.0}) {
            const double expected =
                (337.0 * rayleighDensity(u, hub[0]) + 28.0 * rayleighDensity(u, hub[1])) / 365.0;
            QVERIFY(relativeGap(yearWindDensity(hub, u), expected) < 1e-12);
        }
    }

    void presetsTakeTheClosestRatingThenTheLargerRotor_data()
    {
        QTest::addColumn<double>("rating");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exact rating") << 1.0 << u"one"_qs;
        QTest::newRow("closest") << 2.0 << u"two point one"_qs;
        QTest::newRow("tie to the larger rotor") << 3.0 << u"three, large"_qs;
        QTest::newRow("above every rating") << 9.0 << u"three, large"_qs;
    }
    void presetsTakeTheClosestRatingThenTheLargerRotor()
    {
        QFETCH(double, rating);
        QFETCH(QString, expected);
        const std::vector<Turbine> turbines{
            {u"one"_qs, 1.0, 2.5, {}},           {u"one point seven"_qs, 1.7, 4.0, {}},
            {u"two point one"_qs, 2.1, 6.0, {}}, {u"three, small"_qs, 3.0, 3.6, {}},
            {u"three, large"_qs, 3.0, 4.26, {}}, {u"three, medium"_qs, 3.0, 4.0, {}},
        };
        const Turbine *preset = presetTurbine(turbines, rating);
        QVERIFY(preset);
        QCOMPARE(preset->name, expected);
        QCOMPARE(findTurbine(turbines, expected), preset);
        QVERIFY(!findTurbine(turbines, u"Three, large"_qs));
        QVERIFY(!presetTurbine({}, rating));
    }
};

QTEST_GUILESS_MAIN(TestPhysicalWind)
#include "tst_physicalwind.moc"
