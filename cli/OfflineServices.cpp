#include "cli/OfflineServices.h"

namespace {

ServiceError offline()
{
    return ServiceError::own(u"ServiceUnavailable"_qs, 503);
}

} // namespace

QCoro::Task<ServiceResult<QList<PlaceSearchHit>>>
OfflineServices::searchPlaces(QString, std::optional<double>, std::optional<double>, CancelToken)
{
    co_return offline();
}

QCoro::Task<ServiceResult<ClimateData>> OfflineServices::fetchClimateData(PlaceSearchHit,
                                                                          CancelToken)
{
    co_return offline();
}

QCoro::Task<QString> OfflineServices::placeName(double, double, QString fallbackName)
{
    co_return fallbackName;
}
