#include "online/MeteoblueScraper.h"

#include "online/BackgroundWork.h"
#include "online/BoundedDownload.h"
#include "online/MeteoblueParsing.h"

#include <QCoreApplication>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>

#include <coroutine>
#include <cstdio>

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

// Diagnostics go to standard output, one whole line at a time.
void printLine(const QString &line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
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

void MeteoblueScraper::configureShared(ScraperSettings settings)
{
    QMutexLocker lock(&sharedGuard());
    auto &instance = sharedInstance();
    if (instance) {
        instance->m_settings = std::move(settings);
        return;
    }
    instance = std::make_unique<MeteoblueScraper>(std::move(settings));
    qAddPostRoutine(dropSharedInstance);
}

MeteoblueScraper::MeteoblueScraper(ScraperSettings settings)
    : m_settings(std::move(settings)), m_session(std::make_unique<QNetworkAccessManager>())
{
    BoundedDownload::secureSession(*m_session);
    // Every exchange runs on the application's thread, whichever thread made the instance.
    if (const QCoreApplication *app = QCoreApplication::instance())
        m_session->moveToThread(app->thread());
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

QCoro::Task<ScraperResult<QByteArray>> MeteoblueScraper::fetchBody(QNetworkRequest request,
                                                                   RequestLimits limits)
{
    return BoundedDownload::get(*m_session, std::move(request), limits);
}

QCoro::Task<ScraperResult<QJsonObject>> MeteoblueScraper::fetchJSON(QString urlString)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url = MeteoblueParsing::absoluteUrl(urlString);
    if (!url)
        co_return ScraperError::own(u"InvalidURL"_qs, 400);
    ScraperResult<QByteArray> body =
        co_await fetchBody(weatherRequest(*url), chartLimits(m_settings));
    if (!body)
        co_return body.error();
    // Made apart from the co_await: gcc 12 destroys temporaries of a co_await expression twice.
    const QFuture<ScraperResult<QJsonObject>> object =
        inBackground([bytes = body.value()] { return MeteoblueParsing::decodeJsonObject(bytes); });
    co_return co_await object;
}

QCoro::Task<ScraperResult<QList<MeteoblueSearchResult>>>
MeteoblueScraper::searchLocations(QString query, std::optional<double> clickLat,
                                  std::optional<double> clickLon)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url = MeteoblueParsing::searchUrl(m_settings.weatherBaseUrl, query);
    if (!url)
        co_return QList<MeteoblueSearchResult>{};
    ScraperResult<QByteArray> body =
        co_await fetchBody(weatherRequest(*url), searchLimits(m_settings));
    if (!body)
        co_return body.error();
    const QFuture<QList<MeteoblueSearchResult>> hits =
        inBackground([bytes = body.value(), clickLat, clickLon] {
            QList<MeteoblueSearchResult> results = MeteoblueParsing::parseSearchResults(bytes);
            if (clickLat && clickLon)
                MeteoblueParsing::sortByDistance(results, *clickLat, *clickLon);
            return results;
        });
    co_return co_await hits;
}

QCoro::Task<ScraperResult<ClimateData>> MeteoblueScraper::fetchClimateData(QString slug)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url =
        MeteoblueParsing::climatePageUrl(m_settings.weatherBaseUrl, slug);
    if (!url)
        co_return ScraperError::own(u"InvalidURL"_qs, 400);
    const ScraperResult<QByteArray> body =
        co_await fetchBody(weatherRequest(*url), climatePageLimits(m_settings));
    if (!body)
        co_return body.error();
    const QFuture<ScraperResult<MeteoblueParsing::ClimateEndpoints>> found =
        inBackground([bytes = body.value()]() -> ScraperResult<MeteoblueParsing::ClimateEndpoints> {
            const ScraperResult<QString> page = MeteoblueParsing::decodePage(bytes);
            if (!page)
                return page.error();
            return MeteoblueParsing::findClimateEndpoints(page.value());
        });
    const ScraperResult<MeteoblueParsing::ClimateEndpoints> endpoints = co_await found;
    if (!endpoints)
        co_return endpoints.error();

    // One download after the other; parsing waits for the last of them.
    const ScraperResult<QJsonObject> speeds = co_await fetchJSON(endpoints.value().windSpeeds);
    if (!speeds)
        co_return speeds.error();
    const ScraperResult<QJsonObject> rose = co_await fetchJSON(endpoints.value().windRose);
    if (!rose)
        co_return rose.error();
    std::optional<QJsonObject> cloud;
    if (endpoints.value().cloudCoverage) {
        ScraperResult<QJsonObject> downloaded =
            co_await fetchJSON(*endpoints.value().cloudCoverage);
        if (downloaded)
            cloud = std::move(downloaded).value();
        else
            printLine(u"Cloud coverage download failed: "_qs + downloaded.error().description);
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

QCoro::Task<QString> MeteoblueScraper::reverseGeocode(double lat, double lon, QString countryName)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url =
        MeteoblueParsing::reverseGeocodeUrl(m_settings.geocoderBaseUrl, lat, lon);
    if (!url)
        co_return countryName;
    const ScraperResult<QByteArray> body =
        co_await fetchBody(geocoderRequest(*url), reverseGeocodeLimits(m_settings));
    if (!body) {
        printLine(u"Reverse geocode error: "_qs + body.error().description);
        co_return countryName;
    }
    const QFuture<std::optional<QString>> name = inBackground(
        [bytes = body.value()] { return MeteoblueParsing::parseReverseGeocodeName(bytes); });
    co_return (co_await name).value_or(countryName);
}
