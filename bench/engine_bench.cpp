#include "engine/RuleEstimate.h"

#include "RuleBasedEstimate.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

// Everything calculate() asks of the engine for one offline place.
void placeEstimate(benchmark::State &state)
{
    const QString label = u"Roma (RM)"_qs;
    const QString region = u"Lazio"_qs;
    for (auto _ : state)
        ruleBasedEstimate(label, 2800, 41.9, 12.5, region);
}
BENCHMARK(placeEstimate);

void formatKWh(benchmark::State &state)
{
    const double value = static_cast<double>(state.range(0)) + 0.5;
    for (auto _ : state) {
        QString text = RuleEstimate::formatKWh(value);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(formatKWh)->Arg(822)->Arg(1234567)->Arg(9007199254740000);

void formatKWhBeyond64Bits(benchmark::State &state)
{
    for (auto _ : state) {
        QString text = RuleEstimate::formatKWh(1e300);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(formatKWhBeyond64Bits);

} // namespace

BENCHMARK_MAIN();
