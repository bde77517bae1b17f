// The wind half of the physical estimate, step by step on hand-computed cases.
#include "engine/PhysicalWind.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace PhysicalWind;

Q_DECLARE_METATYPE(PhysicalWind::SiteType)
Q_DECLARE_METATYPE(PowerCurve)

namespace {

// Power equal to the wind speed up to 60 m/s: its mean under any Weibull distribution is the
// mean speed itself.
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

    // Over open ground the site is the station's own terrain: the drag law hands the same
    // friction velocity back and the wind follows the log law of the 10 m value, at any
    // latitude.
    void openGroundIsTheLogLaw_data()
    {
        QTest::addColumn<double>("v10");
        QTest::addColumn<double>("hub");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("expected");
        // v10 ln(h / 0.03) / ln(10 / 0.03), worked by hand.
        QTest::newRow("15 m") << 5.0 << 15.0 << 45.0 << 5.34898874824068;
        QTest::newRow("60 m, southern") << 4.0 << 60.0 << -33.9 << 5.233751327667833;
        QTest::newRow("5 m, below the anemometer") << 3.0 << 5.0 << 0.0 << 2.6420398765967668;
        QTest::newRow("at the anemometer") << 6.0 << 10.0 << 70.0 << 6.0;
        QTest::newRow("no wind") << 0.0 << 15.0 << 45.0 << 0.0;
    }
    void openGroundIsTheLogLaw()
    {
        QFETCH(double, v10);
        QFETCH(double, hub);
        QFETCH(double, latitude);
        QFETCH(double, expected);
        const double v = hubWindSpeed(v10, hub, stationRoughnessM, latitude);
        QVERIFY2(expected == 0.0 ? v == 0.0 : relativeGap(v, expected) < 1e-12,
                 qPrintable(QString::number(v, 'g', 17)));
    }

    // Months worked by hand (kappa 0.4, A 1.8, B 4.5): u*_ref = 0.4 v10 / ln(10 / 0.03),
    // G = (u*_ref / 0.4) sqrt((ln(u*_ref / (f 0.03)) - 1.8)^2 + 4.5^2), the site's u* from the
    // same G over its z0, v = (u* / 0.4) ln(h / z0).
    void dragLawCarriesTheWindToTheSite_data()
    {
        QTest::addColumn<double>("v10");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("roughness");
        QTest::addColumn<double>("hub");
        QTest::addColumn<double>("geostrophic");
        QTest::addColumn<double>("siteFriction");
        QTest::addColumn<double>("expected");
        // f = 1.0312587e-4; u*_ref = 0.34428486; G = 9.2972495; u*_site = 0.37924486.
        QTest::newRow("rural, 5 m/s at 45 N, 15 m")
            << 5.0 << 45.0 << 0.1 << 15.0 << 9.2972495025 << 0.379244859044 << 4.750644189571894;
        // f = 1.1492506e-4; u*_ref = 0.27542789; G = 7.2309314; u*_site = 0.37406584.
        QTest::newRow("urban, 4 m/s at 52 N, 30 m")
            << 4.0 << 52.0 << 1.0 << 30.0 << 7.2309313534 << 0.374065836393 << 3.180679358273022;
        // Near the equator f stays at its value for 10 degrees: 2.5325197e-5.
        QTest::newRow("suburban, 6 m/s at 3 N, 20 m")
            << 6.0 << 3.0 << 0.4 << 20.0 << 12.6647422543 << 0.502888879257 << 4.918282162071696;
    }
    void dragLawCarriesTheWindToTheSite()
    {
        QFETCH(double, v10);
        QFETCH(double, latitude);
        QFETCH(double, roughness);
        QFETCH(double, hub);
        QFETCH(double, geostrophic);
        QFETCH(double, siteFriction);
        QFETCH(double, expected);
        const double f = coriolisParameter(latitude);
        const double referenceFriction = vonKarman * v10 / std::log(10.0 / stationRoughnessM);
        QVERIFY(relativeGap(geostrophicWindMs(referenceFriction, stationRoughnessM, f),
                            geostrophic) < 1e-10);
        QVERIFY(relativeGap(frictionVelocityMs(geostrophic, roughness, f), siteFriction) < 1e-9);
        const double v = hubWindSpeed(v10, hub, roughness, latitude);
        QVERIFY2(relativeGap(v, expected) < 1e-9, qPrintable(QString::number(v, 'g', 17)));
        QCOMPARE(coriolisParameter(-latitude), f);
    }

    // The friction velocity inverts the law to 1e-9 over the winds and surfaces that occur.
    void frictionVelocityInvertsTheLaw_data()
    {
        QTest::addColumn<double>("friction");
        QTest::addColumn<double>("roughness");
        QTest::addColumn<double>("latitude");
        QTest::newRow("calm over open ground") << 0.02 << 0.03 << 45.0;
        QTest::newRow("storm over a city") << 2.5 << 1.0 << 60.0;
        QTest::newRow("moderate over farmland, tropics") << 0.4 << 0.1 << 10.0;
        QTest::newRow("very smooth") << 0.3 << 0.0002 << 80.0;
    }
    void frictionVelocityInvertsTheLaw()
    {
        QFETCH(double, friction);
        QFETCH(double, roughness);
        QFETCH(double, latitude);
        const double f = coriolisParameter(latitude);
        const double g = geostrophicWindMs(friction, roughness, f);
        QVERIFY(relativeGap(frictionVelocityMs(g, roughness, f), friction) < 1e-9);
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

    void weibullMeanOfHandCurves_data()
    {
        QTest::addColumn<PowerCurve>("curve");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("k");
        QTest::addColumn<double>("expected");
        // The mean of the distribution itself, whatever its shape.
        QTest::newRow("proportional, 5 m/s, Rayleigh") << proportional << 5.0 << 2.0 << 5.0;
        QTest::newRow("proportional, 2.2 m/s, k 1.2") << proportional << 2.2 << 1.2 << 2.2;
        QTest::newRow("proportional, 7 m/s, k 3") << proportional << 7.0 << 3.0 << 7.0;
        // 1 kW between 4 and 8 m/s: exp(-(4/c)^k) - exp(-(8/c)^k), c = 5 / Gamma(1 + 1/k).
        const PowerCurve flat{{4.0, 8.0}, {1.0, 1.0}};
        QTest::newRow("1 kW from 4 to 8 m/s, Rayleigh")
            << flat << 5.0 << 2.0 << 0.47101684136450794;
        QTest::newRow("1 kW from 4 to 8 m/s, k 1.5") << flat << 5.0 << 1.5 << 0.3650844420089406;
        QTest::newRow("1 kW from 4 to 8 m/s, k 3") << flat << 5.0 << 3.0 << 0.6403727131893295;
        QTest::newRow("no wind") << proportional << 0.0 << 2.0 << 0.0;
        QTest::newRow("a single point") << PowerCurve{{5.0}, {1.0}} << 5.0 << 2.0 << 0.0;
    }
    void weibullMeanOfHandCurves()
    {
        QFETCH(PowerCurve, curve);
        QFETCH(double, mean);
        QFETCH(double, k);
        QFETCH(double, expected);
        const double power = weibullMeanPowerKW(curve, mean, k);
        // Within 2e-5: the gustiest shape's density rises as u^0.2 from no wind, which the
        // two-point rule follows least well; real curves give nothing there.
        QVERIFY2(std::abs(power - expected) <= 2e-5 * std::max(1.0, expected),
                 qPrintable(QString::number(power, 'g', 17)));
    }

    // The range of a steady 5 m/s at sea-level density through 1 kW from 4 to 8 m/s: the year
    // is 8760 h x 0.85 x exp(-(4/c)^k') - exp(-(8/c)^k'), at 4.5 m/s for the low end and
    // 5.5 m/s for the high one, worked by hand for each k'.
    void rangeSpansTheWindAndTheShape_data()
    {
        QTest::addColumn<double>("k");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // k' = 1.6, 2.0, 2.4: lowest at 1.6, highest at 2.4.
        QTest::newRow("Rayleigh") << 2.0 << 0.37738887987862507 << 0.5468618809769171;
        // k' = 2.6 and 3.0, the shape clamped at 3.0.
        QTest::newRow("the steadiest shape") << 3.0 << 0.5445611156713318 << 0.648627638668633;
        // k' = 1.2 and 1.6.
        QTest::newRow("the gustiest shape") << 1.2 << 0.2896074396584769 << 0.3871322204921838;
    }
    void rangeSpansTheWindAndTheShape()
    {
        QFETCH(double, k);
        QFETCH(double, low);
        QFETCH(double, high);
        MonthlyWind wind;
        wind.hubWindMs.fill(5.0);
        wind.airDensity.fill(standardAirDensity);
        const CurveQuadrature flat(PowerCurve{{4.0, 8.0}, {1.0, 1.0}});
        const EnergyRange range = yearRangeKWh(wind, flat, k, 1);
        QVERIFY2(relativeGap(range[0], 8760.0 * lossFactor * low) < 1e-5,
                 qPrintable(QString::number(range[0], 'g', 17)));
        QVERIFY2(relativeGap(range[1], 8760.0 * lossFactor * high) < 1e-5,
                 qPrintable(QString::number(range[1], 'g', 17)));
        // A curve proportional to the wind: the range is the wind's own 10 % either way.
        const double year = yearTotal(monthlyEnergyKWh(wind, CurveQuadrature(proportional), k, 2));
        const EnergyRange linear = yearRangeKWh(wind, CurveQuadrature(proportional), k, 2);
        QVERIFY(relativeGap(linear[0], 0.9 * year) < 1e-4);
        QVERIFY(relativeGap(linear[1], 1.1 * year) < 1e-4);
    }

    // The rating standards' figures: the curve at 11 m/s, and 8760 h at a Rayleigh mean of
    // 5 m/s with no losses (1 kW from 4 to 8 m/s: 8760 x 0.47101684).
    void referenceFigures()
    {
        QCOMPARE(referencePowerKW(smallTurbine), 2.0);
        const PowerCurve flat{{4.0, 8.0}, {1.0, 1.0}};
        QVERIFY(relativeGap(referenceAnnualKWh(flat), 4126.10753035309) < 1e-5);
        QCOMPARE(referencePowerKW(flat), 0.0);
    }

    // Cp = P / (rho A u^3 / 2) at 1.225 kg/m3, A = pi for a 2 m rotor: 1 kW at 10 m/s is
    // 1000 / 1924.2 = 0.5197 (a rise from 7 m/s would peak at 10.5, past its end); a segment
    // rising from (4, 0) to (8, 1 kW) peaks inside it, at 1.5 x 4 = 6 m/s:
    // 500 / (0.5 x 1.225 x pi x 216) = 1.2030.
    void powerCoefficientPeaks_data()
    {
        QTest::addColumn<PowerCurve>("curve");
        QTest::addColumn<double>("coefficient");
        QTest::addColumn<double>("speed");
        QTest::newRow("at a point")
            << PowerCurve{{7.0, 10.0, 12.0}, {0.0, 1.0, 1.0}} << 0.51969 << 10.0;
        QTest::newRow("inside a segment") << PowerCurve{{4.0, 8.0}, {0.0, 1.0}} << 1.20299 << 6.0;
        QTest::newRow("no output") << PowerCurve{{3.0, 10.0}, {0.0, 0.0}} << 0.0 << 0.0;
    }
    void powerCoefficientPeaks()
    {
        QFETCH(PowerCurve, curve);
        QFETCH(double, coefficient);
        QFETCH(double, speed);
        const PowerCoefficientPeak peak = peakPowerCoefficient({u"fixture"_qs, 1.0, 2.0, curve});
        QVERIFY2(std::abs(peak.coefficient - coefficient) < 1e-4,
                 qPrintable(QString::number(peak.coefficient, 'g', 10)));
        QVERIFY(std::abs(peak.speedMs - speed) < 1e-9);
    }

    // The year barely moves when the integration step is cut to an eighth.
    void finerStepLeavesTheYear_data()
    {
        QTest::addColumn<float>("wind");
        QTest::addColumn<double>("k");
        QTest::newRow("calm") << 1.5f << 2.0;
        QTest::newRow("moderate") << 4.0f << 2.0;
        QTest::newRow("windy") << 8.0f << 2.0;
        QTest::newRow("calm, gusty") << 1.5f << 1.2;
        QTest::newRow("windy, steady") << 8.0f << 3.0;
    }
    void finerStepLeavesTheYear()
    {
        QFETCH(float, wind);
        QFETCH(double, k);
        const ClimateStation station = steadyStation(wind, 10.0f);
        const Turbine turbine{u"fixture"_qs, 2.0, 3.0, smallTurbine};
        const auto year = [&](double step) {
            return yearTotal(
                monthlyEnergyKWh(station, 0.0, 45.0, turbine, 1, 15.0, SiteType::Rural, k, step));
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
            monthlyEnergyKWh(station, 0.0, 45.0, turbine, 3, anemometerHeightM, SiteType::Open);
        // 744 h x 5 kW x (1.2250123 / 1.225) x 0.85 x 3.
        QVERIFY(relativeGap(energy[0], 9486.094983826715) < 1e-9);
        QVERIFY(relativeGap(energy[1], 8568.085791843487) < 1e-9);
        // Thinner air at 1000 m and -5 degC.
        const MonthlyValues high = monthlyEnergyKWh(steadyStation(5.0f, -5.0f), 1000.0, 45.0,
                                                    turbine, 3, 10.0, SiteType::Open);
        QVERIFY(relativeGap(high[0] / energy[0], 1.1676197349857809 / 1.2250122659906946) < 1e-9);
    }

    // The density the chart draws is the one the energy integral weighs the curve with: it
    // holds the whole probability, has the mean speed as its mean, and integrating the curve
    // against it gives the integral's mean power.
    void densityIsTheIntegralsDistribution_data()
    {
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("k");
        QTest::newRow("calm") << 1.5 << 2.0;
        QTest::newRow("moderate") << 4.0 << 2.0;
        QTest::newRow("windy") << 8.0 << 2.0;
        QTest::newRow("moderate, gusty") << 4.0 << 1.2;
        QTest::newRow("windy, steady") << 8.0 << 3.0;
    }
    void densityIsTheIntegralsDistribution()
    {
        QFETCH(double, mean);
        QFETCH(double, k);
        double probability = 0.0;
        double firstMoment = 0.0;
        double power = 0.0;
        const double step = 0.001;
        for (double u = step / 2.0; u < 120.0; u += step) {
            const double density = weibullDensity(u, mean, k);
            probability += density * step;
            firstMoment += u * density * step;
            power += smallTurbine.powerAt(u) * density * step;
        }
        QVERIFY(std::abs(probability - 1.0) < 1e-4);
        QVERIFY(relativeGap(firstMoment, mean) < 1e-4);
        QVERIFY(relativeGap(power, weibullMeanPowerKW(smallTurbine, mean, k)) < 1e-3);
        QCOMPARE(weibullDensity(0.0, mean, k), 0.0);
        QCOMPARE(weibullDensity(-1.0, mean, k), 0.0);
        QCOMPARE(weibullDensity(3.0, 0.0, k), 0.0);
        // Past e^-50 of the distribution the integral stops, and so does the density.
        const double scale = mean / std::tgamma(1.0 + 1.0 / k);
        QCOMPARE(weibullDensity(scale * std::pow(50.5, 1.0 / k), mean, k), 0.0);
    }

    // A rougher site never gets more energy, at any hub height: the drag law takes wind away
    // from the surface layer of rough ground, as the field trials found.
    void roughnessNeverRaisesTheCapacityFactor_data()
    {
        QTest::addColumn<double>("hub");
        QTest::addColumn<float>("wind");
        QTest::addColumn<double>("latitude");
        for (const double hub : {3.0, 5.0, 8.0, 10.0, 12.0, 15.0, 20.0, 30.0, 45.0, 60.0}) {
            QTest::addRow("%g m, 3 m/s, 38 N", hub) << hub << 3.0f << 38.0;
            QTest::addRow("%g m, 7 m/s, 57 N", hub) << hub << 7.0f << 57.0;
        }
    }
    void roughnessNeverRaisesTheCapacityFactor()
    {
        QFETCH(double, hub);
        QFETCH(float, wind);
        QFETCH(double, latitude);
        const ClimateStation station = steadyStation(wind, 10.0f);
        const Turbine turbine{u"fixture"_qs, 2.0, 3.0, smallTurbine};
        double smoother = std::numeric_limits<double>::infinity();
        double smootherWind = smoother;
        for (const SiteType site :
             {SiteType::Open, SiteType::Rural, SiteType::Suburban, SiteType::Urban}) {
            const double year =
                yearTotal(monthlyEnergyKWh(station, 0.0, latitude, turbine, 1, hub, site));
            const double v = hubWindSpeed(wind, hub, roughnessLengthM(site), latitude);
            QVERIFY2(year <= smoother, qPrintable(siteName(site)));
            QVERIFY2(v < smootherWind, qPrintable(siteName(site)));
            smoother = year;
            smootherWind = v;
        }
    }

    // The months weigh by their hours: a windy February counts 28 days of 365.
    void yearMixesTheMonthsByTheirHours()
    {
        ClimateStation station = steadyStation(4.0f, 10.0f);
        station.windMs[1] = 8.0f;
        const MonthlyValues hub = monthlyHubWindMs(station, 15.0, SiteType::Rural, 45.0);
        const double still = hubWindSpeed(4.0, 15.0, 0.1, 45.0);
        const double windy = hubWindSpeed(8.0, 15.0, 0.1, 45.0);
        QVERIFY(relativeGap(hub[0], still) < 1e-6);
        QVERIFY(relativeGap(hub[1], windy) < 1e-6);
        QVERIFY(relativeGap(yearMeanWindMs(hub), (337.0 * still + 28.0 * windy) / 365.0) < 1e-6);
        for (const double u : {1.0, 5.0, 12.0}) {
            const double expected =
                (337.0 * weibullDensity(u, hub[0], 1.6) + 28.0 * weibullDensity(u, hub[1], 1.6)) /
                365.0;
            QVERIFY(relativeGap(yearWindDensity(hub, 1.6, u), expected) < 1e-12);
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
