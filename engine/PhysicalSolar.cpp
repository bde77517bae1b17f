#include "engine/PhysicalSolar.h"

#include "engine/RuleEstimate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>

namespace PhysicalSolar {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double hourAngleStep = pi / 12.0;

constexpr double radians(double degrees)
{
    return degrees * pi / 180.0;
}

constexpr double degrees(double radians)
{
    return radians * 180.0 / pi;
}

// Perez et al. (1990), "all sites composite": the upper sky clearness of each bin and its
// f11, f12, f13, f21, f22, f23.
constexpr std::array<double, 7> perezClearnessLimits{1.065, 1.230, 1.500, 1.950,
                                                     2.800, 4.500, 6.200};
constexpr std::array<std::array<double, 6>, 8> perezCoefficients{{
    {-0.008, 0.588, -0.062, -0.060, 0.072, -0.022},
    {0.130, 0.683, -0.151, -0.019, 0.066, -0.029},
    {0.330, 0.487, -0.221, 0.055, -0.064, -0.026},
    {0.568, 0.187, -0.295, 0.109, -0.152, -0.014},
    {0.873, -0.392, -0.362, 0.226, -0.462, 0.001},
    {1.132, -1.237, -0.412, 0.288, -0.823, 0.056},
    {1.060, -1.600, -0.359, 0.264, -1.127, 0.131},
    {0.678, -0.327, -0.250, 0.156, -1.377, 0.251},
}};
// The Perez zenith term's constant, for the zenith in radians.
constexpr double perezKappa = 1.041;
// Perez's floor of the circumsolar denominator: the cosine of 85 degrees.
const double circumsolarFloor = std::cos(radians(85.0));

// Huld et al. (2011), crystalline silicon: k1 ... k6.
constexpr std::array<double, 6> huldCoefficients{-0.017237, -0.040465, -0.004702,
                                                 0.000149,  0.000170,  0.000005};

// The year's mean relative sunshine that Rietveld's coefficients are read at.
constexpr double minYearSunshineFraction = 0.1;

// What a plane needs per tilt, computed once for the twelve months.
struct Plane
{
    SolarGeometry::SineCosine tilt;
    double skyView = 0.0;    // (1 + cos tilt) / 2
    double groundView = 0.0; // (1 - cos tilt) / 2
    DiffuseAngularFactors angular;
};

Plane planeOf(double tiltDeg)
{
    const SolarGeometry::SineCosine tilt = SolarGeometry::sineCosineOfDegrees(tiltDeg);
    return {tilt, (1.0 + tilt.cos) / 2.0, (1.0 - tilt.cos) / 2.0, diffuseAngularFactors(tiltDeg)};
}

struct PlaneHour
{
    double beam = 0.0; // kWh/m2 in the hour
    double sky = 0.0;
    double ground = 0.0;
    double meanCosIncidence = 0.0;
};

// `incident` is the integral of the sun's cos(incidence) on the plane over the hour.
PlaneHour planeHour(const SolarHour &hour, double incident, const Plane &plane)
{
    PlaneHour result;
    const double span = hour.to - hour.from;
    const double zenith = hour.meanCosZenith * span;
    result.meanCosIncidence = incident / span;
    result.beam = zenith > 0.0 ? hour.beamKWhM2 * incident / zenith : 0.0;
    const double circumsolar =
        result.meanCosIncidence / std::max(circumsolarFloor, hour.meanCosZenith);
    const PerezBrightening &f = hour.brightening;
    result.sky = std::max(0.0, hour.diffuseKWhM2 *
                                   ((1.0 - f.circumsolar) * plane.skyView +
                                    f.circumsolar * circumsolar + f.horizon * plane.tilt.sin));
    result.ground = hour.globalKWhM2 * groundAlbedo * plane.groundView;
    return result;
}

// kWh per kWp in the hour, before the system loss.
double hourEnergy(const SolarMonth &month, const SolarHour &hour, double incident,
                  const Plane &plane)
{
    const PlaneHour on = planeHour(hour, incident, plane);
    const double toWm2 = 1000.0 / hour.sunUpHours;
    const double planeWm2 = (on.beam + on.sky + on.ground) * toWm2;
    const double effectiveWm2 = (on.beam * beamAngularFactor(on.meanCosIncidence) +
                                 on.sky * plane.angular.sky + on.ground * plane.angular.ground) *
                                toWm2;
    return modulePowerKWPerKWp(effectiveWm2,
                               moduleTemperatureC(month.temperatureC, planeWm2, month.windMs)) *
           hour.sunUpHours;
}

bool sameBits(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Whether two hours have the same sun: all that an hour's energy on a plane depends on besides
// its incidence.
bool sameSun(const SolarHour &a, const SolarHour &b)
{
    return sameBits(a.to - a.from, b.to - b.from) && sameBits(a.sunUpHours, b.sunUpHours) &&
           sameBits(a.globalKWhM2, b.globalKWhM2) && sameBits(a.diffuseKWhM2, b.diffuseKWhM2) &&
           sameBits(a.beamKWhM2, b.beamKWhM2) && sameBits(a.meanCosZenith, b.meanCosZenith) &&
           sameBits(a.brightening.circumsolar, b.brightening.circumsolar) &&
           sameBits(a.brightening.horizon, b.brightening.horizon);
}

enum class SameSun { Recompute, Reuse };

// kWh per kWp on the month's mean day, before the system loss. With SameSun::Reuse an hour
// whose sun and incidence are bit for bit those of an earlier hour (the afternoon mirroring the
// morning on a plane facing the equator) takes that hour's energy instead of working it out
// again; the sum runs in the same order, so the day's energy is the same to the last bit.
double dayEnergy(const SolarMonth &month, const Plane &plane,
                 const SolarGeometry::Incidence &incidence, SameSun sameSun)
{
    if (month.hourCount == 0)
        return 0.0;
    const double extremum = std::hypot(incidence.b, incidence.c);
    std::array<double, 24> incidents{};
    std::array<double, 24> energies{};
    double energy = 0.0;
    for (int h = 0; h < month.hourCount; ++h) {
        const auto i = std::size_t(h);
        const SolarHour &hour = month.hours[i];
        incidents[i] = hourIncidenceIntegral(incidence, hour, extremum);
        const int back = month.sameSunHoursBack[i];
        if (sameSun == SameSun::Reuse && back > 0 &&
            sameBits(incidents[i - std::size_t(back)], incidents[i]))
            energies[i] = energies[i - std::size_t(back)];
        else
            energies[i] = hourEnergy(month, hour, incidents[i], plane);
        energy += energies[i];
    }
    return energy;
}

double monthEnergy(std::size_t month, double kWp, double dayEnergyKWh)
{
    const QList<int> &days = RuleEstimate::daysInMonth();
    return kWp * days[qsizetype(month)] * (1.0 - systemLoss) * dayEnergyKWh;
}

double yearSunshinePercent(const ClimateStation &station)
{
    return std::accumulate(station.sunshinePercent.begin(), station.sunshinePercent.end(), 0.0) /
           double(station.sunshinePercent.size());
}

} // namespace

double hourIncidenceIntegral(const SolarGeometry::Incidence &incidence, const SolarHour &hour)
{
    return hourIncidenceIntegral(incidence, hour, std::hypot(incidence.b, incidence.c));
}

double hourIncidenceIntegral(const SolarGeometry::Incidence &incidence, const SolarHour &hour,
                             double extremum)
{
    const auto [a, b, c] = incidence;
    const double atFrom = a + b * hour.cosFrom + c * hour.sinFrom;
    const double atTo = a + b * hour.cosTo + c * hour.sinTo;
    // The sines and cosines of the hour's ends are the place's; only an hour in which the sun
    // crosses the plane needs the general form. An hour is shorter than half a turn: an extremum
    // inside it shows in the slopes at its ends.
    const double slopeFrom = -b * hour.sinFrom + c * hour.cosFrom;
    const double slopeTo = -b * hour.sinTo + c * hour.cosTo;
    if (atFrom >= 0.0 && atTo >= 0.0 && !(slopeFrom < 0.0 && slopeTo > 0.0 && a - extremum < 0.0))
        return a * (hour.to - hour.from) + b * (hour.sinTo - hour.sinFrom) -
               c * (hour.cosTo - hour.cosFrom);
    if (atFrom <= 0.0 && atTo <= 0.0 && !(slopeFrom > 0.0 && slopeTo < 0.0 && a + extremum > 0.0))
        return 0.0;
    return SolarGeometry::positiveIncidenceIntegral(incidence, hour.from, hour.to);
}

AngstromCoefficients rietveldCoefficients(double yearSunshineFraction)
{
    const double s = std::clamp(yearSunshineFraction, minYearSunshineFraction, 1.0);
    return {0.10 + 0.24 * s, 0.38 + 0.08 / s};
}

double clearnessIndex(double sunshinePercent, double yearSunshinePercent)
{
    const AngstromCoefficients k = rietveldCoefficients(yearSunshinePercent / 100.0);
    return std::clamp(k.a + k.b * sunshinePercent / 100.0, 0.0, 1.0);
}

double iqbalDiffuseFraction(double sunshinePercent)
{
    return std::clamp(0.791 - 0.635 * sunshinePercent / 100.0, 0.0, 1.0);
}

double diffuseHourRatio(double hourAngleDeg, double sunsetHourAngleDeg)
{
    const double ws = radians(sunsetHourAngleDeg);
    const double w = radians(hourAngleDeg);
    const double shape = std::sin(ws) - ws * std::cos(ws);
    if (!(shape > 0.0) || std::abs(w) >= ws)
        return 0.0;
    return pi / 24.0 * (std::cos(w) - std::cos(ws)) / shape;
}

double globalHourRatio(double hourAngleDeg, double sunsetHourAngleDeg)
{
    // Collares-Pereira & Rabl's ratio is Liu & Jordan's times a + b cos w.
    const double ws = radians(sunsetHourAngleDeg);
    const double a = 0.409 + 0.5016 * std::sin(ws - pi / 3.0);
    const double b = 0.6609 - 0.4767 * std::sin(ws - pi / 3.0);
    return (a + b * std::cos(radians(hourAngleDeg))) *
           diffuseHourRatio(hourAngleDeg, sunsetHourAngleDeg);
}

double airMass(double zenithDeg)
{
    const double z = std::min(zenithDeg, 90.0);
    return 1.0 / (std::cos(radians(z)) + 0.50572 * std::pow(96.07995 - z, -1.6364));
}

PerezBrightening perezBrightening(double diffuseWm2, double beamNormalWm2, double zenithDeg,
                                  double extraterrestrialNormalWm2)
{
    if (!(diffuseWm2 > 0.0))
        return {};
    const double z = radians(std::min(zenithDeg, 90.0));
    const double zCubed = perezKappa * z * z * z;
    const double clearness = ((diffuseWm2 + beamNormalWm2) / diffuseWm2 + zCubed) / (1.0 + zCubed);
    const double brightness = diffuseWm2 * airMass(zenithDeg) / extraterrestrialNormalWm2;
    const auto bin = std::size_t(
        std::upper_bound(perezClearnessLimits.begin(), perezClearnessLimits.end(), clearness) -
        perezClearnessLimits.begin());
    const std::array<double, 6> &f = perezCoefficients[bin];
    return {std::max(0.0, f[0] + f[1] * brightness + f[2] * z),
            f[3] + f[4] * brightness + f[5] * z};
}

double beamAngularFactor(double cosIncidence)
{
    if (!(cosIncidence > 0.0))
        return 0.0;
    return (1.0 - std::exp(-cosIncidence / angularLossCoefficient)) /
           (1.0 - std::exp(-1.0 / angularLossCoefficient));
}

DiffuseAngularFactors diffuseAngularFactors(double tiltDeg)
{
    // Martin & Ruiz's fit for the diffuse and ground-reflected parts: c1 = 4 / (3 pi),
    // c2 = 0.5 a_r - 0.154.
    const double c1 = 4.0 / (3.0 * pi);
    const double c2 = 0.5 * angularLossCoefficient - 0.154;
    const double beta = radians(tiltDeg);
    const double sinBeta = std::sin(beta);
    const auto factor = [&](double x) {
        return 1.0 - std::exp(-(c1 * x + c2 * x * x) / angularLossCoefficient);
    };
    DiffuseAngularFactors result;
    result.sky = factor(sinBeta + (pi - beta - sinBeta) / (1.0 + std::cos(beta)));
    if (beta > 0.0)
        result.ground = factor(sinBeta + (beta - sinBeta) / (1.0 - std::cos(beta)));
    return result;
}

double moduleTemperatureC(double ambientC, double planeWm2, double windMs)
{
    return ambientC + planeWm2 / (faimanU0 + faimanU1 * std::max(0.0, windMs));
}

double modulePowerKWPerKWp(double effectiveWm2, double moduleTemperatureC)
{
    if (!(effectiveWm2 > 0.0))
        return 0.0;
    const double g = effectiveWm2 / 1000.0;
    const double l = std::log(g);
    const double t = moduleTemperatureC - 25.0;
    const auto &k = huldCoefficients;
    const double efficiency =
        1.0 + k[0] * l + k[1] * l * l + t * (k[2] + k[3] * l + k[4] * l * l) + k[5] * t * t;
    return std::max(0.0, g * efficiency);
}

SolarMonth solarMonth(double latitudeDeg, int month, double sunshinePercent,
                      double yearSunshinePercent, double temperatureC, double windMs)
{
    const int day = SolarGeometry::meanDaysOfMonths[std::size_t(month)];
    SolarMonth result;
    result.declinationDeg = SolarGeometry::declinationDeg(day);
    result.sunsetHourAngleDeg =
        SolarGeometry::sunsetHourAngleDeg(latitudeDeg, result.declinationDeg);
    result.extraterrestrialKWhM2 = SolarGeometry::extraterrestrialDailyKWhM2(latitudeDeg, day);
    result.temperatureC = temperatureC;
    result.windMs = windMs;
    if (!(result.extraterrestrialKWhM2 > 0.0))
        return result;
    result.clearnessIndex = clearnessIndex(sunshinePercent, yearSunshinePercent);
    result.globalKWhM2 = result.extraterrestrialKWhM2 * result.clearnessIndex;
    result.diffuseFraction = iqbalDiffuseFraction(sunshinePercent);

    // The hours of the day with the sun up, each with the ratios at the middle of its sunlit
    // part; scaled so that they add up to the day's global and diffuse irradiation.
    const double ws = radians(result.sunsetHourAngleDeg);
    const double lat = radians(latitudeDeg);
    const double decl = radians(result.declinationDeg);
    const double sinProduct = std::sin(lat) * std::sin(decl);
    const double cosProduct = std::cos(lat) * std::cos(decl);
    double globalSum = 0.0;
    double diffuseSum = 0.0;
    for (int h = 0; h < 24; ++h) {
        const double from = std::max(-ws, (h - 12) * hourAngleStep);
        const double to = std::min(ws, (h - 11) * hourAngleStep);
        if (!(to > from))
            continue;
        SolarHour &hour = result.hours[std::size_t(result.hourCount++)];
        hour.from = from;
        hour.to = to;
        hour.sinFrom = std::sin(from);
        hour.cosFrom = std::cos(from);
        hour.sinTo = std::sin(to);
        hour.cosTo = std::cos(to);
        hour.sunUpHours = (to - from) / hourAngleStep;
        hour.meanCosZenith =
            std::max(0.0, sinProduct + cosProduct * (hour.sinTo - hour.sinFrom) / (to - from));
        const double middle = degrees((from + to) / 2.0);
        hour.globalKWhM2 = globalHourRatio(middle, result.sunsetHourAngleDeg) * hour.sunUpHours;
        hour.diffuseKWhM2 = diffuseHourRatio(middle, result.sunsetHourAngleDeg) * hour.sunUpHours;
        globalSum += hour.globalKWhM2;
        diffuseSum += hour.diffuseKWhM2;
    }
    const double diffuseDay = result.globalKWhM2 * result.diffuseFraction;
    const double extraterrestrialNormalWm2 =
        SolarGeometry::solarConstantWm2 * SolarGeometry::eccentricityFactor(day);
    for (int h = 0; h < result.hourCount; ++h) {
        SolarHour &hour = result.hours[std::size_t(h)];
        hour.globalKWhM2 =
            globalSum > 0.0 ? result.globalKWhM2 * hour.globalKWhM2 / globalSum : 0.0;
        hour.diffuseKWhM2 = diffuseSum > 0.0 ? diffuseDay * hour.diffuseKWhM2 / diffuseSum : 0.0;
        hour.diffuseKWhM2 = std::min(hour.diffuseKWhM2, hour.globalKWhM2);
        hour.beamKWhM2 = hour.globalKWhM2 - hour.diffuseKWhM2;
        if (hour.meanCosZenith > 0.0) {
            const double toWm2 = 1000.0 / hour.sunUpHours;
            hour.brightening = perezBrightening(
                hour.diffuseKWhM2 * toWm2, hour.beamKWhM2 * toWm2 / hour.meanCosZenith,
                degrees(std::acos(std::min(1.0, hour.meanCosZenith))), extraterrestrialNormalWm2);
        }
    }
    for (int h = 1; h < result.hourCount; ++h) {
        for (int earlier = 0; earlier < h; ++earlier) {
            if (sameSun(result.hours[std::size_t(earlier)], result.hours[std::size_t(h)])) {
                result.sameSunHoursBack[std::size_t(h)] = std::uint8_t(h - earlier);
                break;
            }
        }
    }
    return result;
}

SolarYear solarYear(const ClimateStation &station, double latitudeDeg)
{
    SolarYear year;
    year.latitudeDeg = latitudeDeg;
    const double yearSunshine = yearSunshinePercent(station);
    for (std::size_t m = 0; m < year.months.size(); ++m)
        year.months[m] = solarMonth(latitudeDeg, int(m), station.sunshinePercent[m], yearSunshine,
                                    station.temperatureC[m], station.windMs[m]);
    return year;
}

double planeOfArrayKWhM2(const SolarMonth &month, double latitudeDeg, double tiltDeg,
                         double azimuthDeg)
{
    const Plane plane = planeOf(tiltDeg);
    const SolarGeometry::Incidence incidence =
        SolarGeometry::incidenceOnPlane(latitudeDeg, month.declinationDeg, tiltDeg, azimuthDeg);
    double total = 0.0;
    for (int h = 0; h < month.hourCount; ++h) {
        const SolarHour &hour = month.hours[std::size_t(h)];
        const PlaneHour on = planeHour(hour, hourIncidenceIntegral(incidence, hour), plane);
        total += on.beam + on.sky + on.ground;
    }
    return total;
}

double defaultAzimuthDeg(double latitudeDeg)
{
    return latitudeDeg < 0.0 ? 180.0 : 0.0;
}

MonthlyValues monthlyEnergyKWh(const SolarYear &year, double kWp, double tiltDeg, double azimuthDeg)
{
    const Plane plane = planeOf(tiltDeg);
    MonthlyValues energy{};
    for (std::size_t m = 0; m < year.months.size(); ++m) {
        const SolarMonth &month = year.months[m];
        const SolarGeometry::Incidence incidence = SolarGeometry::incidenceOnPlane(
            year.latitudeDeg, month.declinationDeg, tiltDeg, azimuthDeg);
        energy[m] = monthEnergy(m, kWp, dayEnergy(month, plane, incidence, SameSun::Recompute));
    }
    return energy;
}

MonthlyValues monthlyEnergyKWh(const ClimateStation &station, double latitudeDeg, double kWp,
                               double tiltDeg, double azimuthDeg)
{
    return monthlyEnergyKWh(solarYear(station, latitudeDeg), kWp, tiltDeg, azimuthDeg);
}

TiltYields yearYieldsKWhPerKWp(const SolarYear &year, double azimuthDeg)
{
    // The sines of the place, the months' declinations and the azimuth are the same for every
    // tilt: worked out once here, they give the very incidences that each plane would.
    const SolarGeometry::SineCosine latitude = SolarGeometry::sineCosineOfDegrees(year.latitudeDeg);
    const SolarGeometry::SineCosine azimuth = SolarGeometry::sineCosineOfDegrees(azimuthDeg);
    std::array<SolarGeometry::SineCosine, 12> declinations{};
    for (std::size_t m = 0; m < year.months.size(); ++m)
        declinations[m] = SolarGeometry::sineCosineOfDegrees(year.months[m].declinationDeg);
    TiltYields yields{};
    for (std::size_t t = 0; t < yields.size(); ++t) {
        const double tiltDeg = minTiltDeg + double(t);
        const Plane plane = planeOf(tiltDeg);
        MonthlyValues energy{};
        for (std::size_t m = 0; m < year.months.size(); ++m) {
            const SolarGeometry::Incidence incidence =
                SolarGeometry::incidenceOnPlane(latitude, declinations[m], plane.tilt, azimuth);
            energy[m] =
                monthEnergy(m, 1.0, dayEnergy(year.months[m], plane, incidence, SameSun::Reuse));
        }
        yields[t] = yearTotal(energy);
    }
    return yields;
}

int optimalTiltDeg(const SolarYear &year, double azimuthDeg)
{
    const TiltYields yields = yearYieldsKWhPerKWp(year, azimuthDeg);
    int best = 0;
    double bestYield = -1.0;
    for (std::size_t t = 0; t < yields.size(); ++t) {
        if (yields[t] > bestYield) {
            bestYield = yields[t];
            best = int(minTiltDeg) + int(t);
        }
    }
    return best;
}

int optimalTiltDeg(const ClimateStation &station, double latitudeDeg, double azimuthDeg)
{
    return optimalTiltDeg(solarYear(station, latitudeDeg), azimuthDeg);
}

} // namespace PhysicalSolar
