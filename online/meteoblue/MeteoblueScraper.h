#pragma once

#include "online/ClimateService.h"
#include "online/PlaceSearchHit.h"
#include "online/ReverseGeocoder.h"
#include "online/ServiceResult.h"
#include "online/meteoblue/RequestLimits.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

// Settings of the client. The application uses the build-time defaults; tests point it at
// local servers, trust their certificates and may shorten the time-outs.
struct ScraperSettings
{
    QUrl weatherBaseUrl;  // without a trailing slash
    QUrl geocoderBaseUrl; // without a trailing slash
    QList<QSslCertificate> extraTrustedCertificates;
    int searchTimeoutMs = 8000;
    int climatePageTimeoutMs = 10000;
    int jsonTimeoutMs = 60000;
    int reverseGeocodeTimeoutMs = 4000;
    // The time-outs above only measure silence; these bound each whole request from its start.
    int searchDeadlineMs = 8000;
    int climatePageDeadlineMs = 10000;
    int jsonDeadlineMs = 60000;
    int reverseGeocodeDeadlineMs = 4000;
    // The whole climate download, page and charts, from its start; the charts are fetched at
    // once and share what is left.
    int climateDeadlineMs = 60000;
    // Milliseconds of a steady clock, read to share that deadline; tests move it themselves.
    std::function<qint64()> clockMs = &ScraperSettings::steadyClockMs;
    // The largest body of each kind of answer, after decompression; each chart counts alone.
    qint64 searchMaxBytes = AnswerSizeLimits::search;
    qint64 climatePageMaxBytes = AnswerSizeLimits::climatePage;
    qint64 chartMaxBytes = AnswerSizeLimits::chart;
    qint64 reverseGeocodeMaxBytes = AnswerSizeLimits::reverseGeocode;

    static ScraperSettings defaults();
    static qint64 steadyClockMs();
};

// The client of the weather service and of the reverse-geocoding service, on one network
// session. The application wires in the shared instance; tests make their own with settings
// that point at local servers. Every operation continues on the application's thread before
// it does anything, so it may be started from any thread.
//
// Failures: the client's own errors are "InvalidURL" (400), "InvalidData" (404),
// "EndpointsNotFound" (404) and "InvalidJSON" (500); a failed exchange gives the name of its
// QNetworkReply::NetworkError ("ConnectionRefusedError", ...), a time-out or a missed deadline
// "TimeoutError" (also for the climate deadline as a whole), an answer over its size limit
// "ResponseTooLargeError" (413); a body that is not JSON gives "JSONParseError" with the reader's
// message. HTTP status codes are never looked at: an error page is read like any other body.
// Answers are parsed on a worker thread. No cookie is kept and no redirect leaves the scheme, host
// and port of the request.
class MeteoblueScraper final : public ClimateService, public ReverseGeocoder
{
public:
    // The instance with the build-time settings, for the application's default wiring.
    static MeteoblueScraper &shared();

    explicit MeteoblueScraper(ScraperSettings settings);
    ~MeteoblueScraper() override;

    // Fails only when the exchange fails; any unusable answer gives an empty list. With both
    // coordinates given, the hits are sorted by distance from them.
    QCoro::Task<ServiceResult<QList<PlaceSearchHit>>>
    searchPlaces(QString query, std::optional<double> nearLat, std::optional<double> nearLon,
                 CancelToken cancel = {}) override;

    // Climate page, then wind speeds, wind rose and cloud coverage at once, all within the
    // climate deadline; none is started once `cancel` is cancelled, and the first chart that
    // fails ends the others. A chart address off the page's own scheme, host and port is not
    // followed.
    QCoro::Task<ServiceResult<ClimateData>> fetchClimateData(PlaceSearchHit place,
                                                             CancelToken cancel = {}) override;

    // Never fails: the place name, or `fallbackName` when none is found. A failed exchange
    // logs "Reverse geocode error: " and its description.
    QCoro::Task<QString> placeName(double lat, double lon, QString fallbackName) override;

    const ScraperSettings &settings() const { return m_settings; }

private:
    // The whole body of one GET within `limits`, or the exchange's failure.
    QCoro::Task<ServiceResult<QByteArray>> fetchBody(const QNetworkRequest &request,
                                                     RequestLimits limits, CancelToken cancel = {});
    // One chart's JSON object from the weather site, within `deadlineMs`.
    QCoro::Task<ServiceResult<QJsonObject>> fetchJSON(QUrl url, int deadlineMs, CancelToken cancel);
    QNetworkRequest weatherRequest(const QUrl &url) const;
    QNetworkRequest geocoderRequest(const QUrl &url) const;

    QNetworkAccessManager &session();

    ScraperSettings m_settings;
    std::once_flag m_sessionMade;
    std::unique_ptr<QNetworkAccessManager> m_session;
};
