#pragma once

#include "engine/SolarData.h"
#include "engine/WindData.h"

#include <QColor>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Pure estimation functions and the month tables. No state.
namespace CalculationEngine {

// "Gen" .. "Dic".
const QList<QString> &months();
// Month lengths, February always 28.
const QList<int> &daysInMonth();

// ---- Wind estimation ----

QList<double> getMonthlyFactors(std::optional<double> lat, std::optional<double> lon,
                                const QString &region);

WindDistribution calculateMonthlyWindDistribution(double kwh, std::optional<double> lat,
                                                  std::optional<double> lon, const QString &region);

WindRoseData calculateWindRoseData(const QString &cityLabel, double kwh, std::optional<double> lat,
                                   std::optional<double> lon, const QString &region);

// The rose's pseudo-random generator with an explicit seed, and the stable seed of a label.
WindRoseData calculateWindRoseDataWithSeed(std::uint64_t seed, double kwh);
std::uint64_t roseSeed(const QString &cityLabel);

double calculateProductionFromDistribution(const WindDistribution &dist, int kw);

QColor getWindColor(double kwh);

// ---- Solar estimation and number formatting ----

constexpr double correctionCoefficient = 0.7;

SolarData calculateOfflineSolarData(std::optional<double> lat, std::optional<double> lon,
                                    const QString &region);

double calculateSolarProduction(const SolarData &solarData, int kw);

QString formatKWh(double value);

} // namespace CalculationEngine
