#include "FaultServer.h"
#include "online/http/HttpSession.h"
#include "online/meteoblue/MeteoblueClient.h"
#include "online/meteoblue/MeteoblueParsing.h"
#include "online/nominatim/NominatimGeocoder.h"
#include "support/LogCapture.h"
#include "support/PeakMemory.h"
#include "support/PlaceHits.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

enum class Kind { Search, ClimatePage, WindChart, CloudChart, ReverseGeocode };
enum class Fault {
    Healthy,
    Refused,
    ResetMidBody,
    NeverAnswers,
    OneBytePerSecond,
    ErrorPage500,
    InvalidUtf8,
    Body20MB,
    RedirectToHttp,
    UntrustedCertificate,
    BodyAtLimit,
    BodyOverLimit,
    EndlessBody,
    Body1GB,
    DripPastDeadline,
    RedirectToOtherHost,
    CookieReplay,
    PathEscapingSlug,
    CompressedBomb,
};

// Time-outs short enough for the matrix, each of its own length so that a silent server shows
// which one ended the wait; all longer than a second, so a byte a second keeps a transfer alive.
constexpr int searchTimeoutMs = 1600;
constexpr int pageTimeoutMs = 1800;
constexpr int jsonTimeoutMs = 2000;
constexpr int reverseTimeoutMs = 1400;
// Each request's own deadline: longer than the four seconds of a byte a second, except where a
// drip of a byte every 100 ms must run into it.
constexpr int deadlineMs = 6000;
constexpr int dripDeadlineMs = 1000;
constexpr int maxStallMs = 100;
// However large or endless an answer, memory may grow only by this much while it is fetched.
constexpr qint64 maxMemoryRiseMiB = 200;

const QString fallbackName = u"Località Globale"_qs;
const QString slug = u"rome_italy_3169070"_qs;
// Four levels up from the climate page's folder is the row's "/reverse".
const QString escapingSlug = u"../../../../reverse"_qs;

QByteArray monthlySeries(const char *name, int value)
{
    QByteArray data;
    for (int i = 0; i < 12; ++i)
        data += (i ? "," : "") + QByteArray::number(value);
    return "{\"name\":\"" + QByteArray(name) + "\",\"data\":[" + data + "]}";
}

// JSON written with apostrophes for readability.
QByteArray json(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

const QByteArray searchAnswer =
    json("{'results':[{'name':'Roma','country':'Italy','iso2':'IT','lat':41.89193,'lon':12.51133,"
         "'url':'italy/rome_italy_3169070'},{'name':'Roma','country':'Australia','iso2':'AU',"
         "'lat':-26.56,'lon':148.79,'url':'australia/roma_australia_2151187'}]}");
const QByteArray windSpeedsAnswer =
    "{\"series\":[" + monthlySeries("<2 km/h", 10) + "," + monthlySeries("2-5 km/h", 20) + "]}";
const QByteArray windRoseAnswer = "{\"series\":[" + monthlySeries("5-10 km/h", 40) + "]}";
const QByteArray cloudAnswer = "{\"series\":[" + monthlySeries("Sunny days", 12) + "," +
                               monthlySeries("Overcast days", 8) + "]}";
const QByteArray reverseAnswer = json("{'place_id':1,'display_name':'Bologna, Italia',"
                                      "'address':{'city':'Bologna','state':'Emilia-Romagna'}}");
const QByteArray errorPage = "<!DOCTYPE html><html><head><title>500 Internal Server Error</title>"
                             "</head><body><h1>Internal Server Error</h1></body></html>";

// The main thread's longest pause between two ticks of a 10 ms timer while it waits.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longestMs = std::max(m_longestMs, m_clock.restart()); });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return std::max(m_longestMs, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longestMs = 0;
};

} // namespace

// Every kind of request of the online client against servers that fail in every way a network
// can: each ends in the fallback the application has for it, in bounded time, without freezing
// the main thread.
class TestFaultMatrix : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FaultServer> m_good;      // trusted certificate
    std::unique_ptr<FaultServer> m_untrusted; // a certificate nobody trusts
    std::unique_ptr<FaultServer> m_plain;     // plain http, where a redirect points
    QSslCertificate m_trusted;
    QByteArray m_refusedHost;
    int m_row = 0;

    static FaultServer::Route answer(QByteArray body, QByteArray contentType = "application/json")
    {
        FaultServer::Route route;
        route.contentType = std::move(contentType);
        route.body = std::move(body);
        return route;
    }

    QByteArray climatePage(const QByteArray &prefix, Kind kind, const QByteArray &faultHost) const
    {
        const auto chart = [&](const char *word, Kind chartKind) -> QByteArray {
            const QByteArray host = kind == chartKind ? faultHost : m_good->hostAndPort();
            return "<div class=\"chart\"><img id=\"blooimage\" alt=\"chart\" data-url=\"//" + host +
                   prefix + "/chart/" + word + "?type=" + word +
                   "&amp;lat=41.9&amp;lon=12.5\"></div>\n";
        };
        return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Climate</title></head>"
               "<body>\n" +
               chart("wind_speeds", Kind::WindChart) + chart("wind_rose", Kind::Search) +
               chart("cloud_coverage", Kind::CloudChart) + "</body></html>\n";
    }

    static QByteArray healthyBody(Kind kind, const QByteArray &page)
    {
        switch (kind) {
        case Kind::Search:
            return searchAnswer;
        case Kind::ClimatePage:
            return page;
        case Kind::WindChart:
            return windSpeedsAnswer;
        case Kind::CloudChart:
            return cloudAnswer;
        case Kind::ReverseGeocode:
            return reverseAnswer;
        }
        return {};
    }

    static int timeoutOf(Kind kind)
    {
        switch (kind) {
        case Kind::Search:
            return searchTimeoutMs;
        case Kind::ClimatePage:
            return pageTimeoutMs;
        case Kind::WindChart:
        case Kind::CloudChart:
            return jsonTimeoutMs;
        case Kind::ReverseGeocode:
            return reverseTimeoutMs;
        }
        return 0;
    }

    static qint64 sizeLimitOf(Kind kind)
    {
        const MeteoblueSettings weather = MeteoblueSettings::defaults();
        switch (kind) {
        case Kind::Search:
            return weather.search.maxBytes;
        case Kind::ClimatePage:
            return weather.climatePage.maxBytes;
        case Kind::WindChart:
        case Kind::CloudChart:
            return weather.chart.maxBytes;
        case Kind::ReverseGeocode:
            return NominatimSettings::defaults().reverse.maxBytes;
        }
        return 0;
    }

    // The healthy answer grown to exactly `size` bytes with content that keeps it valid.
    static QByteArray grownTo(const QByteArray &healthy, qint64 size, Kind kind)
    {
        QByteArray body = healthy;
        if (kind == Kind::ClimatePage) {
            QByteArray filler;
            const QByteArray paragraph = "<p>Lorem ipsum dolor sit amet, consectetur.</p>\n";
            while (body.size() + filler.size() + paragraph.size() <= size)
                filler += paragraph;
            filler += QByteArray(size - body.size() - filler.size(), ' ');
            return body.insert(body.indexOf("</body>"), filler);
        }
        const QByteArray member = ",\"padding\":\"\"";
        const QByteArray padding(size - body.size() - member.size(), 'x');
        return body.insert(body.lastIndexOf('}'), ",\"padding\":\"" + padding + '"');
    }

    FaultServer::Route faultyRoute(Fault fault, Kind kind, const QByteArray &healthy,
                                   const QByteArray &path, const QByteArray &prefix)
    {
        FaultServer::Route route = answer(healthy);
        switch (fault) {
        case Fault::Healthy:
        case Fault::Refused:
        case Fault::UntrustedCertificate:
        case Fault::PathEscapingSlug:
            break;
        case Fault::BodyAtLimit:
            route.body = grownTo(healthy, sizeLimitOf(kind), kind);
            break;
        case Fault::BodyOverLimit:
            route.body = grownTo(healthy, sizeLimitOf(kind) + 1, kind);
            break;
        case Fault::EndlessBody:
            route.behaviour = FaultServer::Behaviour::Stream;
            route.streamBytes = -1;
            break;
        case Fault::Body1GB:
            route.behaviour = FaultServer::Behaviour::Stream;
            route.streamBytes = qint64(1) << 30;
            break;
        case Fault::DripPastDeadline:
            route.behaviour = FaultServer::Behaviour::Drip;
            route.streamBytes = qint64(1) << 30;
            break;
        case Fault::RedirectToOtherHost:
            // The same server under another name: following it would succeed.
            route = answer("<html><body>Moved</body></html>", "text/html");
            route.status = "302 Found";
            route.location =
                "https://localhost:" + QByteArray::number(m_good->port()) + prefix + "/elsewhere";
            break;
        case Fault::CookieReplay:
            route.headers = {"Set-Cookie: session=" + prefix.mid(1) + "; Path=/; Max-Age=3600"};
            break;
        case Fault::CompressedBomb:
            route.body = FaultServer::gzipBomb(healthy);
            route.headers = {"Content-Encoding: gzip"};
            break;
        case Fault::ResetMidBody:
            route.behaviour = FaultServer::Behaviour::ResetMidBody;
            break;
        case Fault::NeverAnswers:
            route.behaviour = FaultServer::Behaviour::NeverAnswer;
            break;
        case Fault::OneBytePerSecond:
            route = answer("<p>", "text/html");
            route.behaviour = FaultServer::Behaviour::OneBytePerSec;
            break;
        case Fault::ErrorPage500:
            route = answer(errorPage, "text/html");
            route.status = "500 Internal Server Error";
            break;
        case Fault::InvalidUtf8: {
            // A lone continuation byte inside the first quoted text.
            QByteArray body = healthy;
            body.insert(body.indexOf('"') + 2, "\x80\xff");
            route = answer(body);
            break;
        }
        case Fault::Body20MB: {
            QByteArray body = "<!DOCTYPE html><html><body>";
            const QByteArray filler =
                "<p>Lorem ipsum dolor sit amet, consectetur adipiscing.</p>\n";
            while (body.size() < qsizetype{20} * 1024 * 1024)
                body += filler;
            route = answer(body + "</body></html>", "text/html");
            break;
        }
        case Fault::RedirectToHttp:
            route = answer("<html><body>Moved</body></html>", "text/html");
            route.status = "302 Found";
            route.location = m_plain->baseUrl().toEncoded() + path;
            break;
        }
        return route;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        const auto trusted = FaultServer::makeKeyPair(&error);
        QVERIFY2(trusted, qPrintable(error));
        const auto untrusted = FaultServer::makeKeyPair(&error);
        QVERIFY2(untrusted, qPrintable(error));
        m_trusted = trusted->certificate;
        m_good = std::make_unique<FaultServer>(*trusted);
        m_untrusted = std::make_unique<FaultServer>(*untrusted);
        m_plain = std::make_unique<FaultServer>();
        QVERIFY(m_good->start());
        QVERIFY(m_untrusted->start());
        QVERIFY(m_plain->start());
        m_plain->setRoute("/", answer("{}"));

        // A port that was free a moment ago: nothing listens there.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        m_refusedHost = "127.0.0.1:" + QByteArray::number(probe.serverPort());
        probe.close();

        // The system's certificate store is read once per process, before any measurement.
        NominatimSettings settings = NominatimSettings::defaults();
        settings.baseUrl = m_good->baseUrl();
        settings.extraTrustedCertificates = {m_trusted};
        m_good->setRoute("/reverse", answer(reverseAnswer));
        HttpSession session;
        NominatimGeocoder warmUp(session, settings);
        QCOMPARE(QCoro::waitFor(warmUp.placeName(44.5, 11.3, fallbackName)), u"Bologna"_qs);
    }

    void eachRequestFallsBackWithoutBlocking_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Fault>("fault");
        const std::pair<const char *, Kind> kinds[] = {
            {"search", Kind::Search},
            {"climate page", Kind::ClimatePage},
            {"wind chart", Kind::WindChart},
            {"cloud chart", Kind::CloudChart},
            {"reverse geocoding", Kind::ReverseGeocode},
        };
        const std::pair<const char *, Fault> faults[] = {
            {"healthy", Fault::Healthy},
            {"connection refused", Fault::Refused},
            {"reset mid-body", Fault::ResetMidBody},
            {"never answers", Fault::NeverAnswers},
            {"one byte per second", Fault::OneBytePerSecond},
            {"error page 500", Fault::ErrorPage500},
            {"invalid UTF-8", Fault::InvalidUtf8},
            {"20 MB body", Fault::Body20MB},
            {"redirect to http", Fault::RedirectToHttp},
            {"untrusted certificate", Fault::UntrustedCertificate},
            {"body at the size limit", Fault::BodyAtLimit},
            {"body one byte over the size limit", Fault::BodyOverLimit},
            {"endless chunked body", Fault::EndlessBody},
            {"1 GB body", Fault::Body1GB},
            {"a byte every 100 ms past the deadline", Fault::DripPastDeadline},
            {"redirect to another host", Fault::RedirectToOtherHost},
            {"cookie set by the service", Fault::CookieReplay},
            {"slug climbing out of its path", Fault::PathEscapingSlug},
            {"gzip bomb of 1 GB", Fault::CompressedBomb},
        };
        for (const auto &[kindName, kind] : kinds) {
            for (const auto &[faultName, fault] : faults) {
                // Only the climate page's address is made from a slug.
                if (fault == Fault::PathEscapingSlug && kind != Kind::ClimatePage)
                    continue;
                QTest::addRow("%s, %s", kindName, faultName) << kind << fault;
            }
        }
    }

    void eachRequestFallsBackWithoutBlocking()
    {
        QFETCH(Kind, kind);
        QFETCH(Fault, fault);

        // Paths of their own for every row, so that nothing of an earlier row is served.
        const QByteArray prefix = "/row" + QByteArray::number(++m_row);
        FaultServer *faultServer =
            fault == Fault::UntrustedCertificate ? m_untrusted.get() : m_good.get();
        const QByteArray faultHost =
            fault == Fault::Refused ? m_refusedHost : faultServer->hostAndPort();
        const QUrl goodBase(m_good->baseUrl().toString() + QString::fromLatin1(prefix));
        const QUrl faultBase(u"https://"_qs + QString::fromLatin1(faultHost + prefix));

        const QByteArray page = climatePage(prefix, kind, faultHost);
        const QString rowSlug = fault == Fault::PathEscapingSlug ? escapingSlug : slug;
        const QByteArray searchPath = prefix + "/en/server/search/query3";
        const QByteArray pagePath =
            prefix + "/en/weather/forecast/modelclimate/" + rowSlug.toUtf8().toPercentEncoding();
        const QByteArray reversePath = prefix + "/reverse";
        const QByteArray chartPath = prefix + "/chart/";
        m_good->setRoute(searchPath, answer(searchAnswer));
        m_good->setRoute(pagePath, answer(page, "text/html; charset=utf-8"));
        m_good->setRoute(chartPath + "wind_speeds", answer(windSpeedsAnswer));
        m_good->setRoute(chartPath + "wind_rose", answer(windRoseAnswer));
        m_good->setRoute(chartPath + "cloud_coverage", answer(cloudAnswer));
        m_good->setRoute(reversePath, answer(reverseAnswer));

        const QByteArray faultPath = kind == Kind::Search        ? searchPath
                                     : kind == Kind::ClimatePage ? pagePath
                                     : kind == Kind::WindChart   ? chartPath + "wind_speeds"
                                     : kind == Kind::CloudChart  ? chartPath + "cloud_coverage"
                                                                 : reversePath;
        const QByteArray healthyAnswer = healthyBody(kind, page);
        faultServer->setRoute(faultPath,
                              faultyRoute(fault, kind, healthyAnswer, faultPath, prefix));
        m_good->setRoute(prefix + "/elsewhere", answer(healthyAnswer));

        const bool weatherFaulted = kind == Kind::Search || kind == Kind::ClimatePage;
        const int deadline = fault == Fault::DripPastDeadline ? dripDeadlineMs : deadlineMs;
        MeteoblueSettings weather = MeteoblueSettings::defaults();
        weather.baseUrl = weatherFaulted ? faultBase : goodBase;
        weather.extraTrustedCertificates = {m_trusted};
        weather.search.silenceTimeoutMs = searchTimeoutMs;
        weather.climatePage.silenceTimeoutMs = pageTimeoutMs;
        weather.chart.silenceTimeoutMs = jsonTimeoutMs;
        weather.search.deadlineMs = weather.climatePage.deadlineMs = weather.chart.deadlineMs =
            deadline;
        NominatimSettings reverse = NominatimSettings::defaults();
        reverse.baseUrl = kind == Kind::ReverseGeocode ? faultBase : goodBase;
        reverse.extraTrustedCertificates = {m_trusted};
        reverse.reverse.silenceTimeoutMs = reverseTimeoutMs;
        reverse.reverse.deadlineMs = deadline;
        HttpSession session;
        MeteoblueClient climate(session, weather);
        NominatimGeocoder geocoder(session, reverse);
        const int plainConnections = m_plain->connectionCount();
        const qsizetype earlierRequests = m_good->requestHeads().size();

        // What the failure must be put down to, in the error or on the console.
        const QString cause = fault == Fault::DripPastDeadline ? u"not finished within"_qs
                              : fault == Fault::Body20MB || fault == Fault::BodyOverLimit ||
                                      fault == Fault::EndlessBody || fault == Fault::Body1GB ||
                                      fault == Fault::CompressedBomb
                                  ? u"The answer is larger than"_qs
                                  : QString();
        const bool healthy = fault == Fault::Healthy || fault == Fault::BodyAtLimit ||
                             fault == Fault::CookieReplay || fault == Fault::PathEscapingSlug;
        const bool exchangeFails = fault == Fault::Refused || fault == Fault::ResetMidBody ||
                                   fault == Fault::NeverAnswers || fault == Fault::RedirectToHttp ||
                                   fault == Fault::UntrustedCertificate ||
                                   fault == Fault::RedirectToOtherHost || !cause.isEmpty();

        QElapsedTimer clock;
        clock.start();
        const PeakMemory memory;
        const StallMeter stalls;
        LogCapture console;
        // A cookie could only come back on a later request.
        for (int run = fault == Fault::CookieReplay ? 2 : 1; run > 0; --run) {
            switch (kind) {
            case Kind::Search: {
                const auto result = QCoro::waitFor(climate.searchPlaces(u"Roma"_qs, 41.9, 12.5));
                // The search fails when the exchange does and finds nothing in any other broken
                // answer; both leave the window's list as it was.
                QCOMPARE(!result, exchangeFails);
                if (result)
                    QCOMPARE(result.value().size(), healthy ? 2 : 0);
                else
                    QVERIFY2(result.error().description.contains(cause),
                             qPrintable(result.error().description));
                break;
            }
            case Kind::ClimatePage:
            case Kind::WindChart: {
                const auto result = QCoro::waitFor(climate.fetchClimateData(placeAt(rowSlug)));
                // A failure is what makes the calculation fall back to the offline estimate.
                QVERIFY2(result.hasValue() == healthy,
                         qPrintable(result ? u"no failure"_qs : result.error().description));
                if (healthy)
                    QVERIFY(result.value().solar);
                else
                    QVERIFY2(result.error().description.contains(cause),
                             qPrintable(result.error().description));
                break;
            }
            case Kind::CloudChart: {
                const auto result = QCoro::waitFor(climate.fetchClimateData(placeAt(rowSlug)));
                QVERIFY2(result, qPrintable(result.error().description));
                QCOMPARE(result.value().solar.has_value(), healthy);
                QCOMPARE(result.value().distribution.value(u"Gen"_qs),
                         (QList<int>{10, 21, 0, 0, 0, 0, 0}));
                break;
            }
            case Kind::ReverseGeocode:
                QCOMPARE(QCoro::waitFor(geocoder.placeName(44.5, 11.3, fallbackName)),
                         healthy ? u"Bologna"_qs : fallbackName);
                break;
            }
        }
        const qint64 elapsedMs = clock.elapsed();
        const QStringList printed = console.finishLines();

        QVERIFY2(stalls.longestMs() <= maxStallMs,
                 qPrintable(u"the main thread stalled for %1 ms"_qs.arg(stalls.longestMs())));
        QVERIFY2(memory.riseMiB() < maxMemoryRiseMiB,
                 qPrintable(u"memory rose by %1 MiB"_qs.arg(memory.riseMiB())));
        if (!cause.isEmpty() && (kind == Kind::CloudChart || kind == Kind::ReverseGeocode)) {
            // These two fall back silently in the window; the console says why.
            const QString start = kind == Kind::CloudChart ? u"Cloud coverage download failed: "_qs
                                                           : u"Reverse geocode error: "_qs;
            QVERIFY2(std::any_of(printed.begin(), printed.end(),
                                 [&](const QString &line) {
                                     return line.startsWith(start) && line.contains(cause);
                                 }),
                     qPrintable(printed.join(u'\n')));
        }
        for (const QByteArray &head : m_good->requestHeads().mid(earlierRequests)) {
            QVERIFY2(!head.toLower().contains("\r\ncookie:"), head.constData());
            QVERIFY2(!head.startsWith(QByteArray("GET " + prefix + "/elsewhere ")),
                     head.constData());
            if (fault == Fault::PathEscapingSlug)
                QVERIFY2(!head.startsWith(QByteArray("GET " + reversePath)), head.constData());
        }
        if (fault == Fault::NeverAnswers) {
            // The request's own time-out ends the wait, not an earlier or a later one (Qt's
            // coarse timers may fire a few percent early).
            QVERIFY2(elapsedMs >= timeoutOf(kind) * 9 / 10 && elapsedMs < timeoutOf(kind) + 1500,
                     qPrintable(u"ended after %1 ms"_qs.arg(elapsedMs)));
        }
        // TLS is never given up for a redirect to plain http.
        QCOMPARE(m_plain->connectionCount(), plainConnections);
    }

    // Answers whose framing or nesting no reader takes end as nothing found, as any broken
    // answer does, and the console or the error says why.
    void unusableAnswersSayWhy_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("chunkSizeOverflows");
        QTest::addColumn<QString>("reason");
        QTest::newRow("search, chunk size beyond 64 bits")
            << Kind::Search << true << u"Search answer unusable: not JSON"_qs;
        QTest::newRow("search, JSON nested 100,000 deep")
            << Kind::Search << false << u"Search answer unusable: not JSON (too deeply nested"_qs;
        QTest::newRow("reverse geocoding, JSON nested 100,000 deep")
            << Kind::ReverseGeocode << false
            << u"Reverse geocode answer unusable: not JSON (too deeply nested"_qs;
        QTest::newRow("wind chart, JSON nested 100,000 deep")
            << Kind::WindChart << false << u"too deeply nested"_qs;
    }
    void unusableAnswersSayWhy()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, chunkSizeOverflows);
        QFETCH(QString, reason);
        const QByteArray prefix = "/row" + QByteArray::number(++m_row);
        const QByteArray page = climatePage(prefix, kind, m_good->hostAndPort());
        const QByteArray pagePath = prefix + "/en/weather/forecast/modelclimate/" + slug.toUtf8();
        const QByteArray chartPath = prefix + "/chart/";
        m_good->setRoute(pagePath, answer(page, "text/html; charset=utf-8"));
        m_good->setRoute(chartPath + "wind_rose", answer(windRoseAnswer));
        m_good->setRoute(chartPath + "cloud_coverage", answer(cloudAnswer));
        const QByteArray path = kind == Kind::Search           ? "/en/server/search/query3"
                                : kind == Kind::ReverseGeocode ? "/reverse"
                                                               : "/chart/wind_speeds";
        FaultServer::Route route;
        route.behaviour = FaultServer::Behaviour::Raw;
        if (chunkSizeOverflows) {
            route.headers = {"Transfer-Encoding: chunked"};
            route.body = "1" + QByteArray(24, '0') + "\r\n" + searchAnswer + "\r\n0\r\n\r\n";
        } else {
            const int depth = 100000;
            route.body = "{\"results\":" + QByteArray(depth, '[') + QByteArray(depth, ']') + '}';
        }
        m_good->setRoute(prefix + path, route);

        const QUrl base(m_good->baseUrl().toString() + QString::fromLatin1(prefix));
        MeteoblueSettings weather = MeteoblueSettings::defaults();
        weather.baseUrl = base;
        weather.extraTrustedCertificates = {m_trusted};
        NominatimSettings reverse = NominatimSettings::defaults();
        reverse.baseUrl = base;
        reverse.extraTrustedCertificates = {m_trusted};
        HttpSession session;
        MeteoblueClient climate(session, weather);
        NominatimGeocoder geocoder(session, reverse);
        LogCapture console;
        QString said;
        switch (kind) {
        case Kind::Search: {
            const auto result = QCoro::waitFor(climate.searchPlaces(u"Roma"_qs, {}, {}));
            if (result)
                QVERIFY(result.value().isEmpty());
            else
                said = result.error().description;
            break;
        }
        case Kind::ReverseGeocode:
            QCOMPARE(QCoro::waitFor(geocoder.placeName(44.5, 11.3, fallbackName)), fallbackName);
            break;
        default: {
            const auto result = QCoro::waitFor(climate.fetchClimateData(placeAt(slug)));
            QVERIFY(!result);
            said = result.error().description;
            break;
        }
        }
        const QStringList printed = console.finishLines();
        const bool explained =
            said.contains(reason) ||
            std::any_of(printed.begin(), printed.end(),
                        [&](const QString &line) { return line.contains(reason); });
        QVERIFY2(explained, qPrintable(said + u" | "_qs + printed.join(u" | "_qs)));
    }
};

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_fault_matrix.moc"
