#pragma once

#include "engine/ClimateStation.h"

// The photovoltaic half of the physically based estimate, month by month on Klein's mean
// days: global irradiation from the sunshine fraction (Angstrom-Prescott), its diffuse part
// by the monthly Erbs correlation, the plane of array by the isotropic sky, and the module's
// output at the month's cell temperature.
namespace PhysicalSolar {

constexpr double angstromIntercept = 0.27;
constexpr double angstromSlope = 0.55;
constexpr double groundAlbedo = 0.2;
// Nominal operating cell temperature of the module.
constexpr double nominalCellTemperatureC = 45.0;
constexpr double minTiltDeg = 0.0;
constexpr double maxTiltDeg = 90.0;
constexpr double maxAbsAzimuthDeg = 180.0;

// H / H0 = 0.27 + 0.55 S / 100.
double clearnessIndex(double sunshinePercent);

// Diffuse share of the month's global irradiation (Erbs, Klein & Duffie 1982, monthly form),
// within [0, 1].
double erbsDiffuseFraction(double clearnessIndex, double sunsetHourAngleDeg);

// Monthly mean cell temperature: T_a + (219 + 832 KT) (NOCT - 20) / 800.
double cellTemperatureC(double ambientC, double clearnessIndex);

// Output per kWp and kWh/m2 on the plane: (1 - 0.028) angle of incidence,
// (1 - 0.004 (T_c - 25)) temperature, (1 - 0.02) low irradiance and spectrum, (1 - 0.14) system.
double performanceFactor(double cellTemperatureC);

// What a month contributes before the plane's orientation enters.
struct SolarMonth
{
    double declinationDeg = 0.0;
    double sunsetHourAngleDeg = 0.0;
    double extraterrestrialKWhM2 = 0.0; // daily, horizontal
    double globalKWhM2 = 0.0;           // daily, horizontal
    double clearnessIndex = 0.0;
    double diffuseFraction = 0.0;
    double cellTemperatureC = 0.0;
    double performanceFactor = 0.0;
};

// Month 0 is January.
SolarMonth solarMonth(double latitudeDeg, int month, double sunshinePercent, double temperatureC);

// Daily irradiation on the plane, kWh/m2: beam R_b + diffuse (1 + cos tilt) / 2
// + global albedo (1 - cos tilt) / 2.
double planeOfArrayKWhM2(const SolarMonth &month, double latitudeDeg, double tiltDeg,
                         double azimuthDeg);

// Facing the equator: 0 (south) north of it and on it, 180 south of it.
double defaultAzimuthDeg(double latitudeDeg);

// Energy of `kWp` at the place's latitude under the station's climate, kWh per month.
MonthlyValues monthlyEnergyKWh(const ClimateStation &station, double latitudeDeg, double kWp,
                               double tiltDeg, double azimuthDeg);

// The whole tilt from 0 to 90 degrees of the highest yearly yield; of equal ones the smaller.
int optimalTiltDeg(const ClimateStation &station, double latitudeDeg, double azimuthDeg);

} // namespace PhysicalSolar
