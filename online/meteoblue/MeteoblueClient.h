#pragma once

#include "online/ClimateService.h"
#include "online/http/RequestLimits.h"

#include <QJsonObject>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <functional>

class HttpSession;
class QNetworkRequest;

// Settings of the weather client. The application uses the build-time defaults; tests point
// it at a local server, trust its certificate and may shorten the limits.
struct MeteoblueSettings
{
    QUrl baseUrl; // without a trailing slash
    QList<QSslCertificate> extraTrustedCertificates;
    // Each kind of answer within its own limits; each chart counts alone. The bodies are far
    // larger than the service sends: a search answer of ten hits is about 3.5 KB, a chart's
    // data under 1 KB; the climate page is an ordinary web page, typically a few hundred KB.
    RequestLimits search{8000, 8000, 1024 * 1024};
    RequestLimits climatePage{10000, 10000, 8 * 1024 * 1024};
    RequestLimits chart{60000, 60000, 1024 * 1024};
    // The whole climate download, page and charts, from its start; the charts are fetched at
    // once and share what is left.
    int climateDeadlineMs = 60000;
    // Milliseconds of a steady clock, read to share that deadline; tests move it themselves.
    std::function<qint64()> clockMs = &MeteoblueSettings::steadyClockMs;

    static MeteoblueSettings defaults();
    static qint64 steadyClockMs();
};

// The client of the weather service: the place search, then a place's climate page and the
// data of its charts. The application wires in the shared instance; tests make their own on
// a session of their own. Every operation continues on the application's thread before it
// does anything, so it may be started from any thread; answers are parsed on a worker thread.
//
// Failures: an address that cannot be built is ServiceFault::InvalidAddress, a page that is
// not UTF-8 InvalidData, a page without the charts EndpointsNotFound, chart data that is no
// JSON MalformedJson and no object InvalidJson, the climate deadline as a whole Timeout; the
// exchange's own failures are those of BoundedDownload. HTTP status codes are never looked at:
// an error page is read like any other body.
class MeteoblueClient final : public ClimateService
{
public:
    // The instance with the build-time settings on the shared session.
    static MeteoblueClient &shared();

    MeteoblueClient(HttpSession &session, MeteoblueSettings settings);

    QString sourceName() const override;

    // Fails only when the exchange fails; any unusable answer gives an empty list (and the
    // console says why). With both coordinates given, the hits are sorted by distance from them.
    QCoro::Task<ServiceResult<QList<PlaceSearchHit>>>
    searchPlaces(QString query, std::optional<double> nearLat, std::optional<double> nearLon,
                 CancelToken cancel = {}) override;

    // Climate page, then wind speeds, wind rose and cloud coverage at once, all within the
    // climate deadline; none is started once `cancel` is cancelled, and the first chart that
    // fails ends the others. A chart address off the page's own scheme, host and port is not
    // followed.
    QCoro::Task<ServiceResult<ClimateData>> fetchClimateData(PlaceSearchHit place,
                                                             CancelToken cancel = {}) override;

    const MeteoblueSettings &settings() const { return m_settings; }

private:
    // One chart's JSON object from the weather site, within `deadlineMs`.
    QCoro::Task<ServiceResult<QJsonObject>> fetchJSON(QUrl url, int deadlineMs, CancelToken cancel);
    QNetworkRequest request(const QUrl &url) const;

    HttpSession &m_session;
    MeteoblueSettings m_settings;
};
