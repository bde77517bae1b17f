#include "engine/PhysicalEstimate.h"

#include "engine/PhysicalSolar.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace PhysicalEstimate {

namespace {

constexpr double hoursPerYear = 8760.0;

} // namespace

std::optional<StationMatch> chooseStation(const ClimateStations &stations, const Place &place)
{
    if (!isValidPosition(place.latitude, place.longitude))
        return std::nullopt;
    std::optional<StationMatch> match;
    if (const std::optional<std::size_t> named = stations.indexOf(place.stationId)) {
        const ClimateStation station = stations.station(*named);
        match = StationMatch{*named, greatCircleKm(place.latitude, place.longitude,
                                                   station.latitude, station.longitude)};
    } else {
        match = nearestStation(stations.points(), place.latitude, place.longitude);
    }
    if (!match || match->distanceKm > maxStationDistanceKm)
        return std::nullopt;
    return match;
}

std::optional<Estimate> estimate(const ClimateStations &stations, const Place &place,
                                 const Options &options)
{
    const std::optional<StationMatch> match = chooseStation(stations, place);
    if (!match)
        return std::nullopt;
    const ClimateStation station = stations.station(match->index);
    const double altitude = place.altitudeM.value_or(station.elevationM.value_or(0.0));

    Estimate result;
    result.station = {station.id,        station.name,       station.latitude,
                      station.longitude, station.elevationM, match->distanceKm};

    Wind &wind = result.wind;
    wind.turbine = options.turbine.name;
    wind.ratedKW = options.turbine.ratedKW;
    wind.rotorM = options.turbine.rotorM;
    wind.quantity = options.quantity;
    wind.hubHeightM = options.hubHeightM;
    wind.site = options.site;
    wind.roughnessM = PhysicalWind::roughnessLengthM(options.site);
    wind.lossFactor = PhysicalWind::lossFactor;
    wind.monthlyKWh = PhysicalWind::monthlyEnergyKWh(
        station, altitude, options.turbine, options.quantity, options.hubHeightM, options.site);
    wind.annualKWh = yearTotal(wind.monthlyKWh);
    const double ratedTotal = options.turbine.ratedKW * double(options.quantity);
    wind.capacityFactor = ratedTotal > 0.0 ? wind.annualKWh / (ratedTotal * hoursPerYear) : 0.0;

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
    return result;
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

bool isValidHubHeight(double metres)
{
    return metres >= PhysicalWind::minHubHeightM && metres <= PhysicalWind::maxHubHeightM;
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
