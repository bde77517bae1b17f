#include "online/meteoblue/MeteoblueScraper.h"

#include "online/OnlineLog.h"
#include "online/meteoblue/BackgroundWork.h"
#include "online/meteoblue/BoundedDownload.h"
#include "online/meteoblue/MeteoblueParsing.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>

#include <coroutine>

ScraperSettings ScraperSettings::defaults()
{
    ScraperSettings settings;
    settings.weatherBaseUrl = QUrl(QStringLiteral(VENTORIA_WEATHER_BASE_URL));
    settings.geocoderBaseUrl = QUrl(QStringLiteral(VENTORIA_GEOCODER_BASE_URL));
    return settings;
}

namespace {

const QByteArray weatherUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36";
const QByteArray geocoderUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Orvane-Tool/1.0";

QMutex &sharedGuard()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<MeteoblueScraper> &sharedInstance()
{
    static std::unique_ptr<MeteoblueScraper> instance;
    return instance;
}

// The session must go before the application object does.
void dropSharedInstance()
{
    QMutexLocker lock(&sharedGuard());
    sharedInstance().reset();
}

// Continues the coroutine on the application's thread; at once when already there.
struct ResumeOnMainThread
{
    bool await_ready() const noexcept
    {
        const QCoreApplication *app = QCoreApplication::instance();
        return !app || QThread::currentThread() == app->thread();
    }
    void await_suspend(std::coroutine_handle<> handle) const
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

void logProblem(const QString &line)
{
    qCWarning(lcOnline).noquote() << line;
}

RequestLimits searchLimits(const ScraperSettings &settings)
{
    return {settings.searchTimeoutMs, settings.searchDeadlineMs, settings.searchMaxBytes};
}

RequestLimits climatePageLimits(const ScraperSettings &settings)
{
    return {settings.climatePageTimeoutMs, settings.climatePageDeadlineMs,
            settings.climatePageMaxBytes};
}

RequestLimits chartLimits(const ScraperSettings &settings)
{
    return {settings.jsonTimeoutMs, settings.jsonDeadlineMs, settings.chartMaxBytes};
}

RequestLimits reverseGeocodeLimits(const ScraperSettings &settings)
{
    return {settings.reverseGeocodeTimeoutMs, settings.reverseGeocodeDeadlineMs,
            settings.reverseGeocodeMaxBytes};
}

} // namespace

MeteoblueScraper &MeteoblueScraper::shared()
{
    QMutexLocker lock(&sharedGuard());
    auto &instance = sharedInstance();
    if (!instance) {
        instance = std::make_unique<MeteoblueScraper>(ScraperSettings::defaults());
        qAddPostRoutine(dropSharedInstance);
    }
    return *instance;
}

MeteoblueScraper::MeteoblueScraper(ScraperSettings settings) : m_settings(std::move(settings)) {}

QNetworkAccessManager &MeteoblueScraper::session()
{
    // Made for the first exchange: a session sets up the network stack, which a run that never
    // goes online does not need in memory.
    std::call_once(m_sessionMade, [this] {
        m_session = std::make_unique<QNetworkAccessManager>();
        BoundedDownload::secureSession(*m_session);
        // Every exchange runs on the application's thread, whichever thread made the session.
        if (const QCoreApplication *app = QCoreApplication::instance())
            m_session->moveToThread(app->thread());
    });
    return *m_session;
}

MeteoblueScraper::~MeteoblueScraper() = default;

QNetworkRequest MeteoblueScraper::weatherRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", weatherUserAgent);
    request.setRawHeader("Referer", (m_settings.weatherBaseUrl.toString() + u'/').toUtf8());
    if (!m_settings.extraTrustedCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_settings.extraTrustedCertificates);
        request.setSslConfiguration(tls);
    }
    return request;
}

QNetworkRequest MeteoblueScraper::geocoderRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", geocoderUserAgent);
    if (!m_settings.extraTrustedCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_settings.extraTrustedCertificates);
        request.setSslConfiguration(tls);
    }
    return request;
}

QCoro::Task<ServiceResult<QByteArray>>
MeteoblueScraper::fetchBody(QNetworkRequest request, RequestLimits limits, CancelToken cancel)
{
    return BoundedDownload::get(session(), std::move(request), limits, std::move(cancel));
}

QCoro::Task<ServiceResult<QJsonObject>> MeteoblueScraper::fetchJSON(QString urlString,
                                                                    CancelToken cancel)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url = MeteoblueParsing::absoluteUrl(urlString);
    if (!url)
        co_return ServiceError::own(u"InvalidURL"_qs, 400);
    ServiceResult<QByteArray> body =
        co_await fetchBody(weatherRequest(*url), chartLimits(m_settings), cancel);
    if (!body)
        co_return body.error();
    // Made apart from the co_await: gcc 12 destroys temporaries of a co_await expression twice.
    const QFuture<ServiceResult<QJsonObject>> object =
        inBackground([bytes = body.value()] { return MeteoblueParsing::decodeJsonObject(bytes); });
    co_return co_await object;
}

QCoro::Task<ServiceResult<QList<PlaceSearchHit>>>
MeteoblueScraper::searchPlaces(QString query, std::optional<double> nearLat,
                               std::optional<double> nearLon, CancelToken cancel)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url = MeteoblueParsing::searchUrl(m_settings.weatherBaseUrl, query);
    if (!url)
        co_return QList<PlaceSearchHit>{};
    ServiceResult<QByteArray> body =
        co_await fetchBody(weatherRequest(*url), searchLimits(m_settings), cancel);
    if (!body)
        co_return body.error();
    const QFuture<QList<PlaceSearchHit>> hits =
        inBackground([bytes = body.value(), nearLat, nearLon] {
            QList<PlaceSearchHit> results = MeteoblueParsing::parseSearchResults(bytes);
            if (nearLat && nearLon)
                MeteoblueParsing::sortByDistance(results, *nearLat, *nearLon);
            return results;
        });
    co_return co_await hits;
}

QCoro::Task<ServiceResult<ClimateData>> MeteoblueScraper::fetchClimateData(PlaceSearchHit place,
                                                                           CancelToken cancel)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url =
        MeteoblueParsing::climatePageUrl(m_settings.weatherBaseUrl, place.slug);
    if (!url)
        co_return ServiceError::own(u"InvalidURL"_qs, 400);
    const ServiceResult<QByteArray> body =
        co_await fetchBody(weatherRequest(*url), climatePageLimits(m_settings), cancel);
    if (!body)
        co_return body.error();
    const QFuture<ServiceResult<MeteoblueParsing::ClimateEndpoints>> found =
        inBackground([bytes = body.value()]() -> ServiceResult<MeteoblueParsing::ClimateEndpoints> {
            const ServiceResult<QString> page = MeteoblueParsing::decodePage(bytes);
            if (!page)
                return page.error();
            return MeteoblueParsing::findClimateEndpoints(page.value());
        });
    const ServiceResult<MeteoblueParsing::ClimateEndpoints> endpoints = co_await found;
    if (!endpoints)
        co_return endpoints.error();

    // One download after the other; parsing waits for the last of them.
    const ServiceResult<QJsonObject> speeds =
        co_await fetchJSON(endpoints.value().windSpeeds, cancel);
    if (!speeds)
        co_return speeds.error();
    const ServiceResult<QJsonObject> rose = co_await fetchJSON(endpoints.value().windRose, cancel);
    if (!rose)
        co_return rose.error();
    std::optional<QJsonObject> cloud;
    if (endpoints.value().cloudCoverage) {
        ServiceResult<QJsonObject> downloaded =
            co_await fetchJSON(*endpoints.value().cloudCoverage, cancel);
        if (downloaded)
            cloud = std::move(downloaded).value();
        else if (downloaded.error().isCancellation())
            co_return downloaded.error();
        else
            logProblem(u"Cloud coverage download failed: "_qs + downloaded.error().description);
    }

    const QFuture<ClimateData> data =
        inBackground([speeds = speeds.value(), rose = rose.value(), cloud] {
            ClimateData parsed;
            parsed.distribution = MeteoblueParsing::parseWindSpeedsJSON(speeds);
            parsed.rose = MeteoblueParsing::parseWindRoseJSON(rose);
            parsed.solar = MeteoblueParsing::parseCloudCoverageJSON(cloud);
            return parsed;
        });
    co_return co_await data;
}

QCoro::Task<QString> MeteoblueScraper::placeName(double lat, double lon, QString fallbackName)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url =
        MeteoblueParsing::reverseGeocodeUrl(m_settings.geocoderBaseUrl, lat, lon);
    if (!url)
        co_return fallbackName;
    const ServiceResult<QByteArray> body =
        co_await fetchBody(geocoderRequest(*url), reverseGeocodeLimits(m_settings));
    if (!body) {
        logProblem(u"Reverse geocode error: "_qs + body.error().description);
        co_return fallbackName;
    }
    const QFuture<std::optional<QString>> name = inBackground(
        [bytes = body.value()] { return MeteoblueParsing::parseReverseGeocodeName(bytes); });
    co_return (co_await name).value_or(fallbackName);
}
