#include "datafiles/PhysicalData.h"

#include "datafiles/ClimateStationTable.h"
#include "datafiles/EconomicsDefaults.h"
#include "datafiles/TurbineLibrary.h"

PhysicalData::PhysicalData(const ResourceRoot &root)
    : m_stations([root] { return ClimateStationTable::load(root); }),
      m_turbines([root] { return TurbineLibrary::load(root); }),
      m_placeReferences([root] { return PlaceClimateTable::load(root); }),
      m_land([root] { return LandOutline::load(root); }),
      m_economicsDefaults([root] { return EconomicsDefaults::load(root); })
{
}

PhysicalData &PhysicalData::shared()
{
    static PhysicalData data;
    return data;
}

const ClimateStations &PhysicalData::stations()
{
    return m_stations.get();
}

const std::vector<Turbine> &PhysicalData::turbines()
{
    return m_turbines.get();
}

const QHash<QString, PlaceClimateReference> &PhysicalData::placeReferences()
{
    return m_placeReferences.get();
}

const LandOutline &PhysicalData::land()
{
    return m_land.get();
}

const std::optional<Economics::Defaults> &PhysicalData::economicsDefaults()
{
    return m_economicsDefaults.get();
}

void PhysicalData::providePlaceReferences(QHash<QString, PlaceClimateReference> references)
{
    m_placeReferences.provide(std::move(references));
}

const Turbine *PhysicalData::presetTurbine(double ratedKW)
{
    return ::presetTurbine(turbines(), ratedKW);
}

const Turbine *PhysicalData::turbine(QStringView name)
{
    return findTurbine(turbines(), name);
}

std::optional<PhysicalEstimate::Place>
PhysicalData::placeOf(const Location &location, std::optional<double> pointAltitudeM, Origin origin)
{
    if (!location.latitude || !location.longitude)
        return std::nullopt;
    PhysicalEstimate::Place place;
    place.latitude = *location.latitude;
    place.longitude = *location.longitude;
    if (origin != Origin::Table) {
        place.altitudeM = pointAltitudeM;
        return place;
    }
    const QHash<QString, PlaceClimateReference> &references = placeReferences();
    if (const auto it = references.constFind(location.label); it != references.constEnd())
        place.altitudeM = it->altitudeM;
    else
        place.altitudeM = pointAltitudeM;
    return place;
}

bool PhysicalData::isAtSea(const Location &location, Origin origin)
{
    if (!location.latitude || !location.longitude)
        return false;
    if (origin == Origin::Table && placeReferences().contains(location.label))
        return false;
    const LandOutline &outline = land();
    return !outline.empty() &&
           !outline.isWithinKm(*location.latitude, *location.longitude, maxLandDistanceKm);
}

std::optional<PhysicalEstimate::Estimate>
PhysicalData::estimate(const Location &location, const PhysicalEstimate::Options &options,
                       std::optional<double> pointAltitudeM, Origin origin)
{
    const std::optional<PhysicalEstimate::Place> place = placeOf(location, pointAltitudeM, origin);
    if (!place || isAtSea(location, origin))
        return std::nullopt;
    return PhysicalEstimate::estimate(stations(), *place, options);
}
