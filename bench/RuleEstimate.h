#pragma once

// Everything the window's rule-based estimate asks of the engine for one offline place: the
// monthly distribution, the rose, the sky and the six yields.

#include "engine/CalculationEngine.h"

#include <benchmark/benchmark.h>

#include <QString>

inline void ruleBasedEstimate(const QString &label, double kwh, double latitude, double longitude,
                              const QString &region)
{
    const WindDistribution dist =
        CalculationEngine::calculateMonthlyWindDistribution(kwh, latitude, longitude, region);
    const WindRoseData rose =
        CalculationEngine::calculateWindRoseData(label, kwh, latitude, longitude, region);
    const SolarData solar =
        CalculationEngine::calculateOfflineSolarData(latitude, longitude, region);
    double total = 0.0;
    for (int kw = 1; kw <= 3; ++kw) {
        total += CalculationEngine::calculateProductionFromDistribution(dist, kw);
        total += CalculationEngine::calculateSolarProduction(solar, kw);
    }
    benchmark::DoNotOptimize(rose);
    benchmark::DoNotOptimize(total);
}
