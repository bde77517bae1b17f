#include "online/meteoblue/MeteoblueScraper.h"

#include "online/OnlineLog.h"
#include "online/meteoblue/BackgroundWork.h"
#include "online/meteoblue/BoundedDownload.h"
#include "online/meteoblue/MeteoblueParsing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>

#include <algorithm>
#include <coroutine>

ScraperSettings ScraperSettings::defaults()
{
    ScraperSettings settings;
    settings.weatherBaseUrl = QUrl(QStringLiteral(VENTORIA_WEATHER_BASE_URL));
    settings.geocoderBaseUrl = QUrl(QStringLiteral(VENTORIA_GEOCODER_BASE_URL));
    return settings;
}

qint64 ScraperSettings::steadyClockMs()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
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

// The interface's language alone: Qt would send the system's list of languages. The interface
// is English when the default locale is (the translations set it), Italian otherwise.
QByteArray interfaceLanguage()
{
    return QLocale().language() == QLocale::English ? "en" : "it";
}

// Trusts the extra certificates of the settings and names the interface's language.
void prepareRequest(QNetworkRequest &request, const ScraperSettings &settings)
{
    request.setRawHeader("Accept-Language", interfaceLanguage());
    if (!settings.extraTrustedCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(settings.extraTrustedCertificates);
        request.setSslConfiguration(tls);
    }
}

ServiceError climateTimeout(int deadlineMs)
{
    return {u"TimeoutError"_qs, int(QNetworkReply::TimeoutError),
            u"The climate data took longer than %1 ms"_qs.arg(deadlineMs)};
}

// Cancels `token` when `parent` is; the charts' own token, which a failing chart also cancels.
CancelToken childToken(const CancelToken &parent)
{
    CancelToken child = newCancelToken();
    if (parent) {
        if (parent->isCancelled())
            child->cancel();
        QObject::connect(parent.get(), &Cancellation::cancelled, child.get(),
                         [weak = std::weak_ptr(child)] {
                             if (const CancelToken token = weak.lock())
                                 token->cancel();
                         });
    }
    return child;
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
    prepareRequest(request, m_settings);
    return request;
}

QNetworkRequest MeteoblueScraper::geocoderRequest(const QUrl &url) const
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", geocoderUserAgent);
    prepareRequest(request, m_settings);
    return request;
}

QCoro::Task<ServiceResult<QByteArray>> MeteoblueScraper::fetchBody(const QNetworkRequest &request,
                                                                   RequestLimits limits,
                                                                   CancelToken cancel)
{
    // Not a coroutine: get() copies the request into its own frame before this returns.
    return BoundedDownload::get(session(), request, limits, std::move(cancel));
}

QCoro::Task<ServiceResult<QJsonObject>> MeteoblueScraper::fetchJSON(QUrl url, int deadlineMs,
                                                                    CancelToken cancel)
{
    co_await ResumeOnMainThread{};
    RequestLimits limits = chartLimits(m_settings);
    limits.deadlineMs = deadlineMs;
    ServiceResult<QByteArray> body = co_await fetchBody(weatherRequest(url), limits, cancel);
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
    struct Parsed
    {
        QList<PlaceSearchHit> hits;
        QString problem;
    };
    const QFuture<Parsed> parsed = inBackground([bytes = body.value(), nearLat, nearLon] {
        Parsed result;
        result.hits = MeteoblueParsing::parseSearchResults(bytes, &result.problem);
        if (nearLat && nearLon)
            MeteoblueParsing::sortByDistance(result.hits, *nearLat, *nearLon);
        return result;
    });
    Parsed result = co_await parsed;
    // No hits, and the console says it was the answer, not the place.
    if (!result.problem.isEmpty())
        logProblem(u"Search answer unusable: "_qs + result.problem + u": "_qs +
                   url->toDisplayString());
    co_return std::move(result.hits);
}

QCoro::Task<ServiceResult<ClimateData>> MeteoblueScraper::fetchClimateData(PlaceSearchHit place,
                                                                           CancelToken cancel)
{
    co_await ResumeOnMainThread{};
    const qint64 startMs = m_settings.clockMs();
    const int climateDeadlineMs = m_settings.climateDeadlineMs;
    const auto remainingMs = [this, startMs, climateDeadlineMs] {
        return int(std::clamp<qint64>(climateDeadlineMs - (m_settings.clockMs() - startMs), 0,
                                      climateDeadlineMs));
    };
    const std::optional<QUrl> url =
        MeteoblueParsing::climatePageUrl(m_settings.weatherBaseUrl, place.slug);
    if (!url)
        co_return ServiceError::own(u"InvalidURL"_qs, 400);
    RequestLimits pageLimits = climatePageLimits(m_settings);
    pageLimits.deadlineMs = std::min(pageLimits.deadlineMs, remainingMs());
    const ServiceResult<QByteArray> body =
        co_await fetchBody(weatherRequest(*url), pageLimits, cancel);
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

    // The page chooses the chart addresses; only those on its own site are followed, so that it
    // cannot send the client, with the site's Referer, anywhere else.
    const auto chartUrl = [&url](const QString &text) -> std::optional<QUrl> {
        std::optional<QUrl> address = MeteoblueParsing::absoluteUrl(text);
        if (address && !MeteoblueParsing::isSameOrigin(*address, *url)) {
            logProblem(u"Chart address skipped, not on the climate page's site: "_qs +
                       address->toDisplayString());
            return std::nullopt;
        }
        return address;
    };
    const std::optional<QUrl> speedsUrl = chartUrl(endpoints.value().windSpeeds);
    const std::optional<QUrl> roseUrl = chartUrl(endpoints.value().windRose);
    if (!speedsUrl || !roseUrl)
        co_return ServiceError::own(u"InvalidURL"_qs, 400);
    std::optional<QUrl> cloudUrl;
    if (endpoints.value().cloudCoverage)
        cloudUrl = chartUrl(*endpoints.value().cloudCoverage);

    const int chartDeadlineMs = std::min(m_settings.jsonDeadlineMs, remainingMs());
    if (chartDeadlineMs <= 0)
        co_return climateTimeout(climateDeadlineMs);
    // The three at once, each started here (tasks run until they first wait); the first wind
    // chart that fails cancels the others, and every one is awaited before returning.
    const CancelToken charts = childToken(cancel);
    QCoro::Task<ServiceResult<QJsonObject>> speedsTask =
        fetchJSON(*speedsUrl, chartDeadlineMs, charts);
    QCoro::Task<ServiceResult<QJsonObject>> roseTask = fetchJSON(*roseUrl, chartDeadlineMs, charts);
    std::optional<QCoro::Task<ServiceResult<QJsonObject>>> cloudTask;
    if (cloudUrl)
        cloudTask.emplace(fetchJSON(*cloudUrl, chartDeadlineMs, charts));

    const ServiceResult<QJsonObject> speeds = co_await std::move(speedsTask);
    if (!speeds)
        charts->cancel();
    const ServiceResult<QJsonObject> rose = co_await std::move(roseTask);
    if (!rose)
        charts->cancel();
    std::optional<ServiceResult<QJsonObject>> downloaded;
    if (cloudTask)
        downloaded.emplace(co_await std::move(*cloudTask));
    if (isCancelled(cancel))
        co_return ServiceError::cancelled();
    if (!speeds)
        co_return speeds.error();
    if (!rose)
        co_return rose.error();
    std::optional<QJsonObject> cloud;
    if (downloaded && *downloaded)
        cloud = std::move(*downloaded).value();
    else if (downloaded)
        logProblem(u"Cloud coverage download failed: "_qs + downloaded->error().description);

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
    const QFuture<std::pair<std::optional<QString>, QString>> parsed =
        inBackground([bytes = body.value()] {
            QString problem;
            std::optional<QString> name =
                MeteoblueParsing::parseReverseGeocodeName(bytes, &problem);
            return std::pair(std::move(name), std::move(problem));
        });
    const auto [name, problem] = co_await parsed;
    if (!problem.isEmpty())
        logProblem(u"Reverse geocode answer unusable: "_qs + problem);
    co_return name.value_or(fallbackName);
}
