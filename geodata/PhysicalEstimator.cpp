#include "geodata/PhysicalEstimator.h"

#include "geodata/ClimateStationTable.h"
#include "geodata/PlaceClimateTable.h"

namespace PhysicalEstimator {

std::optional<PhysicalEstimate::Place> placeOf(const Location &location)
{
    if (!location.latitude || !location.longitude)
        return std::nullopt;
    PhysicalEstimate::Place place;
    place.latitude = *location.latitude;
    place.longitude = *location.longitude;
    if (const std::optional<PlaceClimateReference> reference =
            PlaceClimateTable::find(location.label)) {
        place.stationId = reference->stationId;
        place.altitudeM = reference->altitudeM;
    }
    return place;
}

std::optional<PhysicalEstimate::Estimate> estimate(const Location &location,
                                                   const PhysicalEstimate::Options &options)
{
    const std::optional<PhysicalEstimate::Place> place = placeOf(location);
    if (!place)
        return std::nullopt;
    return PhysicalEstimate::estimate(ClimateStationTable::shared(), *place, options);
}

} // namespace PhysicalEstimator
