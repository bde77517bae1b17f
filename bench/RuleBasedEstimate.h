#pragma once

// Everything the window's rule-based estimate asks of the engine for one offline place: the
// monthly distribution, the rose, the sky and the six yields.

#include "engine/RuleEstimate.h"

#include <benchmark/benchmark.h>

#include <QString>

inline void ruleBasedEstimate(const QString &label, double kwh, double latitude, double longitude,
                              const QString &region)
{
    const WindDistribution dist =
        RuleEstimate::calculateMonthlyWindDistribution(kwh, latitude, longitude, region);
    const WindRoseData rose =
        RuleEstimate::calculateWindRoseData(label, kwh, latitude, longitude, region);
    const SolarData solar = RuleEstimate::calculateOfflineSolarData(latitude, longitude, region);
    double total = 0.0;
    for (int kw = 1; kw <= 3; ++kw) {
        total += RuleEstimate::calculateProductionFromDistribution(dist, kw);
        total += RuleEstimate::calculateSolarProduction(solar, kw);
    }
    benchmark::DoNotOptimize(rose);
    benchmark::DoNotOptimize(total);
}
