#pragma once

#include "online/ClimateService.h"

#include <QCoroTask>

// A climate service watched: every search and download goes on to the real client (and so to
// the server), and is counted when it is asked for and when it has ended. A test waits for the
// requests to end instead of waiting out a time, and sees at once that none was asked for.
class ObservedClimateService final : public ClimateService
{
public:
    explicit ObservedClimateService(ClimateService &service) : m_service(service) {}

    int started() const { return m_started; }
    int ended() const { return m_ended; }

    QString sourceName() const override { return m_service.sourceName(); }

    QCoro::Task<ServiceResult<QList<PlaceSearchHit>>> searchPlaces(QString query,
                                                                   std::optional<double> nearLat,
                                                                   std::optional<double> nearLon,
                                                                   CancelToken cancel = {}) override
    {
        ++m_started;
        ServiceResult<QList<PlaceSearchHit>> result =
            co_await m_service.searchPlaces(query, nearLat, nearLon, cancel);
        ++m_ended;
        co_return result;
    }

    QCoro::Task<ServiceResult<ClimateData>> fetchClimateData(PlaceSearchHit place,
                                                             CancelToken cancel = {}) override
    {
        ++m_started;
        ServiceResult<ClimateData> result = co_await m_service.fetchClimateData(place, cancel);
        ++m_ended;
        co_return result;
    }

private:
    ClimateService &m_service;
    int m_started = 0;
    int m_ended = 0;
};
