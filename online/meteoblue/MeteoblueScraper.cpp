#include "online/meteoblue/MeteoblueScraper.h"

#include "online/OnlineLog.h"
#include "online/meteoblue/MeteoblueParsing.h"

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

ServiceError exchangeError(const QNetworkReply &reply)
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

QCoro::Task<ServiceResult<QByteArray>> MeteoblueScraper::fetchBody(QNetworkRequest request)
{
    QPointer<QNetworkReply> reply = m_session->get(request);
    const auto deleteReply = qScopeGuard([&reply] {
        if (reply)
            reply->deleteLater();
    });
    co_await reply.data();
    if (!reply) {
        co_return ServiceError{u"OperationCanceledError"_qs,
                               int(QNetworkReply::OperationCanceledError),
                               u"The request was cancelled."_qs};
    }
    if (reply->error() != QNetworkReply::NoError && !isStatusAnswer(*reply))
        co_return exchangeError(*reply);
    co_return reply->readAll();
}

QCoro::Task<ServiceResult<QJsonObject>> MeteoblueScraper::fetchJSON(QString urlString)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url = MeteoblueParsing::absoluteUrl(urlString);
    if (!url)
        co_return ServiceError::own(u"InvalidURL"_qs, 400);
    ServiceResult<QByteArray> body =
        co_await fetchBody(weatherRequest(*url, m_settings.jsonTimeoutMs));
    if (!body)
        co_return body.error();
    co_return MeteoblueParsing::decodeJsonObject(body.value());
}

QCoro::Task<ServiceResult<QList<PlaceSearchHit>>>
MeteoblueScraper::searchPlaces(QString query, std::optional<double> nearLat,
                               std::optional<double> nearLon)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url = MeteoblueParsing::searchUrl(m_settings.weatherBaseUrl, query);
    if (!url)
        co_return QList<PlaceSearchHit>{};
    ServiceResult<QByteArray> body =
        co_await fetchBody(weatherRequest(*url, m_settings.searchTimeoutMs));
    if (!body)
        co_return body.error();
    QList<PlaceSearchHit> results = MeteoblueParsing::parseSearchResults(body.value());
    if (nearLat && nearLon)
        MeteoblueParsing::sortByDistance(results, *nearLat, *nearLon);
    co_return results;
}

QCoro::Task<ServiceResult<ClimateData>> MeteoblueScraper::fetchClimateData(PlaceSearchHit place)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url =
        MeteoblueParsing::climatePageUrl(m_settings.weatherBaseUrl, place.slug);
    if (!url)
        co_return ServiceError::own(u"InvalidURL"_qs, 400);
    const ServiceResult<QByteArray> body =
        co_await fetchBody(weatherRequest(*url, m_settings.climatePageTimeoutMs));
    if (!body)
        co_return body.error();
    const ServiceResult<QString> page = MeteoblueParsing::decodePage(body.value());
    if (!page)
        co_return page.error();
    const ServiceResult<MeteoblueParsing::ClimateEndpoints> endpoints =
        MeteoblueParsing::findClimateEndpoints(page.value());
    if (!endpoints)
        co_return endpoints.error();

    // One download after the other; parsing waits for the last of them.
    const ServiceResult<QJsonObject> speeds = co_await fetchJSON(endpoints.value().windSpeeds);
    if (!speeds)
        co_return speeds.error();
    const ServiceResult<QJsonObject> rose = co_await fetchJSON(endpoints.value().windRose);
    if (!rose)
        co_return rose.error();
    std::optional<QJsonObject> cloud;
    if (endpoints.value().cloudCoverage) {
        ServiceResult<QJsonObject> downloaded =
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

QCoro::Task<QString> MeteoblueScraper::placeName(double lat, double lon, QString fallbackName)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url =
        MeteoblueParsing::reverseGeocodeUrl(m_settings.geocoderBaseUrl, lat, lon);
    if (!url)
        co_return fallbackName;
    const ServiceResult<QByteArray> body =
        co_await fetchBody(geocoderRequest(*url, m_settings.reverseGeocodeTimeoutMs));
    if (!body) {
        qCWarning(lcOnline).noquote() << u"Reverse geocode error: "_qs + body.error().description;
        co_return fallbackName;
    }
    co_return MeteoblueParsing::parseReverseGeocodeName(body.value()).value_or(fallbackName);
}
