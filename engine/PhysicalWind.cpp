#include "engine/PhysicalWind.h"

#include "engine/RuleEstimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

namespace PhysicalWind {

namespace {

struct SiteEntry
{
    SiteType site;
    const char16_t *name;
    double roughnessM;
};

constexpr std::array<SiteEntry, 4> sites{{
    {SiteType::Open, u"open", 0.03},
    {SiteType::Rural, u"rural", 0.1},
    {SiteType::Suburban, u"suburban", 0.4},
    {SiteType::Urban, u"urban", 1.0},
}};

const SiteEntry &entry(SiteType site)
{
    return *std::find_if(sites.begin(), sites.end(),
                         [site](const SiteEntry &e) { return e.site == site; });
}

constexpr double gasConstantDryAir = 287.05; // J/(kg K)
constexpr double celsiusOffset = 273.15;
constexpr double seaLevelPressurePa = 101325.0;
// Beyond (u / c)^2 = 50 less than e^-50 (2e-22) of the distribution is left: nothing a kWh
// figure can show. Stopping there also keeps exp() away from arguments that underflow, which
// take glibc's slow path.
constexpr double tailCut = 50.0;

constexpr double hoursPerYear = 8760.0;
const double logTailCut = std::log(tailCut);

// Two-point Gauss-Legendre nodes on [-1, 1].
const double gaussNode = 1.0 / std::sqrt(3.0);

} // namespace

double roughnessLengthM(SiteType site)
{
    return entry(site).roughnessM;
}

QString siteName(SiteType site)
{
    return QString::fromUtf16(entry(site).name);
}

std::optional<SiteType> siteFromName(QStringView name)
{
    for (const SiteEntry &e : sites) {
        if (name == QStringView(e.name))
            return e.site;
    }
    return std::nullopt;
}

bool isValidWeibullK(double k)
{
    return k >= minWeibullK && k <= maxWeibullK;
}

double coriolisParameter(double latitudeDeg)
{
    constexpr double minLatitudeDeg = 10.0;
    const double latitude = std::max(std::abs(latitudeDeg), minLatitudeDeg);
    return 2.0 * earthAngularVelocity * std::sin(latitude * std::numbers::pi / 180.0);
}

double geostrophicWindMs(double frictionVelocityMs, double roughnessM, double coriolis)
{
    if (!(frictionVelocityMs > 0.0))
        return 0.0;
    const double l = std::log(frictionVelocityMs / (coriolis * roughnessM)) - dragLawA;
    return frictionVelocityMs / vonKarman * std::sqrt(l * l + dragLawB * dragLawB);
}

double frictionVelocityMs(double geostrophicMs, double roughnessM, double coriolis)
{
    if (!(geostrophicMs > 0.0) || !std::isfinite(geostrophicMs))
        return 0.0;
    // In t = ln u* the law reads F(t) = t + ln(sqrt(L^2 + B^2)) - ln(kappa G) = 0 with
    // L = t - ln(f z0) - A: F' = 1 + L / (L^2 + B^2) lies within 1 -+ 1 / (2B), so Newton's
    // steps converge from any start, in a handful of steps.
    const double logSurface = std::log(coriolis * roughnessM) + dragLawA;
    const double target = std::log(vonKarman * geostrophicMs);
    const double b2 = dragLawB * dragLawB;
    double t = target - std::log(dragLawB);
    for (int i = 0; i < 100; ++i) {
        const double l = t - logSurface;
        const double f = t + 0.5 * std::log(l * l + b2) - target;
        const double step = f / (1.0 + l / (l * l + b2));
        t -= step;
        if (std::abs(step) < 1e-12)
            break;
    }
    return std::exp(t);
}

double hubWindSpeed(double windAt10mMs, double hubHeightM, double roughnessM, double latitudeDeg)
{
    if (!(windAt10mMs > 0.0))
        return 0.0;
    const double referenceLog = std::log(anemometerHeightM / stationRoughnessM);
    if (roughnessM == stationRoughnessM)
        return windAt10mMs * std::log(hubHeightM / roughnessM) / referenceLog;
    const double f = coriolisParameter(latitudeDeg);
    const double referenceFriction = vonKarman * windAt10mMs / referenceLog;
    const double geostrophic = geostrophicWindMs(referenceFriction, stationRoughnessM, f);
    const double siteFriction = frictionVelocityMs(geostrophic, roughnessM, f);
    return siteFriction / vonKarman * std::log(hubHeightM / roughnessM);
}

double airPressurePa(double altitudeM)
{
    return seaLevelPressurePa * std::pow(1.0 - 2.25577e-5 * altitudeM, 5.25588);
}

double airDensity(double altitudeM, double temperatureC)
{
    return airPressurePa(altitudeM) / (gasConstantDryAir * (temperatureC + celsiusOffset));
}

double weibullMeanOverScale(double k)
{
    return std::tgamma(1.0 + 1.0 / k);
}

CurveQuadrature::CurveQuadrature(const PowerCurve &curve, double stepMs)
{
    const std::size_t count = std::min(curve.speedsMs.size(), curve.powerKW.size());
    if (count < 2 || !(stepMs > 0.0))
        return;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const double lo = std::max(0.0, curve.speedsMs[i]);
        const double hi = curve.speedsMs[i + 1];
        if (!(hi > lo))
            continue;
        const double p0 = curve.powerKW[i];
        const double slope =
            (curve.powerKW[i + 1] - p0) / (curve.speedsMs[i + 1] - curve.speedsMs[i]);
        const double base = curve.speedsMs[i];
        // At least one sub-step, and a bound that no real curve comes near.
        const int steps = int(std::clamp(std::ceil((hi - lo) / stepMs), 1.0, 1e6));
        const double h = (hi - lo) / steps;
        for (int s = 0; s < steps; ++s) {
            const double mid = lo + (s + 0.5) * h;
            for (const double offset : {-gaussNode, gaussNode}) {
                const double u = mid + offset * h / 2.0;
                const double power = std::max(0.0, p0 + slope * (u - base));
                if (!(power > 0.0))
                    continue;
                m_logSpeed.push_back(std::log(u));
                m_weightedPowerPerU.push_back(power * h / 2.0 / u);
            }
        }
    }
}

double CurveQuadrature::meanPowerKW(double meanSpeedMs, double k) const
{
    if (!(meanSpeedMs > 0.0) || !(k > 0.0))
        return 0.0;
    // f(u) = (k / u) x e^-x with x = (u / c)^k = exp(k (ln u - ln c)).
    const double logScale = std::log(meanSpeedMs / weibullMeanOverScale(k));
    const double logTop = logScale + logTailCut / k;
    double sum = 0.0;
    for (std::size_t i = 0; i < m_logSpeed.size() && m_logSpeed[i] < logTop; ++i) {
        const double x = std::exp(k * (m_logSpeed[i] - logScale));
        sum += m_weightedPowerPerU[i] * x * std::exp(-x);
    }
    return sum * k;
}

double weibullMeanPowerKW(const PowerCurve &curve, double meanSpeedMs, double k, double stepMs)
{
    return CurveQuadrature(curve, stepMs).meanPowerKW(meanSpeedMs, k);
}

MonthlyWind monthlyWind(const ClimateStation &station, double altitudeM, double latitudeDeg,
                        double hubHeightM, SiteType site)
{
    MonthlyWind wind;
    wind.hubWindMs = monthlyHubWindMs(station, hubHeightM, site, latitudeDeg);
    for (std::size_t m = 0; m < wind.airDensity.size(); ++m)
        wind.airDensity[m] = airDensity(altitudeM, station.temperatureC[m]);
    return wind;
}

MonthlyValues monthlyEnergyKWh(const MonthlyWind &wind, const CurveQuadrature &curve, double k,
                               qint64 quantity, double speedFactor)
{
    const QList<int> &days = RuleEstimate::daysInMonth();
    MonthlyValues energy{};
    for (std::size_t m = 0; m < energy.size(); ++m) {
        const double hours = 24.0 * days[qsizetype(m)];
        energy[m] = hours * curve.meanPowerKW(wind.hubWindMs[m] * speedFactor, k) *
                    wind.airDensity[m] / standardAirDensity * lossFactor * double(quantity);
    }
    return energy;
}

MonthlyValues monthlyEnergyKWh(const ClimateStation &station, double altitudeM, double latitudeDeg,
                               const Turbine &turbine, qint64 quantity, double hubHeightM,
                               SiteType site, double k, double stepMs)
{
    return monthlyEnergyKWh(monthlyWind(station, altitudeM, latitudeDeg, hubHeightM, site),
                            CurveQuadrature(turbine.curve, stepMs), k, quantity);
}

EnergyRange yearRangeKWh(const MonthlyWind &wind, const CurveQuadrature &curve, double k,
                         qint64 quantity)
{
    std::vector<double> shapes;
    for (const double shape : {k - rangeShapeStep, k, k + rangeShapeStep}) {
        const double clamped = std::clamp(shape, minWeibullK, maxWeibullK);
        if (std::find(shapes.begin(), shapes.end(), clamped) == shapes.end())
            shapes.push_back(clamped);
    }
    EnergyRange range{std::numeric_limits<double>::infinity(), 0.0};
    for (const double shape : shapes) {
        range[0] = std::min(range[0], yearTotal(monthlyEnergyKWh(wind, curve, shape, quantity,
                                                                 1.0 - rangeWindFactor)));
        range[1] = std::max(range[1], yearTotal(monthlyEnergyKWh(wind, curve, shape, quantity,
                                                                 1.0 + rangeWindFactor)));
    }
    return range;
}

double weibullDensity(double speedMs, double meanSpeedMs, double k)
{
    if (!(meanSpeedMs > 0.0) || !(speedMs > 0.0) || !(k > 0.0))
        return 0.0;
    const double scale = meanSpeedMs / weibullMeanOverScale(k);
    const double x = std::pow(speedMs / scale, k);
    if (!(x < tailCut))
        return 0.0;
    return k / speedMs * x * std::exp(-x);
}

MonthlyValues monthlyHubWindMs(const ClimateStation &station, double hubHeightM, SiteType site,
                               double latitudeDeg)
{
    const double roughness = roughnessLengthM(site);
    MonthlyValues wind{};
    for (std::size_t m = 0; m < wind.size(); ++m)
        wind[m] = hubWindSpeed(station.windMs[m], hubHeightM, roughness, latitudeDeg);
    return wind;
}

namespace {

// Sums f(month) weighted by the month's share of the year's hours.
template <typename PerMonth>
double hourWeighted(PerMonth perMonth)
{
    const QList<int> &days = RuleEstimate::daysInMonth();
    double sum = 0.0;
    double total = 0.0;
    for (qsizetype m = 0; m < 12; ++m) {
        sum += days[m] * perMonth(std::size_t(m));
        total += days[m];
    }
    return sum / total;
}

} // namespace

double yearWindDensity(const MonthlyValues &hubWindMs, double k, double speedMs)
{
    return hourWeighted([&](std::size_t m) { return weibullDensity(speedMs, hubWindMs[m], k); });
}

double yearMeanWindMs(const MonthlyValues &hubWindMs)
{
    return hourWeighted([&](std::size_t m) { return hubWindMs[m]; });
}

double referencePowerKW(const PowerCurve &curve)
{
    return curve.powerAt(referenceSpeedMs);
}

double referenceAnnualKWh(const PowerCurve &curve)
{
    return hoursPerYear * weibullMeanPowerKW(curve, referenceMeanWindMs, 2.0);
}

PowerCoefficientPeak peakPowerCoefficient(const Turbine &turbine)
{
    const PowerCurve &curve = turbine.curve;
    const double area = std::numbers::pi * turbine.rotorM * turbine.rotorM / 4.0;
    PowerCoefficientPeak peak;
    if (!(area > 0.0))
        return peak;
    const auto consider = [&](double u) {
        if (!(u > 0.0))
            return;
        const double coefficient =
            curve.powerAt(u) * 1000.0 / (0.5 * standardAirDensity * area * u * u * u);
        if (coefficient > peak.coefficient)
            peak = {coefficient, u};
    };
    const std::size_t count = std::min(curve.speedsMs.size(), curve.powerKW.size());
    for (std::size_t i = 0; i < count; ++i) {
        consider(curve.speedsMs[i]);
        if (i + 1 == count)
            break;
        // (p0 + s (u - u0)) / u^3 peaks where u = 1.5 (u0 - p0 / s).
        const double u0 = curve.speedsMs[i];
        const double p0 = std::max(0.0, curve.powerKW[i]);
        const double slope =
            (std::max(0.0, curve.powerKW[i + 1]) - p0) / (curve.speedsMs[i + 1] - u0);
        if (slope > 0.0) {
            const double u = 1.5 * (u0 - p0 / slope);
            if (u > u0 && u < curve.speedsMs[i + 1])
                consider(u);
        }
    }
    return peak;
}

} // namespace PhysicalWind
