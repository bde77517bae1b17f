#pragma once

#include "online/ClimateData.h"
#include "online/PlaceSearchHit.h"
#include "online/ServiceResult.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// A weather service that finds places by name and gives a place's measured climate. The
// controller is given one; the application wires in the implementation for its service, tests
// one that talks to a local server.
class ClimateService
{
public:
    virtual ~ClimateService() = default;

    // The places matching `query`, in the service's order or, with both coordinates given,
    // nearest first. Fails only when the exchange fails; an unusable answer gives no hits.
    virtual QCoro::Task<ServiceResult<QList<PlaceSearchHit>>>
    searchPlaces(QString query, std::optional<double> nearLat, std::optional<double> nearLon) = 0;

    // The climate of a place found by `searchPlaces`.
    virtual QCoro::Task<ServiceResult<ClimateData>> fetchClimateData(PlaceSearchHit place) = 0;
};
