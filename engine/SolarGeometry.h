#pragma once

#include <array>

// Sun-earth geometry of a day (Duffie & Beckman, "Solar Engineering of Thermal Processes",
// chapters 1 and 2). Angles in degrees; azimuths as PVGIS writes them: 0 south, -90 east,
// 90 west, 180 north.
namespace SolarGeometry {

// Klein's mean days of the months (day of the year), January first.
constexpr std::array<int, 12> meanDaysOfMonths{17,  47,  75,  105, 135, 162,
                                               198, 228, 258, 288, 318, 344};

constexpr double solarConstantWm2 = 1367.0;

// Cooper's declination: 23.45 sin(360 (284 + n) / 365).
double declinationDeg(int dayOfYear);

// 1 + 0.033 cos(360 n / 365).
double eccentricityFactor(int dayOfYear);

// The hour angle of sunset: 0 in polar night, 180 in polar day.
double sunsetHourAngleDeg(double latitudeDeg, double declinationDeg);

// Daily irradiation above the atmosphere on a horizontal plane, kWh/m2.
double extraterrestrialDailyKWhM2(double latitudeDeg, int dayOfYear);

// The day's extraterrestrial beam irradiation on a plane of that tilt and azimuth over that on
// the horizontal (R_b), both integrated over the hour angle while the sun is up; the plane
// only counts the sun in front of it. 0 when the sun does not rise.
double beamTiltFactor(double latitudeDeg, double declinationDeg, double tiltDeg, double azimuthDeg);

} // namespace SolarGeometry
