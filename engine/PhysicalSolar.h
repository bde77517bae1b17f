#pragma once

#include "engine/ClimateStation.h"
#include "engine/SolarGeometry.h"

#include <array>
#include <cstdint>

// The photovoltaic half of the physically based estimate, hour by hour on the mean day of each
// month (Klein's days): global irradiation from the sunshine fraction (Angstrom-Prescott with
// Rietveld's coefficients), its diffuse part by Page's correlation, the day split into hours by
// the Collares-Pereira & Rabl and Liu & Jordan ratios, the plane of array by the Perez sky, the
// reflection losses of Martin & Ruiz, the module temperature of Faiman and the crystalline
// silicon module of Huld et al. (2011).
namespace PhysicalSolar {

constexpr double groundAlbedo = 0.2;
// Martin & Ruiz's angular loss coefficient of a glass-covered crystalline silicon module.
constexpr double angularLossCoefficient = 0.16;
// Faiman's heat loss coefficients of a free-standing crystalline silicon module, W/(m2 K) and
// W s/(m3 K).
constexpr double faimanU0 = 26.9;
constexpr double faimanU1 = 6.2;
// Cabling, inverter, mismatch and soiling, as PVGIS counts them by default.
constexpr double systemLoss = 0.14;
constexpr double minTiltDeg = 0.0;
constexpr double maxTiltDeg = 90.0;
constexpr double maxAbsAzimuthDeg = 180.0;

// H / H0 = a + b S.
struct AngstromCoefficients
{
    double a = 0.0;
    double b = 0.0;
};

// Rietveld (1978): a = 0.10 + 0.24 s, b = 0.38 + 0.08 / s with s the place's mean relative
// sunshine over the year (as a fraction), taken within [0.1, 1].
AngstromCoefficients rietveldCoefficients(double yearSunshineFraction);

// The month's clearness index H / H0 from its sunshine and the year's mean (both % of the
// possible), within [0, 1].
double clearnessIndex(double sunshinePercent, double yearSunshinePercent);

// Iqbal (1979): H_d / H = 0.791 - 0.635 S with S the month's relative sunshine, within [0, 1].
double iqbalDiffuseFraction(double sunshinePercent);

// The share of the day's global (Collares-Pereira & Rabl 1979) and diffuse (Liu & Jordan 1960)
// irradiation in the hour centred on the hour angle; 0 outside the day.
double globalHourRatio(double hourAngleDeg, double sunsetHourAngleDeg);
double diffuseHourRatio(double hourAngleDeg, double sunsetHourAngleDeg);

// Kasten & Young (1989) relative air mass.
double airMass(double zenithDeg);

// The Perez (1990) circumsolar and horizon brightening coefficients F1 and F2 of a sky with that
// horizontal diffuse and normal beam irradiance (W/m2) and sun; all-sites composite coefficients.
struct PerezBrightening
{
    double circumsolar = 0.0;
    double horizon = 0.0;
};
PerezBrightening perezBrightening(double diffuseWm2, double beamNormalWm2, double zenithDeg,
                                  double extraterrestrialNormalWm2);

// Martin & Ruiz (2001): the share of the beam that enters the module at that cosine of the
// angle of incidence, and of the isotropic sky and ground diffuse at that tilt.
double beamAngularFactor(double cosIncidence);
struct DiffuseAngularFactors
{
    double sky = 0.0;
    double ground = 0.0;
};
DiffuseAngularFactors diffuseAngularFactors(double tiltDeg);

// Faiman (2008): T_m = T_a + G / (U0 + U1 v).
double moduleTemperatureC(double ambientC, double planeWm2, double windMs);

// Huld et al. (2011), crystalline silicon: the power of 1 kWp, kW, at that irradiance entering
// the module (W/m2) and module temperature; never below 0.
double modulePowerKWPerKWp(double effectiveWm2, double moduleTemperatureC);

// One hour of a month's mean day: the part of it with the sun up and what reaches the
// horizontal plane then. Nothing here depends on the plane.
struct SolarHour
{
    double from = 0.0; // hour angle, radians
    double to = 0.0;
    double sinFrom = 0.0;
    double cosFrom = 0.0;
    double sinTo = 0.0;
    double cosTo = 0.0;
    double sunUpHours = 0.0;
    double globalKWhM2 = 0.0;
    double diffuseKWhM2 = 0.0;
    double beamKWhM2 = 0.0;
    double meanCosZenith = 0.0;
    PerezBrightening brightening;
};

// positiveIncidenceIntegral over the hour's sunlit part, from the hour's stored sines and
// cosines: the tilt search's inner loop.
double hourIncidenceIntegral(const SolarGeometry::Incidence &incidence, const SolarHour &hour);
// The same with hypot(b, c) of the incidence given, for callers that reuse it over a day.
double hourIncidenceIntegral(const SolarGeometry::Incidence &incidence, const SolarHour &hour,
                             double extremum);

// What a month contributes before the plane's orientation enters.
struct SolarMonth
{
    double declinationDeg = 0.0;
    double sunsetHourAngleDeg = 0.0;
    double extraterrestrialKWhM2 = 0.0; // daily, horizontal
    double globalKWhM2 = 0.0;           // daily, horizontal
    double clearnessIndex = 0.0;
    double diffuseFraction = 0.0;
    double temperatureC = 0.0;
    double windMs = 0.0;
    std::array<SolarHour, 24> hours{};
    int hourCount = 0;
    // For each hour, how many hours earlier the same sun was (bit for bit), 0 for none.
    std::array<std::uint8_t, 24> sameSunHoursBack{};
};

// Month 0 is January.
SolarMonth solarMonth(double latitudeDeg, int month, double sunshinePercent,
                      double yearSunshinePercent, double temperatureC, double windMs);

// A place's twelve mean days: computed once, then any number of planes.
struct SolarYear
{
    double latitudeDeg = 0.0;
    std::array<SolarMonth, 12> months{};
};

SolarYear solarYear(const ClimateStation &station, double latitudeDeg);

// Daily irradiation on the plane, kWh/m2: beam, Perez sky diffuse and ground reflection.
double planeOfArrayKWhM2(const SolarMonth &month, double latitudeDeg, double tiltDeg,
                         double azimuthDeg);

// Facing the equator: 0 (south) north of it and on it, 180 south of it.
double defaultAzimuthDeg(double latitudeDeg);

// Energy of `kWp` at the place, kWh per month, after the system loss.
MonthlyValues monthlyEnergyKWh(const SolarYear &year, double kWp, double tiltDeg,
                               double azimuthDeg);
MonthlyValues monthlyEnergyKWh(const ClimateStation &station, double latitudeDeg, double kWp,
                               double tiltDeg, double azimuthDeg);

// The yearly yield in kWh per kWp of each whole tilt from 0 to 90 degrees, bit for bit
// yearTotal(monthlyEnergyKWh(year, 1, tilt, azimuthDeg)) but made at a fraction of the cost.
using TiltYields = std::array<double, std::size_t(maxTiltDeg - minTiltDeg) + 1>;
TiltYields yearYieldsKWhPerKWp(const SolarYear &year, double azimuthDeg);

// The whole tilt from 0 to 90 degrees of the highest yearly yield; of equal ones the smaller.
int optimalTiltDeg(const SolarYear &year, double azimuthDeg);
int optimalTiltDeg(const ClimateStation &station, double latitudeDeg, double azimuthDeg);

} // namespace PhysicalSolar
