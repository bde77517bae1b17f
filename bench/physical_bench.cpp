// The physically based estimate on the embedded data, each figure beside a floor measured in
// the same run: every iteration times the path and then its floor, so that both see the same
// machine load (interleaved pairs). Times are thread CPU time.
#include "datafiles/ClimateStationTable.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceFile.h"
#include "datafiles/SafeFileRead.h"
#include "datafiles/TurbineLibrary.h"
#include "engine/PhysicalEstimate.h"
#include "engine/PhysicalSolar.h"

#include "BenchSupport.h"
#include "RuleBasedEstimate.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <malloc.h>

namespace {

PhysicalData &shippedData()
{
    static PhysicalData data;
    return data;
}

const ClimateStations &stations()
{
    return shippedData().stations();
}

// Roma's table row: its position and altitude.
const PhysicalEstimate::Place roma{41.885662, 12.460929, 20.0};

// One physical estimate with its range: the 2 kW preset at 15 m in rural terrain (the drag
// law per month, the year and the six years of the range) and 2 kWp at the optimal tilt (91
// tilts tried). The floor is the rule-based estimate of the same place that the window shows
// today: distribution, rose, sky and the six yields.
void physicalEstimate(benchmark::State &state)
{
    const Turbine *turbine = shippedData().presetTurbine(2.0);
    if (!turbine || stations().empty()) {
        state.SkipWithError("physical data not available");
        return;
    }
    PhysicalEstimate::Options options;
    options.turbine = *turbine;
    options.kWp = 2.0;
    const QString label = u"Roma (RM)"_qs;
    const QString region = u"Lazio"_qs;
    interleaved(
        state,
        [&] {
            const auto estimate = PhysicalEstimate::estimate(stations(), roma, options);
            benchmark::DoNotOptimize(estimate);
        },
        [&] { ruleBasedEstimate(label, 3047, 41.9, 12.5, region); });
}
BENCHMARK(physicalEstimate)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The PV half alone for Roma's station: the place's mean days made once and the yearly yield of
// each of the 91 whole tilts, then the chosen one. The floor does the least the estimate must:
// the mean days and the energy of one plane.
void pvEstimate(benchmark::State &state)
{
    const std::optional<StationMatch> match = PhysicalEstimate::chooseStation(stations(), roma);
    if (!match) {
        state.SkipWithError("climate_stations.bin not available");
        return;
    }
    const ClimateStation station = stations().station(match->index);
    interleaved(
        state,
        [&] {
            const PhysicalSolar::SolarYear year = PhysicalSolar::solarYear(station, roma.latitude);
            const int tilt = PhysicalSolar::optimalTiltDeg(year, 0.0);
            benchmark::DoNotOptimize(PhysicalSolar::monthlyEnergyKWh(year, 2.0, tilt, 0.0));
        },
        [&] {
            const PhysicalSolar::SolarYear year = PhysicalSolar::solarYear(station, roma.latitude);
            benchmark::DoNotOptimize(PhysicalSolar::monthlyEnergyKWh(year, 2.0, 35.0, 0.0));
        });
}
BENCHMARK(pvEstimate)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The wind half alone, as the estimate makes it: the months' hub wind by the drag law, the
// curve's nodes, the year and its range (up to six more years). The floor is the least an
// estimate must do: one year of the twelve months' energy on nodes made beforehand.
void windYearWithRange(benchmark::State &state)
{
    const Turbine *turbine = shippedData().presetTurbine(2.0);
    const auto match = PhysicalEstimate::chooseStation(stations(), roma);
    if (!turbine || !match) {
        state.SkipWithError("physical data not available");
        return;
    }
    const ClimateStation station = stations().station(match->index);
    const double k = PhysicalWind::defaultWeibullK;
    const PhysicalWind::CurveQuadrature prepared(turbine->curve);
    const PhysicalWind::MonthlyWind preparedWind = PhysicalWind::monthlyWind(
        station, 20.0, roma.latitude, 15.0, PhysicalWind::SiteType::Rural);
    interleaved(
        state,
        [&] {
            const PhysicalWind::MonthlyWind wind = PhysicalWind::monthlyWind(
                station, 20.0, roma.latitude, 15.0, PhysicalWind::SiteType::Rural);
            const PhysicalWind::CurveQuadrature curve(turbine->curve);
            const double year = yearTotal(PhysicalWind::monthlyEnergyKWh(wind, curve, k, 1));
            const PhysicalWind::EnergyRange range = PhysicalWind::yearRangeKWh(wind, curve, k, 1);
            benchmark::DoNotOptimize(year);
            benchmark::DoNotOptimize(range);
        },
        [&] {
            const double year =
                yearTotal(PhysicalWind::monthlyEnergyKWh(preparedWind, prepared, k, 1));
            benchmark::DoNotOptimize(year);
        });
}
BENCHMARK(windYearWithRange)->Unit(benchmark::kMicrosecond)->UseManualTime();

// The nearest of the 22,026 stations to a point that names none (Berlin). The floor is one
// pass over the same points forming each dot product with the query, without the comparison.
void nearestStation(benchmark::State &state)
{
    const std::span<const SpherePoint> points = stations().points();
    if (points.empty()) {
        state.SkipWithError("climate_stations.bin not available");
        return;
    }
    const SpherePoint query = spherePoint(52.52, 13.405);
    interleaved(
        state,
        [&] {
            const auto match = ::nearestStation(points, 52.52, 13.405);
            benchmark::DoNotOptimize(match);
        },
        [&] {
            double sum = 0.0;
            for (const SpherePoint &p : points)
                sum += p.x * query.x + p.y * query.y + p.z * query.z;
            benchmark::DoNotOptimize(sum);
        });
    state.counters["stations"] = double(points.size());
}
BENCHMARK(nearestStation)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Whether a point is on land, at sea 10 km off Trapani (the whole outline is passed for the
// inside test, the nearby rings for their distance). The floor tells the same for a point
// inside Sicily, which the inside test alone settles.
void landCheck(benchmark::State &state)
{
    const LandOutline &land = shippedData().land();
    if (land.empty()) {
        state.SkipWithError("land_50m.bin not available");
        return;
    }
    interleaved(
        state,
        [&] {
            const bool near = land.isWithinKm(38.02, 12.40, PhysicalData::maxLandDistanceKm);
            benchmark::DoNotOptimize(near);
        },
        [&] {
            const bool near = land.isWithinKm(37.6, 14.2, PhysicalData::maxLandDistanceKm);
            benchmark::DoNotOptimize(near);
        });
}
BENCHMARK(landCheck)->Unit(benchmark::kMicrosecond)->UseManualTime();

// Heap in use, including the large blocks that malloc maps on their own.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Loading the climatology as the first use does (the embedded file, checked and indexed where
// it lies), against reading the same bytes; and the heap the loaded stations hold against the
// heap of the file's bytes alone.
void climateLoad(benchmark::State &state)
{
    double pathBytes = 0.0;
    double floorBytes = 0.0;
    std::size_t count = 0;
    interleaved(
        state,
        [&] {
            const std::size_t before = heapInUse();
            const ClimateStations loaded = ClimateStationTable::load(ResourceRoot());
            pathBytes += double(heapInUse() - before);
            count = loaded.size();
        },
        [&] {
            const std::size_t before = heapInUse();
            QByteArray bytes = ResourceFile::read(ResourceRoot(), u"climate_stations"_qs, u"bin"_qs,
                                                  DataFileLimits::climateStations)
                                   .value_or(QByteArray());
            // Only the bytes themselves, not the spare room reading leaves behind.
            bytes.squeeze();
            floorBytes += double(heapInUse() - before);
            benchmark::DoNotOptimize(bytes);
        });
    if (count == 0) {
        state.SkipWithError("climate_stations.bin not available");
        return;
    }
    const double n = double(state.iterations());
    state.counters["stations"] = double(count);
    state.counters["heap_MB"] = pathBytes / n / 1e6;
    state.counters["floor_heap_MB"] = floorBytes / n / 1e6;
    state.counters["heap_ratio"] = floorBytes > 0.0 ? pathBytes / floorBytes : 0.0;
}
BENCHMARK(climateLoad)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
