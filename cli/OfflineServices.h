#pragma once

#include "online/ClimateService.h"
#include "online/ReverseGeocoder.h"

// The services of a run that never goes online: every search fails, every place keeps the name
// it is given. The estimator's own program uses them, as it hands the online runs to the full
// program, so that it needs no network library.
class OfflineServices final : public ClimateService, public ReverseGeocoder
{
public:
    QString sourceName() const override;
    QCoro::Task<ServiceResult<QList<PlaceSearchHit>>> searchPlaces(QString query,
                                                                   std::optional<double> nearLat,
                                                                   std::optional<double> nearLon,
                                                                   CancelToken cancel) override;
    QCoro::Task<ServiceResult<ClimateData>> fetchClimateData(PlaceSearchHit place,
                                                             CancelToken cancel) override;
    QCoro::Task<QString> placeName(double lat, double lon, QString fallbackName,
                                   CancelToken cancel) override;
};
