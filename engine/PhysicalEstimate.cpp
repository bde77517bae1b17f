#include "engine/PhysicalEstimate.h"

#include "engine/PhysicalSolar.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace PhysicalEstimate {

namespace {

constexpr double hoursPerYear = 8760.0;

} // namespace

std::optional<double> knownElevation(const std::optional<double> &elevationM)
{
    if (!elevationM || *elevationM == 0.0)
        return std::nullopt;
    return elevationM;
}

std::optional<StationMatch> chooseStation(const ClimateStations &stations, const Place &place)
{
    if (!isValidPosition(place.latitude, place.longitude))
        return std::nullopt;
    if (place.altitudeM) {
        for (const StationMatch &candidate : stationsWithin(stations.points(), place.latitude,
                                                            place.longitude, candidateStationKm)) {
            const std::optional<double> elevation =
                knownElevation(stations.station(candidate.index).elevationM);
            if (elevation && std::abs(*elevation - *place.altitudeM) <= maxAltitudeGapM)
                return candidate;
        }
    }
    const std::optional<StationMatch> match =
        nearestStation(stations.points(), place.latitude, place.longitude);
    if (!match || match->distanceKm > maxStationDistanceKm)
        return std::nullopt;
    return match;
}

namespace {

std::vector<Warning> warningsOf(const Estimate &estimate, bool altitudeKnown)
{
    std::vector<Warning> warnings;
    if (estimate.station.distanceKm > farStationKm)
        warnings.push_back(Warning::FarStation);
    if (estimate.wind.capacityFactor < lowCapacityFactor)
        warnings.push_back(Warning::LowWind);
    if (estimate.wind.site == PhysicalWind::SiteType::Suburban ||
        estimate.wind.site == PhysicalWind::SiteType::Urban)
        warnings.push_back(Warning::RoughSite);
    if (!altitudeKnown)
        warnings.push_back(Warning::UnknownAltitude);
    return warnings;
}

} // namespace

namespace {

// The place's altitude, else the station's, else none (sea level, and a warning).
std::optional<double> altitudeOf(const Place &place, const ClimateStation &station)
{
    return place.altitudeM ? place.altitudeM : knownElevation(station.elevationM);
}

} // namespace

Wind windEstimate(const ClimateStation &station, const Place &place, const Options &options)
{
    Wind wind;
    wind.turbine = options.turbine.name;
    wind.ratedKW = options.turbine.ratedKW;
    wind.rotorM = options.turbine.rotorM;
    wind.quantity = options.quantity;
    wind.hubHeightM = options.hubHeightM;
    wind.site = options.site;
    wind.roughnessM = PhysicalWind::roughnessLengthM(options.site);
    wind.weibullK = options.weibullK;
    wind.lossFactor = PhysicalWind::lossFactor;
    const PhysicalWind::MonthlyWind monthly =
        PhysicalWind::monthlyWind(station, altitudeOf(place, station).value_or(0.0), place.latitude,
                                  options.hubHeightM, options.site);
    const PhysicalWind::CurveQuadrature curve(options.turbine.curve);
    wind.monthlyKWh =
        PhysicalWind::monthlyEnergyKWh(monthly, curve, options.weibullK, options.quantity);
    wind.annualKWh = yearTotal(wind.monthlyKWh);
    const double ratedTotal = options.turbine.ratedKW * double(options.quantity);
    wind.capacityFactor = ratedTotal > 0.0 ? wind.annualKWh / (ratedTotal * hoursPerYear) : 0.0;
    wind.rangeKWh = PhysicalWind::yearRangeKWh(monthly, curve, options.weibullK, options.quantity);
    wind.referencePowerKW = PhysicalWind::referencePowerKW(options.turbine.curve);
    wind.referenceAnnualKWh = PhysicalWind::referenceAnnualKWh(options.turbine.curve);
    return wind;
}

std::optional<Estimate> estimate(const ClimateStations &stations, const Place &place,
                                 const Options &options)
{
    const std::optional<StationMatch> match = chooseStation(stations, place);
    if (!match)
        return std::nullopt;
    const ClimateStation station = stations.station(match->index);

    Estimate result;
    result.station = {station.id,        station.name,       station.latitude,
                      station.longitude, station.elevationM, match->distanceKm};
    result.wind = windEstimate(station, place, options);

    Pv &pv = result.pv;
    pv.kWp = options.kWp;
    pv.azimuthDeg = options.azimuthDeg.value_or(PhysicalSolar::defaultAzimuthDeg(place.latitude));
    // The mean days do not depend on the plane: made once for the tilt search and the result.
    const PhysicalSolar::SolarYear solarYear = PhysicalSolar::solarYear(station, place.latitude);
    pv.tiltDeg = options.tiltDeg ? *options.tiltDeg
                                 : double(PhysicalSolar::optimalTiltDeg(solarYear, pv.azimuthDeg));
    pv.monthlyKWh =
        PhysicalSolar::monthlyEnergyKWh(solarYear, options.kWp, pv.tiltDeg, pv.azimuthDeg);
    pv.annualKWh = yearTotal(pv.monthlyKWh);
    pv.specificYield = pv.annualKWh / options.kWp;
    pv.rangeKWh = pvRangeKWh(pv.annualKWh);

    result.warnings = warningsOf(result, altitudeOf(place, station).has_value());
    return result;
}

QString warningCode(Warning warning)
{
    switch (warning) {
    case Warning::FarStation:
        return u"farStation"_qs;
    case Warning::LowWind:
        return u"lowWind"_qs;
    case Warning::RoughSite:
        return u"roughSite"_qs;
    case Warning::UnknownAltitude:
        return u"unknownAltitude"_qs;
    }
    return QString();
}

QString warningText(Warning warning)
{
    switch (warning) {
    case Warning::FarStation:
        return QCoreApplication::translate(
            "PhysicalEstimate",
            "la stazione climatica è a oltre 100 km: il suo clima può non essere quello del luogo");
    case Warning::LowWind:
        return QCoreApplication::translate("PhysicalEstimate",
                                           "vento scarso: fattore di capacità sotto il 2 %");
    case Warning::RoughSite:
        return QCoreApplication::translate(
            "PhysicalEstimate", "in città gli edifici vicini riducono ancora il vento; le "
                                "turbine sui tetti hanno prodotto meno del 3 %");
    case Warning::UnknownAltitude:
        return QCoreApplication::translate(
            "PhysicalEstimate", "altitudine sconosciuta: densità dell'aria al livello del mare");
    }
    return QString();
}

std::array<double, 2> pvRangeKWh(double annualKWh)
{
    return {std::min(annualKWh / pvRatioP90, annualKWh * (1.0 - pvMinRangeShare)),
            std::max(annualKWh / pvRatioP10, annualKWh * (1.0 + pvMinRangeShare))};
}

QString noStationMessage()
{
    return QCoreApplication::translate("PhysicalEstimate",
                                       "Nessuna stazione climatica entro 300 km");
}

QString notOnLandMessage()
{
    return QCoreApplication::translate("PhysicalEstimate", "Il punto non è sulla terraferma");
}

bool isValidHubHeight(double metres)
{
    return metres >= PhysicalWind::minHubHeightM && metres <= PhysicalWind::maxHubHeightM;
}

bool isValidWeibullK(double k)
{
    return PhysicalWind::isValidWeibullK(k);
}

bool isValidTilt(double degrees)
{
    return degrees >= PhysicalSolar::minTiltDeg && degrees <= PhysicalSolar::maxTiltDeg;
}

bool isValidAzimuth(double degrees)
{
    return std::abs(degrees) <= PhysicalSolar::maxAbsAzimuthDeg;
}

bool isValidKWp(double kWp)
{
    return kWp > 0.0 && kWp <= maxKWp;
}

bool isValidQuantity(qint64 quantity)
{
    return quantity >= 1;
}

bool isValidPosition(double latitude, double longitude)
{
    return std::abs(latitude) <= 90.0 && std::isfinite(longitude);
}

} // namespace PhysicalEstimate
