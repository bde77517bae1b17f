#include "engine/SolarGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace SolarGeometry {

namespace {

constexpr double pi = std::numbers::pi;

constexpr double radians(double degrees)
{
    return degrees * pi / 180.0;
}

constexpr double degrees(double radians)
{
    return radians * 180.0 / pi;
}

double sunsetHourAngle(double latitude, double declination)
{
    const double x = -std::tan(latitude) * std::tan(declination);
    if (x >= 1.0)
        return 0.0;
    if (x <= -1.0)
        return pi;
    return std::acos(x);
}

} // namespace

SineCosine sineCosineOfDegrees(double degrees)
{
    const double angle = radians(degrees);
    return {std::sin(angle), std::cos(angle)};
}

Incidence incidenceOnPlane(SineCosine latitude, SineCosine declination, SineCosine tilt,
                           SineCosine azimuth)
{
    return {declination.sin * (latitude.sin * tilt.cos - latitude.cos * tilt.sin * azimuth.cos),
            declination.cos * (latitude.cos * tilt.cos + latitude.sin * tilt.sin * azimuth.cos),
            declination.cos * tilt.sin * azimuth.sin};
}

Incidence incidenceOnPlane(double latitudeDeg, double declinationDeg, double tiltDeg,
                           double azimuthDeg)
{
    return incidenceOnPlane(sineCosineOfDegrees(latitudeDeg), sineCosineOfDegrees(declinationDeg),
                            sineCosineOfDegrees(tiltDeg), sineCosineOfDegrees(azimuthDeg));
}

double positiveIncidenceIntegral(const Incidence &incidence, double from, double to)
{
    // Named copies, not a structured binding: clang 14 cannot capture those in a lambda.
    const double a = incidence.a;
    const double b = incidence.b;
    const double c = incidence.c;
    const auto antiderivative = [&](double w) { return a * w + b * std::sin(w) - c * std::cos(w); };
    const double r = std::hypot(b, c);
    if (r <= std::abs(a))
        return a > 0.0 ? antiderivative(to) - antiderivative(from) : 0.0;
    // Positive where the hour angle lies within alpha of psi, modulo a full turn.
    const double psi = std::atan2(c, b);
    const double alpha = std::acos(-a / r);
    double sum = 0.0;
    for (int turn = -2; turn <= 2; ++turn) {
        const double lo = std::max(from, psi + 2.0 * pi * turn - alpha);
        const double hi = std::min(to, psi + 2.0 * pi * turn + alpha);
        if (hi > lo)
            sum += antiderivative(hi) - antiderivative(lo);
    }
    return sum;
}

double declinationDeg(int dayOfYear)
{
    return 23.45 * std::sin(radians(360.0 * (284.0 + dayOfYear) / 365.0));
}

double eccentricityFactor(int dayOfYear)
{
    return 1.0 + 0.033 * std::cos(radians(360.0 * dayOfYear / 365.0));
}

double sunsetHourAngleDeg(double latitudeDeg, double declinationDeg)
{
    return degrees(sunsetHourAngle(radians(latitudeDeg), radians(declinationDeg)));
}

double extraterrestrialDailyKWhM2(double latitudeDeg, int dayOfYear)
{
    const double lat = radians(latitudeDeg);
    const double decl = radians(declinationDeg(dayOfYear));
    const double ws = sunsetHourAngle(lat, decl);
    const double shape =
        std::cos(lat) * std::cos(decl) * std::sin(ws) + ws * std::sin(lat) * std::sin(decl);
    return std::max(0.0,
                    24.0 / pi * solarConstantWm2 / 1000.0 * eccentricityFactor(dayOfYear) * shape);
}

double beamTiltFactor(double latitudeDeg, double declinationDeg, double tiltDeg, double azimuthDeg)
{
    const double lat = radians(latitudeDeg);
    const double decl = radians(declinationDeg);
    const double ws = sunsetHourAngle(lat, decl);
    const double horizontal =
        2.0 * (std::cos(lat) * std::cos(decl) * std::sin(ws) + ws * std::sin(lat) * std::sin(decl));
    if (!(horizontal > 0.0))
        return 0.0;
    return positiveIncidenceIntegral(
               incidenceOnPlane(latitudeDeg, declinationDeg, tiltDeg, azimuthDeg), -ws, ws) /
           horizontal;
}

} // namespace SolarGeometry
