#pragma once

#include "engine/ClimateStation.h"
#include "engine/PowerCurve.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

// The wind half of the physically based estimate: the station's monthly 10 m wind over open
// ground carried to the site's roughness by the geostrophic drag law and up to the hub by the
// site's logarithmic profile, spread by a Weibull distribution, through the turbine's power
// curve at the month's air density.
namespace PhysicalWind {

// Terrain around the turbine, by its roughness length.
enum class SiteType { Open, Rural, Suburban, Urban };

double roughnessLengthM(SiteType site);
// "open", "rural", "suburban", "urban".
QString siteName(SiteType site);
std::optional<SiteType> siteFromName(QStringView name);

constexpr SiteType defaultSite = SiteType::Rural;
constexpr double anemometerHeightM = 10.0;
// Station anemometers stand over open ground (the European Wind Atlas's class 1).
constexpr double stationRoughnessM = 0.03;
constexpr double defaultHubHeightM = 15.0;
constexpr double minHubHeightM = 3.0;
constexpr double maxHubHeightM = 60.0;
// Availability, electrical and turbulence losses together.
constexpr double lossFactor = 0.85;
// Density of the standard atmosphere at sea level, to which power curves refer.
constexpr double standardAirDensity = 1.225;
// Sub-step of the integration over wind speed; an eighth of it changes a year by far less
// than 0.1 %.
constexpr double integrationStepMs = 0.25;

// The shape of the month's wind speed distribution; 2 is the Rayleigh distribution.
constexpr double defaultWeibullK = 2.0;
constexpr double minWeibullK = 1.2;
constexpr double maxWeibullK = 3.0;
bool isValidWeibullK(double k);

// The geostrophic drag law of the European Wind Atlas (Troen & Petersen 1989):
// G = (u* / kappa) sqrt((ln(u* / (f z0)) - A)^2 + B^2).
constexpr double vonKarman = 0.4;
constexpr double dragLawA = 1.8;
constexpr double dragLawB = 4.5;
constexpr double earthAngularVelocity = 7.2921e-5; // rad/s
// f = 2 Omega sin(max(|latitude|, 10 degrees)): the law does not hold at the equator.
double coriolisParameter(double latitudeDeg);
// The geostrophic wind above a surface of roughness `roughnessM` with friction velocity
// `frictionVelocityMs`.
double geostrophicWindMs(double frictionVelocityMs, double roughnessM, double coriolis);
// The friction velocity that the geostrophic wind `geostrophicMs` gives over that surface: the
// inverse of geostrophicWindMs, to 1e-9 relative.
double frictionVelocityMs(double geostrophicMs, double roughnessM, double coriolis);

// Wind at the hub over a site of roughness `roughnessM` from the station's 10 m wind over open
// ground: the same geostrophic wind above both, the site's log profile below it. Over open
// ground this is the log law v10 ln(h / z0) / ln(10 / z0).
double hubWindSpeed(double windAt10mMs, double hubHeightM, double roughnessM, double latitudeDeg);

// Pressure of the standard atmosphere at an altitude, in Pa.
double airPressurePa(double altitudeM);
// Air density from the standard pressure at the altitude and the air temperature, kg/m3.
double airDensity(double altitudeM, double temperatureC);

// Gamma(1 + 1/k): the Weibull scale of a mean speed is the mean over it.
double weibullMeanOverScale(double k);

// The power curve's nodes of two-point Gauss-Legendre on sub-steps of at most `stepMs` within
// each of its segments, made once per curve: every distribution the estimate integrates the
// curve against reuses them, so a mean power costs two exponentials per node with output.
class CurveQuadrature
{
public:
    CurveQuadrature() = default;
    explicit CurveQuadrature(const PowerCurve &curve, double stepMs = integrationStepMs);

    // Mean output in kW under the Weibull distribution of that mean speed and shape k
    // (c = mean / Gamma(1 + 1/k)), up to where less than e^-50 of it is left.
    double meanPowerKW(double meanSpeedMs, double k) const;

private:
    std::vector<double> m_logSpeed;          // ln u of each node with output, ascending
    std::vector<double> m_weightedPowerPerU; // weight x P(u) / u
};

// The same for one distribution, nodes made on the spot.
double weibullMeanPowerKW(const PowerCurve &curve, double meanSpeedMs, double k,
                          double stepMs = integrationStepMs);

// What the energy of a month depends on besides the turbine: the wind at the hub and the air
// density, month by month.
struct MonthlyWind
{
    MonthlyValues hubWindMs{};
    MonthlyValues airDensity{};
};

// Each month's hub wind (the station's 10 m wind carried by hubWindSpeed at the place's
// latitude) and the air density at `altitudeM` and the month's mean temperature.
MonthlyWind monthlyWind(const ClimateStation &station, double altitudeM, double latitudeDeg,
                        double hubHeightM, SiteType site);

// Net energy of `quantity` turbines in each month, kWh: hours of the month times the mean
// output at the hub wind times `speedFactor` under Weibull(k), scaled by the month's air
// density over the standard one, times the loss factor.
MonthlyValues monthlyEnergyKWh(const MonthlyWind &wind, const CurveQuadrature &curve, double k,
                               qint64 quantity, double speedFactor = 1.0);

// The same from a station, for one turbine setting.
MonthlyValues monthlyEnergyKWh(const ClimateStation &station, double altitudeM, double latitudeDeg,
                               const Turbine &turbine, qint64 quantity, double hubHeightM,
                               SiteType site, double k = defaultWeibullK,
                               double stepMs = integrationStepMs);

// The year's energy within which the estimate plausibly lies, kWh: low, high.
using EnergyRange = std::array<double, 2>;

// The hub wind's uncertainty the range spans (year-to-year variation, the climatology's
// decades, the station's representativeness) and the shape's.
constexpr double rangeWindFactor = 0.1;
constexpr double rangeShapeStep = 0.4;

// Low: the least year over k' in {k - 0.4, k, k + 0.4} (within 1.2-3.0) with every hub wind
// x 0.9; high: the most with every hub wind x 1.1.
EnergyRange yearRangeKWh(const MonthlyWind &wind, const CurveQuadrature &curve, double k,
                         qint64 quantity);

// Probability density (per m/s) of `speedMs` under the Weibull distribution of that mean speed
// and shape, as the energy integral weighs it; 0 where the integral stops and for no wind.
double weibullDensity(double speedMs, double meanSpeedMs, double k);

// Each month's mean wind at the hub (see hubWindSpeed).
MonthlyValues monthlyHubWindMs(const ClimateStation &station, double hubHeightM, SiteType site,
                               double latitudeDeg);

// The year's density of hub-height wind: the months' Weibull densities weighted by their
// hours, so that it is the distribution the year's energy is integrated against.
double yearWindDensity(const MonthlyValues &hubWindMs, double k, double speedMs);
// The year's mean hub-height wind, the months weighted by their hours.
double yearMeanWindMs(const MonthlyValues &hubWindMs);

// The small-turbine rating figures (AWEA 9.1-2009, IEC 61400-2 practice): the curve's power at
// 11 m/s, and the energy of a year at a Rayleigh mean of 5 m/s at 1.225 kg/m3 with no losses.
constexpr double referenceSpeedMs = 11.0;
constexpr double referenceMeanWindMs = 5.0;
double referencePowerKW(const PowerCurve &curve);
double referenceAnnualKWh(const PowerCurve &curve);

// The power coefficient P / (rho A u^3 / 2) at sea-level density can exceed no turbine's Betz
// limit (16/27, as rating standards round it); a curve that claims more is not a real one.
constexpr double betzLimit = 0.593;
struct PowerCoefficientPeak
{
    double coefficient = 0.0;
    double speedMs = 0.0;
};
// The curve's highest power coefficient over every speed (between its points too, where a
// steep segment may peak), for the turbine's rotor.
PowerCoefficientPeak peakPowerCoefficient(const Turbine &turbine);
// Winds up to this speed carry energy at windy sites: a curve that ends before says nothing
// of them and counts no output there.
constexpr double curveCoverageMs = 20.0;

// A turbine and the wind its hub sees at a place, as the power-curve chart draws them.
struct TurbineSite
{
    Turbine turbine;
    double hubHeightM = defaultHubHeightM;
    std::optional<MonthlyValues> hubWindMs; // none without a climate station near enough
    double weibullK = defaultWeibullK;

    friend bool operator==(const TurbineSite &, const TurbineSite &) = default;
};

} // namespace PhysicalWind
