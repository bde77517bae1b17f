#pragma once

#include "engine/SolarData.h"
#include "engine/WindData.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Pure estimation functions and the month tables. No state.
namespace RuleEstimate {

// "Gen" .. "Dic".
const QList<QString> &months();
// Month lengths, February always 28.
const QList<int> &daysInMonth();

// ---- Wind estimation ----

QList<double> monthlyFactors(std::optional<double> lat, std::optional<double> lon,
                             const QString &region);

WindDistribution calculateMonthlyWindDistribution(double kwh, std::optional<double> lat,
                                                  std::optional<double> lon, const QString &region);

WindRoseData calculateWindRoseData(const QString &cityLabel, double kwh, std::optional<double> lat,
                                   std::optional<double> lon, const QString &region);

// The rose for an explicit generator seed; calculateWindRoseData seeds it with roseSeed(cityLabel).
// Only the lowest 31 bits of the seed matter.
WindRoseData calculateWindRoseDataWithSeed(std::uint64_t seed, double kwh, const QString &region);

// The absolute value of the 64-bit FNV-1a hash of the label's UTF-8 bytes (read as a signed
// number), so a place's rose is the same in every run.
std::uint64_t roseSeed(const QString &cityLabel);

// One step of the rose's linear congruential generator over the states below 2^31.
constexpr std::uint64_t roseGeneratorStep(std::uint64_t state)
{
    constexpr std::uint64_t modulusMask = (std::uint64_t{1} << 31) - 1;
    return ((state & modulusMask) * 1103515245 + 12345) & modulusMask;
}

double calculateProductionFromDistribution(const WindDistribution &dist, int kw);

// The 1 kW yields that the mean wind speed and the map's colours span.
constexpr double yieldOffset = 2800.0;
constexpr double yieldSpan = 3100.0;

// ---- Solar estimation and number formatting ----

constexpr double correctionCoefficient = 0.7;

SolarData calculateOfflineSolarData(std::optional<double> lat, std::optional<double> lon,
                                    const QString &region);

double calculateSolarProduction(const SolarData &solarData, int kw);

QString formatKWh(double value);

// `value` with `decimals` decimals and a decimal comma, without thousands separators, whatever
// the process's locale; a value that rounds to zero shows no sign. `dropTrailingZeros` writes
// "2" and "1,4" instead of "2,00" and "1,40".
QString formatDecimal(double value, int decimals, bool dropTrailingZeros = false);

} // namespace RuleEstimate
