#include "FaultServer.h"
#include "online/MeteoblueParsing.h"
#include "online/MeteoblueScraper.h"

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
};

// Time-outs short enough for the matrix, each of its own length so that a silent server shows
// which one ended the wait; all longer than a second, so a byte a second keeps a transfer alive.
constexpr int searchTimeoutMs = 1600;
constexpr int pageTimeoutMs = 1800;
constexpr int jsonTimeoutMs = 2000;
constexpr int reverseTimeoutMs = 1400;
constexpr int maxStallMs = 100;

const QString fallbackName = u"Località Globale"_qs;
const QString slug = u"rome_italy_3169070"_qs;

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
        return {FaultServer::Behaviour::Answer, "200 OK", contentType, {}, std::move(body)};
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

    // How long the main thread needs to read a whole answer of this kind once it has arrived:
    // every answer is parsed there, after the wait, so a huge one costs that much on top.
    static qint64 parsingCostMs(Kind kind, const QByteArray &body)
    {
        QElapsedTimer clock;
        clock.start();
        switch (kind) {
        case Kind::Search:
            MeteoblueParsing::parseSearchResults(body);
            break;
        case Kind::ClimatePage:
            if (const auto page = MeteoblueParsing::decodePage(body))
                MeteoblueParsing::findClimateEndpoints(page.value());
            break;
        case Kind::WindChart:
        case Kind::CloudChart:
            MeteoblueParsing::decodeJsonObject(body);
            break;
        case Kind::ReverseGeocode:
            MeteoblueParsing::parseReverseGeocodeName(body);
            break;
        }
        return clock.elapsed();
    }

    FaultServer::Route faultyRoute(Fault fault, const QByteArray &healthy, const QByteArray &path)
    {
        FaultServer::Route route = answer(healthy);
        switch (fault) {
        case Fault::Healthy:
        case Fault::Refused:
        case Fault::UntrustedCertificate:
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
            while (body.size() < 20 * 1024 * 1024)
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
        ScraperSettings settings = ScraperSettings::defaults();
        settings.geocoderBaseUrl = m_good->baseUrl();
        settings.extraTrustedCertificates = {m_trusted};
        m_good->setRoute("/reverse", answer(reverseAnswer));
        MeteoblueScraper warmUp(settings);
        QCOMPARE(QCoro::waitFor(warmUp.reverseGeocode(44.5, 11.3, fallbackName)), u"Bologna"_qs);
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
        };
        for (const auto &[kindName, kind] : kinds) {
            for (const auto &[faultName, fault] : faults)
                QTest::addRow("%s, %s", kindName, faultName) << kind << fault;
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
        const QByteArray searchPath = prefix + "/en/server/search/query3";
        const QByteArray pagePath = prefix + "/en/weather/forecast/modelclimate/" + slug.toUtf8();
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
        const FaultServer::Route route = faultyRoute(fault, healthyBody(kind, page), faultPath);
        faultServer->setRoute(faultPath, route);
        const qint64 stallBudgetMs =
            maxStallMs + (fault == Fault::Body20MB ? 2 * parsingCostMs(kind, route.body) : 0);

        ScraperSettings settings = ScraperSettings::defaults();
        const bool weatherFaulted = kind == Kind::Search || kind == Kind::ClimatePage;
        settings.weatherBaseUrl = weatherFaulted ? faultBase : goodBase;
        settings.geocoderBaseUrl = kind == Kind::ReverseGeocode ? faultBase : goodBase;
        settings.extraTrustedCertificates = {m_trusted};
        settings.searchTimeoutMs = searchTimeoutMs;
        settings.climatePageTimeoutMs = pageTimeoutMs;
        settings.jsonTimeoutMs = jsonTimeoutMs;
        settings.reverseGeocodeTimeoutMs = reverseTimeoutMs;
        MeteoblueScraper scraper(settings);
        const int plainConnections = m_plain->connectionCount();

        QElapsedTimer clock;
        clock.start();
        const StallMeter stalls;
        const bool healthy = fault == Fault::Healthy;
        // A body over its size limit fails like a broken exchange.
        const bool exchangeFails = fault == Fault::Refused || fault == Fault::ResetMidBody ||
                                   fault == Fault::NeverAnswers || fault == Fault::RedirectToHttp ||
                                   fault == Fault::UntrustedCertificate || fault == Fault::Body20MB;
        switch (kind) {
        case Kind::Search: {
            const auto result = QCoro::waitFor(scraper.searchLocations(u"Roma"_qs, 41.9, 12.5));
            // The search fails when the exchange does and finds nothing in any other broken
            // answer; both leave the window's list as it was.
            QCOMPARE(!result, exchangeFails);
            if (result)
                QCOMPARE(result.value().size(), healthy ? 2 : 0);
            break;
        }
        case Kind::ClimatePage:
        case Kind::WindChart: {
            const auto result = QCoro::waitFor(scraper.fetchClimateData(slug));
            // A failure is what makes the calculation fall back to the offline estimate.
            QVERIFY2(result.hasValue() == healthy,
                     qPrintable(result ? u"no failure"_qs : result.error().description));
            if (healthy)
                QVERIFY(result.value().solar);
            break;
        }
        case Kind::CloudChart: {
            const auto result = QCoro::waitFor(scraper.fetchClimateData(slug));
            QVERIFY2(result, qPrintable(result.error().description));
            QCOMPARE(result.value().solar.has_value(), healthy);
            QCOMPARE(result.value().distribution.value(u"Gen"_qs),
                     (QList<int>{10, 21, 0, 0, 0, 0, 0}));
            break;
        }
        case Kind::ReverseGeocode:
            QCOMPARE(QCoro::waitFor(scraper.reverseGeocode(44.5, 11.3, fallbackName)),
                     healthy ? u"Bologna"_qs : fallbackName);
            break;
        }
        const qint64 elapsedMs = clock.elapsed();

        QVERIFY2(stalls.longestMs() <= stallBudgetMs,
                 qPrintable(
                     u"the main thread stalled for %1 ms (budget %2 ms)"_qs.arg(stalls.longestMs())
                         .arg(stallBudgetMs)));
        if (fault == Fault::NeverAnswers) {
            // The request's own time-out ends the wait, not an earlier or a later one (Qt's
            // coarse timers may fire a few percent early).
            QVERIFY2(elapsedMs >= timeoutOf(kind) * 9 / 10 && elapsedMs < timeoutOf(kind) + 1500,
                     qPrintable(u"ended after %1 ms"_qs.arg(elapsedMs)));
        }
        // TLS is never given up for a redirect to plain http.
        QCOMPARE(m_plain->connectionCount(), plainConnections);
    }
};

QTEST_GUILESS_MAIN(TestFaultMatrix)
#include "tst_fault_matrix.moc"
