#include "cli/OfflineServices.h"

namespace {

ServiceError offline()
{
    return ServiceError::of(ServiceFault::Unavailable);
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

QString OfflineServices::sourceName() const
{
    // Nothing is ever found through it, so no text names it.
    return QString();
}

QCoro::Task<QString> OfflineServices::placeName(double, double, QString fallbackName, CancelToken)
{
    co_return fallbackName;
}
