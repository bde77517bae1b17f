#pragma once

#include "engine/SolarData.h"
#include "engine/WindData.h"
#include "online/MeteoblueSearchResult.h"
#include "online/RequestLimits.h"
#include "online/ScraperResult.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

// What the climate download gives: the measured distribution, the rose and, when the cloud
// data could be read, the sky conditions.
struct ClimateData
{
    WindDistribution distribution;
    WindRoseData rose;
    std::optional<SolarData> solar;
};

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
    // The largest body of each kind of answer, after decompression; each chart counts alone.
    qint64 searchMaxBytes = AnswerSizeLimits::search;
    qint64 climatePageMaxBytes = AnswerSizeLimits::climatePage;
    qint64 chartMaxBytes = AnswerSizeLimits::chart;
    qint64 reverseGeocodeMaxBytes = AnswerSizeLimits::reverseGeocode;

    static ScraperSettings defaults();
};

// The one place where the application talks to the weather service and the
// reverse-geocoding service. One shared instance. Every operation continues on the
// application's thread before it does anything, so it may be started from any thread.
//
// Failures: the client's own errors are "InvalidURL" (400), "InvalidData" (404),
// "EndpointsNotFound" (404) and "InvalidJSON" (500); a failed exchange gives the name of its
// QNetworkReply::NetworkError ("ConnectionRefusedError", ...), a time-out or a missed deadline
// "TimeoutError", an answer over its size limit "ResponseTooLargeError" (413); a body that is
// not JSON gives "JSONParseError" with the reader's message. HTTP status codes are never
// looked at: an error page is read like any other body. Answers are parsed on a worker thread.
// No cookie is kept and no redirect leaves the scheme, host and port of the request.
class MeteoblueScraper
{
public:
    static MeteoblueScraper &shared();

    // Replaces the shared instance's settings (tests and the headless command only). The
    // instance and its session stay the same, so calls in flight are not disturbed.
    static void configureShared(ScraperSettings settings);

    explicit MeteoblueScraper(ScraperSettings settings);
    ~MeteoblueScraper();

    // Fails only when the exchange fails; any unusable answer gives an empty list. With both
    // coordinates given, the hits are sorted by distance from them.
    QCoro::Task<ScraperResult<QList<MeteoblueSearchResult>>>
    searchLocations(QString query, std::optional<double> clickLat, std::optional<double> clickLon);

    // Climate page, then wind speeds, wind rose and cloud coverage, one after the other.
    QCoro::Task<ScraperResult<ClimateData>> fetchClimateData(QString slug);

    // Never fails: the place name, or `countryName` when none is found. A failed exchange
    // writes "Reverse geocode error: " and its description on standard output.
    QCoro::Task<QString> reverseGeocode(double lat, double lon, QString countryName);

    const ScraperSettings &settings() const { return m_settings; }

private:
    // The whole body of one GET within `limits`, or the exchange's failure.
    QCoro::Task<ScraperResult<QByteArray>> fetchBody(QNetworkRequest request, RequestLimits limits);
    // One chart's JSON object from the weather site (60 s).
    QCoro::Task<ScraperResult<QJsonObject>> fetchJSON(QString urlString);
    QNetworkRequest weatherRequest(const QUrl &url) const;
    QNetworkRequest geocoderRequest(const QUrl &url) const;

    ScraperSettings m_settings;
    std::unique_ptr<QNetworkAccessManager> m_session;
};
