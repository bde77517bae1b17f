#include "online/meteoblue/MeteoblueClient.h"

#include "online/OnlineLog.h"
#include "online/http/Addresses.h"
#include "online/http/ApplicationInstance.h"
#include "online/http/BackgroundWork.h"
#include "online/http/HttpSession.h"
#include "online/http/MainThread.h"
#include "online/meteoblue/MeteoblueParsing.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

MeteoblueSettings MeteoblueSettings::defaults()
{
    MeteoblueSettings settings;
    settings.baseUrl = QUrl(QStringLiteral(VENTORIA_WEATHER_BASE_URL));
    return settings;
}

qint64 MeteoblueSettings::steadyClockMs()
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return started.elapsed();
}

namespace {

const QByteArray userAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36";

void logProblem(const QString &line)
{
    qCWarning(lcOnline).noquote() << line;
}

ServiceError climateTimeout(int deadlineMs)
{
    return {ServiceFault::Timeout, u"The climate data took longer than %1 ms"_qs.arg(deadlineMs),
            int(QNetworkReply::TimeoutError)};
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

} // namespace

MeteoblueClient &MeteoblueClient::shared()
{
    return applicationInstance<MeteoblueClient>([] {
        return std::make_unique<MeteoblueClient>(HttpSession::shared(),
                                                 MeteoblueSettings::defaults());
    });
}

MeteoblueClient::MeteoblueClient(HttpSession &session, MeteoblueSettings settings)
    : m_session(session), m_settings(std::move(settings))
{
}

QString MeteoblueClient::sourceName() const
{
    return u"Meteoblue"_qs;
}

QNetworkRequest MeteoblueClient::request(const QUrl &url) const
{
    QNetworkRequest request =
        HttpSession::request(url, userAgent, m_settings.extraTrustedCertificates);
    request.setRawHeader("Referer", (m_settings.baseUrl.toString() + u'/').toUtf8());
    return request;
}

QCoro::Task<ServiceResult<QJsonObject>> MeteoblueClient::fetchJSON(QUrl url, int deadlineMs,
                                                                   CancelToken cancel)
{
    co_await ResumeOnMainThread{};
    RequestLimits limits = m_settings.chart;
    limits.deadlineMs = deadlineMs;
    ServiceResult<QByteArray> body = co_await m_session.get(request(url), limits, cancel);
    if (!body)
        co_return body.error();
    // Made apart from the co_await: gcc 12 destroys temporaries of a co_await expression twice.
    const QFuture<ServiceResult<QJsonObject>> object =
        inBackground([bytes = body.value()] { return MeteoblueParsing::decodeJsonObject(bytes); });
    co_return co_await object;
}

QCoro::Task<ServiceResult<QList<PlaceSearchHit>>>
MeteoblueClient::searchPlaces(QString query, std::optional<double> nearLat,
                              std::optional<double> nearLon, CancelToken cancel)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url = MeteoblueParsing::searchUrl(m_settings.baseUrl, query);
    if (!url)
        co_return QList<PlaceSearchHit>{};
    ServiceResult<QByteArray> body =
        co_await m_session.get(request(*url), m_settings.search, cancel);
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

QCoro::Task<ServiceResult<ClimateData>> MeteoblueClient::fetchClimateData(PlaceSearchHit place,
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
        MeteoblueParsing::climatePageUrl(m_settings.baseUrl, place.slug);
    if (!url)
        co_return ServiceError::of(ServiceFault::InvalidAddress);
    RequestLimits pageLimits = m_settings.climatePage;
    pageLimits.deadlineMs = std::min(pageLimits.deadlineMs, remainingMs());
    const ServiceResult<QByteArray> body =
        co_await m_session.get(request(*url), pageLimits, cancel);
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
        std::optional<QUrl> address = Http::absoluteUrl(text);
        if (address && !Http::isSameOrigin(*address, *url)) {
            logProblem(u"Chart address skipped, not on the climate page's site: "_qs +
                       address->toDisplayString());
            return std::nullopt;
        }
        return address;
    };
    const std::optional<QUrl> speedsUrl = chartUrl(endpoints.value().windSpeeds);
    const std::optional<QUrl> roseUrl = chartUrl(endpoints.value().windRose);
    if (!speedsUrl || !roseUrl)
        co_return ServiceError::of(ServiceFault::InvalidAddress);
    std::optional<QUrl> cloudUrl;
    if (endpoints.value().cloudCoverage)
        cloudUrl = chartUrl(*endpoints.value().cloudCoverage);

    const int chartDeadlineMs = std::min(m_settings.chart.deadlineMs, remainingMs());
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
