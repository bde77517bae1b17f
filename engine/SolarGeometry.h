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

// cos(incidence) of the sun on a plane over the hour angle w (radians), as a + b cos w + c sin w
// (Duffie & Beckman eq. 1.6.2 with the declination and latitude fixed for the day).
struct Incidence
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
};

Incidence incidenceOnPlane(double latitudeDeg, double declinationDeg, double tiltDeg,
                           double azimuthDeg);

// An angle's sine and cosine, for callers that form many planes from the same angles.
struct SineCosine
{
    double sin = 0.0;
    double cos = 0.0;
};
SineCosine sineCosineOfDegrees(double degrees);
Incidence incidenceOnPlane(SineCosine latitude, SineCosine declination, SineCosine tilt,
                           SineCosine azimuth);

// The integral of max(0, a + b cos w + c sin w) over w from `from` to `to` (radians, from <= to,
// at most a day apart).
double positiveIncidenceIntegral(const Incidence &incidence, double from, double to);

// The day's extraterrestrial beam irradiation on a plane of that tilt and azimuth over that on
// the horizontal (R_b), both integrated over the hour angle while the sun is up; the plane
// only counts the sun in front of it. 0 when the sun does not rise.
double beamTiltFactor(double latitudeDeg, double declinationDeg, double tiltDeg, double azimuthDeg);

} // namespace SolarGeometry
