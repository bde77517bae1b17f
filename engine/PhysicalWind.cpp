#include "engine/PhysicalWind.h"

#include "engine/RuleEstimate.h"

#include <algorithm>
#include <array>
#include <cmath>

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

// Gamma(1.5) = sqrt(pi) / 2: the Rayleigh scale is the mean speed over it.
constexpr double gammaOfOneAndAHalf = 0.88622692545275801365;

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

double hubWindSpeed(double windAt10mMs, double hubHeightM, double roughnessM)
{
    return windAt10mMs * std::log(hubHeightM / roughnessM) /
           std::log(anemometerHeightM / roughnessM);
}

double airPressurePa(double altitudeM)
{
    return seaLevelPressurePa * std::pow(1.0 - 2.25577e-5 * altitudeM, 5.25588);
}

double airDensity(double altitudeM, double temperatureC)
{
    return airPressurePa(altitudeM) / (gasConstantDryAir * (temperatureC + celsiusOffset));
}

double rayleighMeanPowerKW(const PowerCurve &curve, double meanSpeedMs, double stepMs)
{
    const std::size_t count = std::min(curve.speedsMs.size(), curve.powerKW.size());
    if (count < 2 || !(meanSpeedMs > 0.0) || !(stepMs > 0.0))
        return 0.0;
    const double scale = meanSpeedMs / gammaOfOneAndAHalf;
    const double inverseScaleSquared = 1.0 / (scale * scale);
    const double top = scale * std::sqrt(tailCut);
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const double lo = std::max(0.0, curve.speedsMs[i]);
        const double hi = std::min(top, curve.speedsMs[i + 1]);
        if (!(hi > lo))
            continue;
        const double p0 = curve.powerKW[i];
        const double slope =
            (curve.powerKW[i + 1] - p0) / (curve.speedsMs[i + 1] - curve.speedsMs[i]);
        const double base = curve.speedsMs[i];
        // At least one sub-step, and a bound that no real curve or wind comes near.
        const int steps = int(std::clamp(std::ceil((hi - lo) / stepMs), 1.0, 1e6));
        const double h = (hi - lo) / steps;
        for (int s = 0; s < steps; ++s) {
            const double mid = lo + (s + 0.5) * h;
            for (const double offset : {-gaussNode, gaussNode}) {
                const double u = mid + offset * h / 2.0;
                const double power = std::max(0.0, p0 + slope * (u - base));
                const double x2 = u * u * inverseScaleSquared;
                sum += power * 2.0 * u * inverseScaleSquared * std::exp(-x2) * h / 2.0;
            }
        }
    }
    return sum;
}

MonthlyValues monthlyEnergyKWh(const ClimateStation &station, double altitudeM,
                               const Turbine &turbine, qint64 quantity, double hubHeightM,
                               SiteType site, double stepMs)
{
    const double roughness = roughnessLengthM(site);
    const QList<int> &days = RuleEstimate::daysInMonth();
    MonthlyValues energy{};
    for (std::size_t m = 0; m < energy.size(); ++m) {
        const double hubWind = hubWindSpeed(station.windMs[m], hubHeightM, roughness);
        const double density = airDensity(altitudeM, station.temperatureC[m]);
        const double hours = 24.0 * days[qsizetype(m)];
        energy[m] = hours * rayleighMeanPowerKW(turbine.curve, hubWind, stepMs) * density /
                    standardAirDensity * lossFactor * double(quantity);
    }
    return energy;
}

double rayleighDensity(double speedMs, double meanSpeedMs)
{
    if (!(meanSpeedMs > 0.0) || !(speedMs > 0.0))
        return 0.0;
    const double scale = meanSpeedMs / gammaOfOneAndAHalf;
    const double x2 = speedMs * speedMs / (scale * scale);
    if (!(x2 < tailCut))
        return 0.0;
    return 2.0 * speedMs / (scale * scale) * std::exp(-x2);
}

MonthlyValues monthlyHubWindMs(const ClimateStation &station, double hubHeightM, SiteType site)
{
    const double roughness = roughnessLengthM(site);
    MonthlyValues wind{};
    for (std::size_t m = 0; m < wind.size(); ++m)
        wind[m] = hubWindSpeed(station.windMs[m], hubHeightM, roughness);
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

double yearWindDensity(const MonthlyValues &hubWindMs, double speedMs)
{
    return hourWeighted([&](std::size_t m) { return rayleighDensity(speedMs, hubWindMs[m]); });
}

double yearMeanWindMs(const MonthlyValues &hubWindMs)
{
    return hourWeighted([&](std::size_t m) { return hubWindMs[m]; });
}

} // namespace PhysicalWind
