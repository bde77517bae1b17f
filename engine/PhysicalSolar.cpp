#include "engine/PhysicalSolar.h"

#include "engine/RuleEstimate.h"
#include "engine/SolarGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace PhysicalSolar {

namespace {

// Above this sunset hour angle (long days) the Erbs correlation takes its second form.
constexpr double erbsSunsetLimitDeg = 81.4;

using Months = std::array<SolarMonth, 12>;

Months solarMonths(const ClimateStation &station, double latitudeDeg)
{
    Months months;
    for (std::size_t m = 0; m < months.size(); ++m)
        months[m] =
            solarMonth(latitudeDeg, int(m), station.sunshinePercent[m], station.temperatureC[m]);
    return months;
}

MonthlyValues energyOf(const Months &months, double latitudeDeg, double kWp, double tiltDeg,
                       double azimuthDeg)
{
    const QList<int> &days = RuleEstimate::daysInMonth();
    MonthlyValues energy{};
    for (std::size_t m = 0; m < months.size(); ++m) {
        energy[m] = kWp * days[qsizetype(m)] * months[m].performanceFactor *
                    planeOfArrayKWhM2(months[m], latitudeDeg, tiltDeg, azimuthDeg);
    }
    return energy;
}

} // namespace

double clearnessIndex(double sunshinePercent)
{
    return angstromIntercept + angstromSlope * sunshinePercent / 100.0;
}

double erbsDiffuseFraction(double kt, double sunsetHourAngleDeg)
{
    const double fraction = sunsetHourAngleDeg <= erbsSunsetLimitDeg
                                ? 1.391 - 3.560 * kt + 4.189 * kt * kt - 2.137 * kt * kt * kt
                                : 1.311 - 3.022 * kt + 3.427 * kt * kt - 1.821 * kt * kt * kt;
    return std::clamp(fraction, 0.0, 1.0);
}

double cellTemperatureC(double ambientC, double kt)
{
    return ambientC + (219.0 + 832.0 * kt) * (nominalCellTemperatureC - 20.0) / 800.0;
}

double performanceFactor(double cellTemperatureC)
{
    return (1.0 - 0.028) * (1.0 - 0.004 * (cellTemperatureC - 25.0)) * (1.0 - 0.02) * (1.0 - 0.14);
}

SolarMonth solarMonth(double latitudeDeg, int month, double sunshinePercent, double temperatureC)
{
    const int day = SolarGeometry::meanDaysOfMonths[std::size_t(month)];
    SolarMonth result;
    result.declinationDeg = SolarGeometry::declinationDeg(day);
    result.sunsetHourAngleDeg =
        SolarGeometry::sunsetHourAngleDeg(latitudeDeg, result.declinationDeg);
    result.extraterrestrialKWhM2 = SolarGeometry::extraterrestrialDailyKWhM2(latitudeDeg, day);
    if (result.extraterrestrialKWhM2 > 0.0) {
        result.clearnessIndex = clearnessIndex(sunshinePercent);
        result.globalKWhM2 = result.extraterrestrialKWhM2 * result.clearnessIndex;
        result.diffuseFraction =
            erbsDiffuseFraction(result.clearnessIndex, result.sunsetHourAngleDeg);
    }
    result.cellTemperatureC = cellTemperatureC(temperatureC, result.clearnessIndex);
    result.performanceFactor = performanceFactor(result.cellTemperatureC);
    return result;
}

double planeOfArrayKWhM2(const SolarMonth &month, double latitudeDeg, double tiltDeg,
                         double azimuthDeg)
{
    if (!(month.globalKWhM2 > 0.0))
        return 0.0;
    const double diffuse = month.globalKWhM2 * month.diffuseFraction;
    const double beam = month.globalKWhM2 - diffuse;
    const double cosTilt = std::cos(tiltDeg * std::numbers::pi / 180.0);
    const double rb =
        SolarGeometry::beamTiltFactor(latitudeDeg, month.declinationDeg, tiltDeg, azimuthDeg);
    return beam * rb + diffuse * (1.0 + cosTilt) / 2.0 +
           month.globalKWhM2 * groundAlbedo * (1.0 - cosTilt) / 2.0;
}

double defaultAzimuthDeg(double latitudeDeg)
{
    return latitudeDeg < 0.0 ? 180.0 : 0.0;
}

MonthlyValues monthlyEnergyKWh(const ClimateStation &station, double latitudeDeg, double kWp,
                               double tiltDeg, double azimuthDeg)
{
    return energyOf(solarMonths(station, latitudeDeg), latitudeDeg, kWp, tiltDeg, azimuthDeg);
}

int optimalTiltDeg(const ClimateStation &station, double latitudeDeg, double azimuthDeg)
{
    const Months months = solarMonths(station, latitudeDeg);
    int best = 0;
    double bestYield = -1.0;
    for (int tilt = int(minTiltDeg); tilt <= int(maxTiltDeg); ++tilt) {
        const double yield = yearTotal(energyOf(months, latitudeDeg, 1.0, tilt, azimuthDeg));
        if (yield > bestYield) {
            bestYield = yield;
            best = tilt;
        }
    }
    return best;
}

} // namespace PhysicalSolar
