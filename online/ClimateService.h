#pragma once

#include "online/Cancellation.h"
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

    // The service's name as the result texts credit it ("%1 Online"); a place found through
    // it keeps it in its source.
    virtual QString sourceName() const = 0;

    // The places matching `query`, in the service's order or, with both coordinates given,
    // nearest first. Fails only when the exchange fails; an unusable answer gives no hits.
    // Once `cancel` is cancelled the requests are aborted and the result is
    // ServiceError::cancelled().
    virtual QCoro::Task<ServiceResult<QList<PlaceSearchHit>>>
    searchPlaces(QString query, std::optional<double> nearLat, std::optional<double> nearLon,
                 CancelToken cancel = {}) = 0;

    // The climate of a place found by `searchPlaces`; cancelled as above.
    virtual QCoro::Task<ServiceResult<ClimateData>> fetchClimateData(PlaceSearchHit place,
                                                                     CancelToken cancel = {}) = 0;
};
