#pragma once

#include "engine/ClimateStation.h"
#include "engine/PhysicalWind.h"
#include "engine/PowerCurve.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

// The physically based estimate of a place: its climate station, the turbines' and the
// modules' monthly energy. Numbers are unrounded.
namespace PhysicalEstimate {

// Where the estimate is made. A place of the municipality table knows its altitude; any other
// point leaves it empty.
struct Place
{
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<double> altitudeM;
};

// What is installed. Ranges: hub 3-60 m, Weibull shape 1.2-3.0, tilt 0-90, azimuth -180-180
// (0 south, -90 east, 90 west), kWp above 0, quantity at least 1; no tilt means the yearly
// optimum, no azimuth facing the equator. The validity helpers below check each.
struct Options
{
    Turbine turbine;
    qint64 quantity = 1;
    double hubHeightM = PhysicalWind::defaultHubHeightM;
    PhysicalWind::SiteType site = PhysicalWind::defaultSite;
    double weibullK = PhysicalWind::defaultWeibullK;
    double kWp = 1.0;
    std::optional<double> tiltDeg;
    std::optional<double> azimuthDeg;

    friend bool operator==(const Options &, const Options &) = default;
};

struct Station
{
    QString id;
    QString name;
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<double> elevationM;
    double distanceKm = 0.0;

    friend bool operator==(const Station &, const Station &) = default;
};

struct Wind
{
    QString turbine;
    double ratedKW = 0.0;
    double rotorM = 0.0;
    qint64 quantity = 1;
    double hubHeightM = 0.0;
    PhysicalWind::SiteType site = PhysicalWind::defaultSite;
    double roughnessM = 0.0;
    double weibullK = PhysicalWind::defaultWeibullK;
    double lossFactor = 0.0;
    MonthlyValues monthlyKWh{};
    double annualKWh = 0.0;
    double capacityFactor = 0.0; // annual energy over rated power times quantity times 8760 h
    PhysicalWind::EnergyRange rangeKWh{}; // the year's plausible low and high
    // The turbine's rating figures (one turbine): power at 11 m/s, a year at a 5 m/s mean.
    double referencePowerKW = 0.0;
    double referenceAnnualKWh = 0.0;

    friend bool operator==(const Wind &, const Wind &) = default;
};

// The 10th and 90th percentiles of the yearly PV ratio ours / PVGIS 5.2 over the lowland nodes
// of the European grid the tests compare with (README, "Validation"): the estimate's range is
// [estimate / p90, estimate / p10], never narrower than the year-to-year variation.
constexpr double pvRatioP10 = 0.9145;
constexpr double pvRatioP90 = 1.0732;
constexpr double pvMinRangeShare = 0.05;

// The lower and upper ends of that range for a yearly PV energy.
std::array<double, 2> pvRangeKWh(double annualKWh);

struct Pv
{
    double kWp = 0.0;
    double tiltDeg = 0.0;
    double azimuthDeg = 0.0;
    MonthlyValues monthlyKWh{};
    double annualKWh = 0.0;
    double specificYield = 0.0;       // kWh per kWp and year
    std::array<double, 2> rangeKWh{}; // the yearly energy's likely range, low and high

    friend bool operator==(const Pv &, const Pv &) = default;
};

// What the reader of an estimate should know about its quality, each with a stable code.
enum class Warning { FarStation, LowWind, RoughSite, UnknownAltitude };

// The station lies farther than this: its climate may not be the place's.
constexpr double farStationKm = 100.0;
// Below this capacity factor a turbine hardly pays for its own standby.
constexpr double lowCapacityFactor = 0.02;

// "farStation", "lowWind", "roughSite", "unknownAltitude".
QString warningCode(Warning warning);
// The warning as one short clause (lower case, as it follows "Attenzione: ") for the card and
// the report.
QString warningText(Warning warning);

struct Estimate
{
    Station station;
    Wind wind;
    Pv pv;
    std::vector<Warning> warnings; // in the order of the enumeration

    friend bool operator==(const Estimate &, const Estimate &) = default;
};

// Stations nearer than this are candidates for a place of known altitude.
constexpr double candidateStationKm = 50.0;
// A candidate's elevation may differ from the place's altitude by at most this.
constexpr double maxAltitudeGapM = 500.0;

// A station elevation of 0 or none says nothing of the station's height.
std::optional<double> knownElevation(const std::optional<double> &elevationM);

// The station a place uses: for a place of known altitude, the nearest station within 50 km
// whose known elevation lies within 500 m of it; otherwise the nearest station. Nothing when
// that lies more than maxStationDistanceKm away or the position is not finite.
std::optional<StationMatch> chooseStation(const ClimateStations &stations, const Place &place);

// The wind half alone at `place` with its station already chosen: what comparing turbines at
// one place needs.
Wind windEstimate(const ClimateStation &station, const Place &place, const Options &options);

// The estimate for valid options; nothing when no station lies near enough.
std::optional<Estimate> estimate(const ClimateStations &stations, const Place &place,
                                 const Options &options);

// "Nessuna stazione climatica entro 300 km": the text for a missing estimate.
QString noStationMessage();
// "Il punto non è sulla terraferma": the text for a point at sea.
QString notOnLandMessage();

bool isValidHubHeight(double metres);
bool isValidWeibullK(double k);
bool isValidTilt(double degrees);
bool isValidAzimuth(double degrees);
// The largest PV system of the estimate, as the window offers it: a house's or a farm's roof.
constexpr double maxKWp = 100.0;
bool isValidKWp(double kWp);
bool isValidQuantity(qint64 quantity);
bool isValidPosition(double latitude, double longitude);

} // namespace PhysicalEstimate
