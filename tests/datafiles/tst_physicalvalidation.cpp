// The physical estimate on the shipped data against published figures: the EU JRC's PVGIS 5
// for one point, and the capacity factors of small turbines in the UK field trials (Energy
// Saving Trust 2009: free-standing turbines in open rural sites mostly 5-15 %, building-mounted
// ones a few percent; Warwick Wind Trials 2009, building-mounted only: most below 3 %).
#include "support/ScratchResources.h"

#include "datafiles/ClimateStationTable.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/TurbineLibrary.h"
#include "engine/PhysicalSolar.h"
#include "engine/PhysicalWind.h"
#include "engine/RuleEstimate.h"

#include <QTest>

Q_DECLARE_METATYPE(PhysicalWind::SiteType)

#include <algorithm>

namespace {

const QString kResources = QStringLiteral(VENTORIA_SOURCE_DIR "/resources");

// PVGIS 5 "PV calculation", PVGIS-SARAH, 45.000 N 8.000 E, crystalline silicon, 1 kWp, 14 %
// system losses, horizontal modules: E_m in kWh and H(i)_m in kWh/m2, January first
// (../shared/data/pvgis-reference/pvgis_45N_8E_horizontal.txt).
const MonthlyValues pvgisEnergy{37.38,  52.57,  94.91,  115.25, 143.87, 152.99,
                                164.44, 140.47, 101.67, 64.8,   36.75,  32.21};
const MonthlyValues pvgisIrradiation{47.75,  65.3,   117.42, 145.62, 185.89, 201.7,
                                     219.53, 186.24, 131.98, 82.09,  47.73,  42.34};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

class TestPhysicalValidation : public QObject
{
    Q_OBJECT

    PhysicalData m_data{ResourceRoot(kResources)};

private Q_SLOTS:

    // The hill station (710 m) reads 42-55 % sunshine, which Rietveld's coefficients take for a
    // cloudy climate, and CRU's 1961-1990 sky is dimmer than SARAH's 2005-2020 satellite years:
    // the year lands 15 % low, like the lowland nodes of northern Italy on the grid (8-9 %).
    // The test keeps it there, months within a third.
    void pvgisFlatModulesAt45N8E()
    {
        PhysicalEstimate::Options options;
        options.turbine = *m_data.presetTurbine(2.0);
        options.tiltDeg = 0.0;
        const std::optional<PhysicalEstimate::Estimate> estimate =
            m_data.estimate(onlineLocation(u"45 N 8 E"_qs, 45.0, 8.0), options);
        QVERIFY(estimate);
        QCOMPARE(estimate->station.name, u"TORINO/BRIC CROCE"_qs);
        const double year = estimate->pv.annualKWh;
        const double pvgisYear = yearTotal(pvgisEnergy);
        QVERIFY2(year / pvgisYear > 0.82 && year / pvgisYear < 0.88,
                 qPrintable(QString::number(year)));
        for (std::size_t m = 0; m < 12; ++m) {
            const double ratio = estimate->pv.monthlyKWh[m] / pvgisEnergy[m];
            QVERIFY2(ratio > 0.67 && ratio < 1.33, qPrintable(QString::number(m)));
        }

        const ClimateStations &stations = m_data.stations();
        const ClimateStation station = stations.station(*stations.indexOf(estimate->station.id));
        const PhysicalSolar::SolarYear solarYear = PhysicalSolar::solarYear(station, 45.0);
        double irradiation = 0.0;
        for (int m = 0; m < 12; ++m) {
            irradiation +=
                solarYear.months[std::size_t(m)].globalKWhM2 * RuleEstimate::daysInMonth()[m];
        }
        QVERIFY2(std::abs(irradiation / yearTotal(pvgisIrradiation) - 0.84) < 0.03,
                 qPrintable(QString::number(irradiation)));
    }

    // The British Isles' stations (WMO block 03) as the trials' turbines saw them: the 2 kW
    // preset at 15 m, each station's own climate and elevation. Free-standing rural turbines
    // made 5-15 % in the trials, urban ones at most a few percent.
    void ukFieldTrials_data()
    {
        QTest::addColumn<PhysicalWind::SiteType>("site");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::newRow("free-standing, rural") << PhysicalWind::SiteType::Rural << 0.05 << 0.15;
        QTest::newRow("urban") << PhysicalWind::SiteType::Urban << 0.0 << 0.05;
    }
    void ukFieldTrials()
    {
        QFETCH(PhysicalWind::SiteType, site);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        const Turbine &turbine = *m_data.presetTurbine(2.0);
        const ClimateStations &stations = m_data.stations();
        std::vector<double> factors;
        for (std::size_t i = 0; i < stations.size(); ++i) {
            const ClimateStation station = stations.station(i);
            if (!station.id.startsWith(u"03"))
                continue;
            const double year = yearTotal(PhysicalWind::monthlyEnergyKWh(
                station, PhysicalEstimate::knownElevation(station.elevationM).value_or(0.0),
                station.latitude, turbine, 1, 15.0, site));
            factors.push_back(year / (turbine.ratedKW * 8760.0));
        }
        QCOMPARE(factors.size(), std::size_t(488));
        const double typical = median(factors);
        QVERIFY2(typical >= lowest && typical <= highest, qPrintable(QString::number(typical)));
    }

    // Over the places of the table, each with the station the estimate chooses, the 2 kW preset
    // at 15 m: Italy's inland stations are calm, so the rural median lies far below the British
    // one, between 0.5 and 3 %; a rougher site never raises it.
    void italianPlaces()
    {
        LogCapture capture;
        const QMap<QString, Location> places =
            OfflineDataStore(ResourceRoot(kResources)).loadLocations();
        capture.finishText();
        QVERIFY(!places.isEmpty());
        PhysicalEstimate::Options options;
        options.turbine = *m_data.presetTurbine(2.0);
        double smoother = 1.0;
        for (const PhysicalWind::SiteType site :
             {PhysicalWind::SiteType::Open, PhysicalWind::SiteType::Rural,
              PhysicalWind::SiteType::Suburban, PhysicalWind::SiteType::Urban}) {
            options.site = site;
            std::vector<double> factors;
            for (const Location &location : places) {
                const auto estimate = m_data.estimate(location, options);
                QVERIFY2(estimate, qPrintable(location.label));
                factors.push_back(estimate->wind.capacityFactor);
            }
            const double typical = median(factors);
            QVERIFY2(typical <= smoother, qPrintable(PhysicalWind::siteName(site)));
            smoother = typical;
            if (site == PhysicalWind::SiteType::Rural)
                QVERIFY2(typical > 0.005 && typical < 0.03, qPrintable(QString::number(typical)));
        }
    }
};

QTEST_GUILESS_MAIN(TestPhysicalValidation)
#include "tst_physicalvalidation.moc"
