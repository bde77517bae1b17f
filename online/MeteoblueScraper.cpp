#include "online/MeteoblueScraper.h"

#include "online/MeteoblueParsing.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QMetaEnum>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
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

// QNetworkReply reports error statuses as errors; those answers still carry a body to read.
bool isStatusAnswer(const QNetworkReply &reply)
{
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return false;
    switch (reply.error()) {
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

ScraperError exchangeError(const QNetworkReply &reply)
{
    // The client never aborts a request, so a cancelled one ran out of its transfer time-out.
    if (reply.error() == QNetworkReply::OperationCanceledError) {
        return {u"TimeoutError"_qs, int(QNetworkReply::TimeoutError),
                u"The request timed out: "_qs + reply.url().toDisplayString()};
    }
    const char *key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error());
    return {key ? QString::fromLatin1(key) : u"NetworkError"_qs, int(reply.error()),
            reply.errorString()};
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
    // Every exchange runs on the application's thread, whichever thread made the instance.
    if (const QCoreApplication *app = QCoreApplication::instance())
        m_session->moveToThread(app->thread());
}

MeteoblueScraper::~MeteoblueScraper() = default;

QNetworkRequest MeteoblueScraper::weatherRequest(const QUrl &url, int timeoutMs) const
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("User-Agent", weatherUserAgent);
    request.setRawHeader("Referer", (m_settings.weatherBaseUrl.toString() + u'/').toUtf8());
    if (!m_settings.extraTrustedCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_settings.extraTrustedCertificates);
        request.setSslConfiguration(tls);
    }
    return request;
}

QNetworkRequest MeteoblueScraper::geocoderRequest(const QUrl &url, int timeoutMs) const
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("User-Agent", geocoderUserAgent);
    if (!m_settings.extraTrustedCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_settings.extraTrustedCertificates);
        request.setSslConfiguration(tls);
    }
    return request;
}

QCoro::Task<ScraperResult<QByteArray>> MeteoblueScraper::fetchBody(QNetworkRequest request)
{
    QPointer<QNetworkReply> reply = m_session->get(request);
    const auto deleteReply = qScopeGuard([&reply] {
        if (reply)
            reply->deleteLater();
    });
    co_await reply.data();
    if (!reply) {
        co_return ScraperError{u"OperationCanceledError"_qs,
                               int(QNetworkReply::OperationCanceledError),
                               u"The request was cancelled."_qs};
    }
    if (reply->error() != QNetworkReply::NoError && !isStatusAnswer(*reply))
        co_return exchangeError(*reply);
    co_return reply->readAll();
}

QCoro::Task<ScraperResult<QJsonObject>> MeteoblueScraper::fetchJSON(QString urlString)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url = MeteoblueParsing::absoluteUrl(urlString);
    if (!url)
        co_return ScraperError::own(u"InvalidURL"_qs, 400);
    ScraperResult<QByteArray> body =
        co_await fetchBody(weatherRequest(*url, m_settings.jsonTimeoutMs));
    if (!body)
        co_return body.error();
    co_return MeteoblueParsing::decodeJsonObject(body.value());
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
        co_await fetchBody(weatherRequest(*url, m_settings.searchTimeoutMs));
    if (!body)
        co_return body.error();
    QList<MeteoblueSearchResult> results = MeteoblueParsing::parseSearchResults(body.value());
    if (clickLat && clickLon)
        MeteoblueParsing::sortByDistance(results, *clickLat, *clickLon);
    co_return results;
}

QCoro::Task<ScraperResult<ClimateData>> MeteoblueScraper::fetchClimateData(QString slug)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url =
        MeteoblueParsing::climatePageUrl(m_settings.weatherBaseUrl, slug);
    if (!url)
        co_return ScraperError::own(u"InvalidURL"_qs, 400);
    const ScraperResult<QByteArray> body =
        co_await fetchBody(weatherRequest(*url, m_settings.climatePageTimeoutMs));
    if (!body)
        co_return body.error();
    const ScraperResult<QString> page = MeteoblueParsing::decodePage(body.value());
    if (!page)
        co_return page.error();
    const ScraperResult<MeteoblueParsing::ClimateEndpoints> endpoints =
        MeteoblueParsing::findClimateEndpoints(page.value());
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
    }

    ClimateData data;
    data.distribution = MeteoblueParsing::parseWindSpeedsJSON(speeds.value());
    data.rose = MeteoblueParsing::parseWindRoseJSON(rose.value());
    data.solar = MeteoblueParsing::parseCloudCoverageJSON(cloud);
    co_return data;
}

QCoro::Task<QString> MeteoblueScraper::reverseGeocode(double lat, double lon, QString countryName)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url =
        MeteoblueParsing::reverseGeocodeUrl(m_settings.geocoderBaseUrl, lat, lon);
    if (!url)
        co_return countryName;
    const ScraperResult<QByteArray> body =
        co_await fetchBody(geocoderRequest(*url, m_settings.reverseGeocodeTimeoutMs));
    if (!body) {
        const QByteArray line =
            (u"Reverse geocode error: "_qs + body.error().description + u'\n').toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
        std::fflush(stdout);
        co_return countryName;
    }
    co_return MeteoblueParsing::parseReverseGeocodeName(body.value()).value_or(countryName);
}
