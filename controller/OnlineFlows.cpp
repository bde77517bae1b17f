#include "controller/OnlineFlows.h"

#include "controller/ControllerLog.h"
#include "online/ClimateService.h"
#include "online/ReverseGeocoder.h"

#include <QCoroTask>
#include <QPointer>

namespace {

void logProblem(const QString &line)
{
    qCWarning(lcController).noquote() << line;
}

// What a tapped point is called while nothing better is known.
QString unnamedPoint()
{
    return u"Località Globale"_qs;
}

} // namespace

// The coroutines of the flows. Each one reports only while its token stands: a newer request
// of its kind, or the end of the flows, cancels it. The flows may be gone when a request
// comes back; the token, shared with the request, tells nothing is to be done then.
class OnlineFlows::Task
{
public:
    // A fresh token in `slot`, the one before it cancelled, and the flow counted as running.
    static CancelToken start(OnlineFlows &flows, CancelToken &slot)
    {
        // The replaced request may end right here, and counts itself out.
        if (slot)
            slot->cancel();
        slot = newCancelToken();
        CancelToken token = slot;
        ++flows.m_runningTasks;
        ++flows.m_requestsInFlight;
        Q_EMIT flows.fetchingChanged();
        return token;
    }

    static void finish(OnlineFlows &flows)
    {
        --flows.m_requestsInFlight;
        Q_EMIT flows.fetchingChanged();
        --flows.m_runningTasks;
        Q_EMIT flows.taskFinished();
    }

    static QCoro::Task<> search(OnlineFlows *flows, QString query, std::optional<double> nearLat,
                                std::optional<double> nearLon, std::optional<TapPoint> tap)
    {
        const QPointer<OnlineFlows> self(flows);
        const CancelToken cancel = start(*flows, flows->m_search);
        // (No co_await inside a conditional expression: GCC 12 miscompiles it.)
        ServiceResult<QList<PlaceSearchHit>> result = ServiceError::of(ServiceFault::Unavailable);
        if (flows->m_climate)
            result = co_await flows->m_climate->searchPlaces(query, nearLat, nearLon, cancel);
        if (!self)
            co_return;
        if (cancel->isCancelled()) {
            // Replaced by a newer search, which reports for itself.
        } else if (result) {
            Q_EMIT flows->searchFound(query, result.value(), tap);
        } else {
            logProblem(u"Online search error: "_qs + result.error().description);
            Q_EMIT flows->searchFailed(query, tap, result.error().description);
        }
        finish(*flows);
    }

    static QCoro::Task<> download(OnlineFlows *flows, PlaceSearchHit hit)
    {
        const QPointer<OnlineFlows> self(flows);
        const CancelToken cancel = start(*flows, flows->m_download);
        ServiceResult<ClimateData> result = ServiceError::of(ServiceFault::Unavailable);
        if (flows->m_climate)
            result = co_await flows->m_climate->fetchClimateData(hit, cancel);
        if (!self)
            co_return;
        if (cancel->isCancelled()) {
            // The calculation it served is no longer shown.
        } else if (result) {
            Q_EMIT flows->climateDownloaded(result.value());
        } else {
            logProblem(flows->sourceName() + u" online fetch failed: "_qs +
                       result.error().description + u", fallback offline"_qs);
            Q_EMIT flows->climateFailed();
        }
        finish(*flows);
    }

    static QCoro::Task<> nameTap(OnlineFlows *flows, TapPoint point)
    {
        const QPointer<OnlineFlows> self(flows);
        const CancelToken cancel = start(*flows, flows->m_tap);
        QString name = unnamedPoint();
        if (flows->m_geocoder)
            name = co_await flows->m_geocoder->placeName(point.lat, point.lon, name, cancel);
        if (!self)
            co_return;
        if (!cancel->isCancelled())
            Q_EMIT flows->tapNamed(point, name == unnamedPoint() ? QString() : name);
        finish(*flows);
    }
};

OnlineFlows::OnlineFlows(ClimateService *climate, ReverseGeocoder *geocoder, QObject *parent)
    : QObject(parent), m_climate(climate), m_geocoder(geocoder)
{
}

OnlineFlows::~OnlineFlows()
{
    // Nothing is left to show what is still on its way; the flows that end now report nothing.
    blockSignals(true);
    for (const CancelToken &token : {m_search, m_download, m_tap}) {
        if (token)
            token->cancel();
    }
}

QString OnlineFlows::sourceName() const
{
    return m_climate ? m_climate->sourceName() : QString();
}

void OnlineFlows::search(const QString &query, std::optional<double> nearLat,
                         std::optional<double> nearLon, std::optional<TapPoint> tap)
{
    Task::search(this, query, nearLat, nearLon, tap);
}

void OnlineFlows::download(const PlaceSearchHit &hit)
{
    Task::download(this, hit);
}

void OnlineFlows::dropDownload()
{
    if (m_download)
        m_download->cancel();
}

void OnlineFlows::nameTap(TapPoint point)
{
    Task::nameTap(this, point);
}
