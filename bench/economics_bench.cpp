// The money layer on the embedded data, each figure beside a floor measured in the same run
// (interleaved pairs, thread CPU time).
#include "datafiles/PhysicalData.h"
#include "engine/Economics.h"
#include "engine/EstimateEconomics.h"
#include "engine/PhysicalWind.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

namespace {

PhysicalData &shippedData()
{
    static PhysicalData data;
    return data;
}

// Roma's table row: its reference station and altitude.
const PhysicalEstimate::Place roma{41.885662, 12.460929, 20.0};

// The whole comparison: every turbine of the library at Roma, 15 m rural, with the paybacks.
// The floor is the least of it: each turbine's year and the years of its range on the hub's
// monthly wind, made once, without choosing the station, the turbines' ratings or the money.
void turbineComparison(benchmark::State &state)
{
    const std::vector<Turbine> &turbines = shippedData().turbines();
    const ClimateStations &stations = shippedData().stations();
    const std::optional<Economics::Defaults> &defaults = shippedData().economicsDefaults();
    const std::optional<StationMatch> match = PhysicalEstimate::chooseStation(stations, roma);
    if (turbines.empty() || !match || !defaults) {
        state.SkipWithError("physical data not available");
        return;
    }
    const ClimateStation station = stations.station(match->index);
    PhysicalEstimate::Options options;
    options.turbine = turbines.front();
    options.kWp = 2.0;
    std::size_t rows = 0;
    interleaved(
        state,
        [&] {
            const auto compared = EstimateEconomics::compareTurbines(stations, roma, options,
                                                                     turbines, defaults->inputs);
            rows = compared.size();
            benchmark::DoNotOptimize(compared);
        },
        [&] {
            const PhysicalWind::MonthlyWind wind = PhysicalWind::monthlyWind(
                station, *roma.altitudeM, roma.latitude, options.hubHeightM, options.site);
            for (const Turbine &turbine : turbines) {
                const PhysicalWind::CurveQuadrature curve(turbine.curve);
                const double year =
                    yearTotal(PhysicalWind::monthlyEnergyKWh(wind, curve, options.weibullK, 1));
                const PhysicalWind::EnergyRange range =
                    PhysicalWind::yearRangeKWh(wind, curve, options.weibullK, 1);
                benchmark::DoNotOptimize(year);
                benchmark::DoNotOptimize(range);
            }
        });
    state.counters["turbines"] = double(rows);
}
BENCHMARK(turbineComparison)->Unit(benchmark::kMillisecond)->UseManualTime();

// The money of one estimate (both halves, with the range's two paybacks). The floor is the
// year-by-year sums it cannot do without: one pass of discounted cash flows per half.
void economicsOfAnEstimate(benchmark::State &state)
{
    const std::optional<Economics::Defaults> &defaults = shippedData().economicsDefaults();
    if (!defaults) {
        state.SkipWithError("economics_it.json not available");
        return;
    }
    PhysicalEstimate::Estimate estimate;
    estimate.wind.ratedKW = 2.0;
    estimate.wind.annualKWh = 312.0;
    estimate.pv.kWp = 2.0;
    estimate.pv.annualKWh = 2896.0;
    const Economics::Inputs &inputs = defaults->inputs;
    interleaved(
        state,
        [&] {
            const auto results = EstimateEconomics::evaluate(inputs, estimate);
            benchmark::DoNotOptimize(results);
        },
        [&] {
            for (const Economics::Technology *t : {&inputs.wind, &inputs.pv}) {
                double npv = 0.0;
                double factor = 1.0;
                for (int year = 1; year <= t->years; ++year) {
                    factor /= 1.0 + inputs.discountRate;
                    npv += 100.0 * factor;
                }
                benchmark::DoNotOptimize(npv);
            }
        });
}
BENCHMARK(economicsOfAnEstimate)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
