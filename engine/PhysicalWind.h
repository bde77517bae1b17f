#pragma once

#include "engine/ClimateStation.h"
#include "engine/PowerCurve.h"

#include <QString>
#include <QStringView>

#include <optional>

// The wind half of the physically based estimate: the station's monthly 10 m wind carried to
// the hub by the logarithmic profile, spread by a Rayleigh distribution, through the turbine's
// power curve at the month's air density.
namespace PhysicalWind {

// Terrain around the turbine, by its roughness length.
enum class SiteType { Open, Rural, Suburban, Urban };

double roughnessLengthM(SiteType site);
// "open", "rural", "suburban", "urban".
QString siteName(SiteType site);
std::optional<SiteType> siteFromName(QStringView name);

constexpr SiteType defaultSite = SiteType::Rural;
constexpr double anemometerHeightM = 10.0;
constexpr double defaultHubHeightM = 15.0;
constexpr double minHubHeightM = 3.0;
constexpr double maxHubHeightM = 60.0;
// Availability, electrical and turbulence losses together.
constexpr double lossFactor = 0.85;
// Density of the standard atmosphere at sea level, to which power curves refer.
constexpr double standardAirDensity = 1.225;
// Sub-step of the integration over wind speed; halving it changes a year by far less than 0.1 %.
constexpr double integrationStepMs = 0.25;

// Wind at the hub from the wind at 10 m: v_h = v10 ln(h / z0) / ln(10 / z0).
double hubWindSpeed(double windAt10mMs, double hubHeightM, double roughnessM);

// Pressure of the standard atmosphere at an altitude, in Pa.
double airPressurePa(double altitudeM);
// Air density from the standard pressure at the altitude and the air temperature, kg/m3.
double airDensity(double altitudeM, double temperatureC);

// Mean output in kW of the curve under a Rayleigh distribution of that mean speed (Weibull
// k = 2, c = mean / Gamma(1.5)), integrated by two-point Gauss-Legendre on sub-steps of at most
// `stepMs` within each segment of the curve.
double rayleighMeanPowerKW(const PowerCurve &curve, double meanSpeedMs,
                           double stepMs = integrationStepMs);

// Net energy of `quantity` turbines in each month, kWh: hours of the month times the mean
// output at the station's wind carried to the hub, scaled by the month's air density at
// `altitudeM`, times the loss factor.
MonthlyValues monthlyEnergyKWh(const ClimateStation &station, double altitudeM,
                               const Turbine &turbine, qint64 quantity, double hubHeightM,
                               SiteType site, double stepMs = integrationStepMs);

// Probability density (per m/s) of `speedMs` under the Rayleigh distribution of that mean
// speed, as the energy integral weighs it; 0 where the integral stops and for no wind.
double rayleighDensity(double speedMs, double meanSpeedMs);

// Each month's mean wind at the hub: the station's 10 m wind carried up by the log profile.
MonthlyValues monthlyHubWindMs(const ClimateStation &station, double hubHeightM, SiteType site);

// The year's density of hub-height wind: the months' Rayleigh densities weighted by their
// hours, so that it is the distribution the year's energy is integrated against.
double yearWindDensity(const MonthlyValues &hubWindMs, double speedMs);
// The year's mean hub-height wind, the months weighted by their hours.
double yearMeanWindMs(const MonthlyValues &hubWindMs);

// A turbine and the wind its hub sees at a place, as the power-curve chart draws them.
struct TurbineSite
{
    Turbine turbine;
    double hubHeightM = defaultHubHeightM;
    std::optional<MonthlyValues> hubWindMs; // none without a climate station near enough

    friend bool operator==(const TurbineSite &, const TurbineSite &) = default;
};

} // namespace PhysicalWind
