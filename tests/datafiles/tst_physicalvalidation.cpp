// The physical estimate on the shipped data against published figures: the EU JRC's PVGIS 5
// for one point, and the capacity factors of small turbines in the UK field trials (Energy
// Saving Trust 2009, Warwick Wind Trials 2009: 1-5 % at most sites).
#include "support/ScratchResources.h"

#include "datafiles/ClimateStationTable.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/TurbineLibrary.h"
#include "engine/PhysicalSolar.h"
#include "engine/PhysicalWind.h"
#include "engine/RuleEstimate.h"

#include <QTest>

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

    // Over the places of the table, each at its reference station, the 2 kW preset at 15 m in
    // rural terrain has the trials' typical capacity factor; Roma lies in their range too.
    void fieldTrialCapacityFactors()
    {
        LogCapture capture;
        const QMap<QString, Location> places =
            OfflineDataStore(ResourceRoot(kResources)).loadLocations();
        capture.finishText();
        QVERIFY(!places.isEmpty());
        const Turbine &turbine = *m_data.presetTurbine(2.0);
        const ClimateStations &stations = m_data.stations();
        std::vector<double> factors;
        for (const Location &location : places) {
            const std::optional<PhysicalEstimate::Place> place = m_data.placeOf(location);
            QVERIFY(place);
            const std::optional<StationMatch> match =
                PhysicalEstimate::chooseStation(stations, *place);
            QVERIFY(match);
            const ClimateStation station = stations.station(match->index);
            const double year = yearTotal(PhysicalWind::monthlyEnergyKWh(
                station, place->altitudeM.value_or(station.elevationM.value_or(0.0)), turbine, 1,
                15.0, PhysicalWind::SiteType::Rural));
            factors.push_back(year / (turbine.ratedKW * 8760.0));
        }
        const double typical = median(factors);
        QVERIFY2(typical > 0.01 && typical < 0.05, qPrintable(QString::number(typical)));

        PhysicalEstimate::Options options;
        options.turbine = turbine;
        const auto roma = m_data.estimate(places.value(u"Roma (RM)"_qs), options);
        QVERIFY(roma);
        QVERIFY2(roma->wind.capacityFactor > 0.01 && roma->wind.capacityFactor < 0.05,
                 qPrintable(QString::number(roma->wind.capacityFactor)));
    }
};

QTEST_GUILESS_MAIN(TestPhysicalValidation)
#include "tst_physicalvalidation.moc"
