#include "LocalHttpsServer.h"
#include "support/Deflate.h"
#include "support/LocalOnlineServices.h"
#include "support/LogCapture.h"

#include "engine/RuleEstimate.h"

#include <QCoroTask>
#include <QFile>
#include <QLocale>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <thread>

using Reply = LocalHttpsServer::Reply;

Q_DECLARE_METATYPE(ServiceFault)

namespace {

QByteArray testData(const char *name)
{
    QFile file(QStringLiteral(VENTORIA_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", name);
    return file.readAll();
}

const QByteArray climatePath = "/en/weather/forecast/modelclimate/milano_italy_3173435";

// The headers the HTTP stack adds by itself, and the one encoding the client asks for.
const QList<QByteArray> stackHeaders{"host", "connection", "accept-encoding", "accept-language"};

} // namespace

// The weather and reverse-geocoding clients against a real HTTPS server on 127.0.0.1.
class TestOnlineClients : public QObject
{
    Q_OBJECT

private:
    MeteoblueSettings weatherSettings() const { return localWeatherSettings(m_server); }
    NominatimSettings geocoderSettings() const { return localGeocoderSettings(m_server); }

    QByteArray climatePage() const
    {
        return testData("climate_page.html").replace("{{HOST}}", m_server.hostAndPort());
    }

    // The page and the three charts.
    void serveClimate()
    {
        const std::pair<QByteArray, Reply> answers[] = {
            {climatePath, Reply::html(climatePage())},
            {"/charts/speeds", Reply::json(testData("chart_wind_speeds.json"))},
            {"/charts/rose", Reply::json(testData("chart_wind_rose.json"))},
            {"/charts/cloud", Reply::json(testData("chart_cloud_coverage.json"))},
        };
        for (const auto &[path, reply] : answers)
            m_server.setReply(path, reply);
    }

    static void verifyWeatherHeaders(const LocalHttpsServer::Request &request,
                                     const QByteArray &referer)
    {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("User-Agent"),
                 QByteArray("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36"));
        QCOMPARE(request.header("Referer"), referer);
        QVERIFY(request.body.isEmpty());
        for (const QByteArray &name : request.headerNames()) {
            QVERIFY2(name == "user-agent" || name == "referer" || stackHeaders.contains(name),
                     name.constData());
        }
    }

    LocalHttpsServer m_server;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorString())); }

    void init()
    {
        m_server.clearReplies();
        m_server.clearRequests();
    }

    // ---- What goes out ----

    void searchRequest_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("blanks and accents")
            << u"Città di Castello"_qs
            << QByteArray("/en/server/search/query3?query=Citt%C3%A0%20di%20Castello");
        QTest::newRow("ampersand stays in the value")
            << u"Bosnia & Herzegovina"_qs
            << QByteArray("/en/server/search/query3?query=Bosnia%20%26%20Herzegovina");
        QTest::newRow("equals, plus, hash")
            << u"a=b+c#d"_qs << QByteArray("/en/server/search/query3?query=a%3Db%2Bc%23d");
        QTest::newRow("not trimmed")
            << u" Roma "_qs << QByteArray("/en/server/search/query3?query=%20Roma%20");
        QTest::newRow("empty") << QString() << QByteArray("/en/server/search/query3?query=");
    }

    void searchRequest()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, target);
        LocalOnlineServices scraper(m_server);
        m_server.setReply("/en/server/search/query3", Reply::json(R"({"results":[]})"));

        const auto result =
            QCoro::waitFor(scraper.climate.searchPlaces(query, std::nullopt, std::nullopt));
        QVERIFY(result);
        QVERIFY(result.value().isEmpty());
        QCOMPARE(m_server.requests().size(), 1);
        const auto request = m_server.requests().first();
        QCOMPARE(request.target, target);
        verifyWeatherHeaders(request, m_server.baseUrl().toEncoded() + '/');
    }

    void sharedInstanceUsesTheBuildSettings()
    {
        QCOMPARE(&MeteoblueClient::shared(), &MeteoblueClient::shared());
        QCOMPARE(&NominatimGeocoder::shared(), &NominatimGeocoder::shared());
        QCOMPARE(MeteoblueClient::shared().settings().baseUrl,
                 MeteoblueSettings::defaults().baseUrl);
        QCOMPARE(NominatimGeocoder::shared().settings().baseUrl,
                 NominatimSettings::defaults().baseUrl);
        QCOMPARE(MeteoblueClient::shared().sourceName(), u"Meteoblue"_qs);

        const MeteoblueSettings weather = MeteoblueSettings::defaults();
        const NominatimSettings reverse = NominatimSettings::defaults();
        QCOMPARE(weather.baseUrl.scheme(), u"https"_qs);
        QCOMPARE(reverse.baseUrl.scheme(), u"https"_qs);
        QVERIFY(!weather.baseUrl.toString().endsWith(u'/'));
        QVERIFY(weather.extraTrustedCertificates.isEmpty());
        QVERIFY(reverse.extraTrustedCertificates.isEmpty());
        QCOMPARE(weather.search.silenceTimeoutMs, 8000);
        QCOMPARE(weather.climatePage.silenceTimeoutMs, 10000);
        QCOMPARE(weather.chart.silenceTimeoutMs, 60000);
        QCOMPARE(reverse.reverse.silenceTimeoutMs, 4000);
        // The same waits bound each whole request, however the server spaces its bytes.
        QCOMPARE(weather.search.deadlineMs, 8000);
        QCOMPARE(weather.climatePage.deadlineMs, 10000);
        QCOMPARE(weather.chart.deadlineMs, 60000);
        QCOMPARE(reverse.reverse.deadlineMs, 4000);
        QCOMPARE(weather.climateDeadlineMs, 60000);
    }

    void climateAndChartRequests()
    {
        serveClimate();
        LocalOnlineServices scraper(m_server);
        const auto result =
            QCoro::waitFor(scraper.climate.fetchClimateData(placeAt(u"milano_italy_3173435"_qs)));
        QVERIFY2(result, qPrintable(result.error().description));

        const auto requests = m_server.requests();
        QCOMPARE(requests.size(), 4);
        const QByteArray host = m_server.hostAndPort();
        QCOMPARE(requests[0].target, climatePath);
        // The charts at once, in whatever order they arrive.
        QList<QByteArray> charts;
        for (qsizetype i = 1; i < requests.size(); ++i)
            charts.append(requests[i].target);
        std::sort(charts.begin(), charts.end());
        QCOMPARE(charts,
                 (QList<QByteArray>{"/charts/cloud?type=cloud_coverage&lat=45.46&lon=9.19",
                                    "/charts/rose?type=wind_rose&lat=45.46&lon=9.19",
                                    "/charts/speeds?type=wind_speeds&lat=45.46&lon=9.19&asl=120"}));
        for (const LocalHttpsServer::Request &request : requests)
            verifyWeatherHeaders(request, "https://" + host + '/');
    }

    // The three charts are asked for at once: one that never answers holds none of the others
    // back, and giving the download up ends all of them.
    void chartsAreFetchedAtOnce()
    {
        serveClimate();
        m_server.setReply("/charts/speeds", Reply::neverAnswer());
        LocalOnlineServices scraper(m_server);
        const CancelToken cancel = newCancelToken();
        QCoro::Task<ServiceResult<ClimateData>> task =
            scraper.climate.fetchClimateData(placeAt(u"milano_italy_3173435"_qs), cancel);
        QVERIFY(m_server.waitForRequests(4, 20000));
        QCOMPARE(m_server.requestsFor("/charts/rose").size(), 1);
        QCOMPARE(m_server.requestsFor("/charts/cloud").size(), 1);
        cancel->cancel();
        const ServiceResult<ClimateData> result = QCoro::waitFor(std::move(task));
        QVERIFY(!result);
        QVERIFY(result.error().isCancellation());
    }

    // The climate has one deadline from its start: the charts get what the page left of it,
    // and none is asked for once it has passed. The clock is the test's own.
    void climateDeadlineIsShared_data()
    {
        QTest::addColumn<qint64>("afterPageMs");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("requests");
        QTest::newRow("100 ms left for the charts")
            << qint64(59900) << u"not finished within 100 ms"_qs << 4;
        QTest::newRow("nothing left")
            << qint64(60000) << u"The climate data took longer than 60000 ms"_qs << 1;
    }
    void climateDeadlineIsShared()
    {
        QFETCH(qint64, afterPageMs);
        QFETCH(QString, description);
        QFETCH(int, requests);
        serveClimate();
        m_server.setReply("/charts/speeds", Reply::neverAnswer());
        MeteoblueSettings moved = weatherSettings();
        // The clock stands at 0 until the page has arrived.
        moved.clockMs = [this, afterPageMs] {
            return m_server.requestsFor(climatePath).isEmpty() ? 0 : afterPageMs;
        };
        LocalOnlineServices scraper(moved, geocoderSettings());
        const auto result =
            QCoro::waitFor(scraper.climate.fetchClimateData(placeAt(u"milano_italy_3173435"_qs)));
        QVERIFY(!result);
        QCOMPARE(result.error().fault, ServiceFault::Timeout);
        QVERIFY2(result.error().description.contains(description),
                 qPrintable(result.error().description));
        if (requests == 1)
            QCOMPARE(m_server.requests().size(), requests);
    }

    // Only chart addresses on the page's own scheme, host and port are followed; another is
    // skipped with a console line (the cloud chart is then missing, a wind chart fails).
    void chartAddressesStayOnThePageSite_data()
    {
        QTest::addColumn<QByteArray>("chart");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("succeeds");
        const QByteArray port = QByteArray::number(m_server.port());
        QTest::newRow("wind rose on another host")
            << QByteArray("rose") << "//localhost:" + port + "/charts/rose?wind_rose" << false;
        QTest::newRow("wind speeds on another port")
            << QByteArray("speeds") << QByteArray("//127.0.0.1:1/charts/speeds?wind_speeds")
            << false;
        QTest::newRow("cloud chart on the default port")
            << QByteArray("cloud") << QByteArray("//127.0.0.1/charts/cloud?cloud_coverage") << true;
    }
    void chartAddressesStayOnThePageSite()
    {
        QFETCH(QByteArray, chart);
        QFETCH(QByteArray, address);
        QFETCH(bool, succeeds);
        serveClimate();
        const QByteArray host = m_server.hostAndPort();
        const auto element = [&](const QByteArray &name, const QByteArray &query) -> QByteArray {
            const QByteArray target =
                name == chart ? address : "//" + host + "/charts/" + name + '?' + query;
            return "<div id=\"blooimage\" data-url=\"" + target + "\"></div>";
        };
        m_server.setReply(climatePath, Reply::html("<html>" + element("speeds", "wind_speeds") +
                                                   element("rose", "wind_rose") +
                                                   element("cloud", "cloud_coverage") + "</html>"));
        LocalOnlineServices scraper(m_server);
        LogCapture console;
        const auto result =
            QCoro::waitFor(scraper.climate.fetchClimateData(placeAt(u"milano_italy_3173435"_qs)));
        const QStringList printed = console.finishLines();
        QCOMPARE(result.hasValue(), succeeds);
        if (succeeds)
            QVERIFY(!result.value().solar);
        else
            QCOMPARE(result.error().fault, ServiceFault::InvalidAddress);
        QVERIFY2(
            printed.contains(u"Chart address skipped, not on the climate page's site: https:"_qs +
                             QString::fromLatin1(address)),
            qPrintable(printed.join(u'\n')));
        QVERIFY(m_server.requestsFor("/charts/" + chart).isEmpty());
    }

    void reverseGeocodeRequest_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("whole degrees")
            << 45.0 << 9.0
            << QByteArray("/reverse?lat=45.0&lon=9.0&format=json&accept-language=it&zoom=10");
        // The service answers an exponent with "Floating-point number expected".
        QTest::newRow("negative zero and tiny, without exponent")
            << -0.0 << 1e-05
            << QByteArray("/reverse?lat=-0.0&lon=0.0&format=json&accept-language=it&zoom=10");
        QTest::newRow("smallest double")
            << 5e-324 << -1e-300
            << QByteArray("/reverse?lat=0.0&lon=-0.0&format=json&accept-language=it&zoom=10");
        // Three decimals, about 100 m: the town, not the house.
        QTest::newRow("a tap's every decimal")
            << 41.89193 << -12.51163
            << QByteArray("/reverse?lat=41.892&lon=-12.512&format=json&accept-language=it&zoom=10");
        QTest::newRow("shortest text after rounding")
            << 44.5 << 11.30049
            << QByteArray("/reverse?lat=44.5&lon=11.3&format=json&accept-language=it&zoom=10");
    }

    void reverseGeocodeRequest()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QByteArray, target);
        m_server.setReply("/reverse", Reply::json(R"({"address":{"city":"Milano"}})"));
        LocalOnlineServices scraper(m_server);
        QCOMPARE(QCoro::waitFor(scraper.geocoder.placeName(lat, lon, u"Località Globale"_qs)),
                 u"Milano"_qs);
        QCOMPARE(m_server.requests().size(), 1);
        const auto request = m_server.requests().first();
        QCOMPARE(request.target, target);
        QCOMPARE(request.header("User-Agent"),
                 QByteArray("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Orvane-Tool/1.0"));
        QVERIFY(!request.hasHeader("Referer"));
        for (const QByteArray &name : request.headerNames())
            QVERIFY2(name == "user-agent" || stackHeaders.contains(name), name.constData());
    }

    // The services learn the interface's language, not the system's list of languages.
    void acceptLanguageIsTheInterfaceLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QByteArray>("language");
        QTest::newRow("Italian") << QLocale(QLocale::Italian, QLocale::Italy) << QByteArray("it");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << QByteArray("en");
        // No German interface: the Italian one.
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Switzerland)
                                << QByteArray("it");
    }
    void acceptLanguageIsTheInterfaceLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QByteArray, language);
        const QLocale before;
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        m_server.setReply("/reverse", Reply::json(R"({"address":{"city":"Milano"}})"));
        m_server.setReply("/en/server/search/query3", Reply::json(R"({"results":[]})"));
        LocalOnlineServices scraper(m_server);
        QCoro::waitFor(scraper.geocoder.placeName(45.0, 9.0, QString()));
        QVERIFY(QCoro::waitFor(scraper.climate.searchPlaces(u"Milano"_qs, {}, {})));
        QCOMPARE(m_server.requests().size(), 2);
        for (const LocalHttpsServer::Request &request : m_server.requests())
            QCOMPARE(request.header("Accept-Language"), language);
    }

    void operationsMoveToTheMainThread()
    {
        m_server.setReply("/en/server/search/query3",
                          Reply::json(R"({"results":[{"name":"A","lat":1,"lon":2,"url":"a"}]})"));
        LocalOnlineServices scraper(m_server);
        qsizetype found = -1;
        QThread *finishedOn = nullptr;
        // Started on another thread; the session lives on this one, so the exchange only
        // works if the operation moved here first.
        std::thread worker([&] {
            QCoro::connect(scraper.climate.searchPlaces(u"A"_qs, std::nullopt, std::nullopt), this,
                           [&](const ServiceResult<QList<PlaceSearchHit>> &result) {
                               found = result ? result.value().size() : 0;
                               finishedOn = QThread::currentThread();
                           });
        });
        worker.join();
        QTRY_COMPARE(found, qsizetype(1));
        QCOMPARE(finishedOn, thread());
    }

    // ---- Location search ----

    void searchParsing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("labels");

        QTest::newRow("service answer")
            << testData("query3_bern_response.json") << 200
            << QStringList{u"Bern (Switzerland) [lat: 46.948101, lon: 7.44744]"_qs,
                           u"Muri bei Bern (Switzerland) [lat: 46.931198, lon: 7.48658]"_qs,
                           u"Bernau (Germany) [lat: 47.800201, lon: 8.0383]"_qs,
                           u"Bernau im Schwarzwald (Germany) [lat: 47.799999, lon: 8.03333]"_qs,
                           u"Bernburg (Germany) [lat: 51.794601, lon: 11.7401]"_qs,
                           u"Bernwiller (France) [lat: 47.691399, lon: 7.19083]"_qs,
                           u"Brno (Czech Republic) [lat: 49.195202, lon: 16.608]"_qs,
                           u"Bernwiller (France) [lat: 47.693401, lon: 7.19057]"_qs,
                           u"Bernex (Switzerland) [lat: 46.176498, lon: 6.07544]"_qs,
                           u"Bernay (France) [lat: 49.088902, lon: 0.59858]"_qs};
        QTest::newRow("unusable hits skipped")
            << QByteArray(R"({"results":[{"name":"Str","lat":"45.1","lon":9,"url":"a"},)"
                          R"({"name":"NoUrl","lat":45,"lon":9},)"
                          R"({"name":7,"lat":45,"lon":9,"url":"b"},)"
                          R"({"name":"NullLon","lat":45,"lon":null,"url":"c"},)"
                          R"({"name":"Kept","lat":45,"lon":-0.5,"url":"d","country":3}]})")
            << 200 << QStringList{u"Kept () [lat: 45.0, lon: -0.5]"_qs};
        QTest::newRow("hits off the globe skipped")
            << QByteArray(R"({"results":[{"name":"Huge","lat":1e308,"lon":9,"url":"a"},)"
                          R"({"name":"North","lat":91.5,"lon":9,"url":"b"},)"
                          R"({"name":"West","lat":45,"lon":-180.5,"url":"c"},)"
                          R"({"name":"Pole","lat":90,"lon":-180,"url":"d"}]})")
            << 200 << QStringList{u"Pole () [lat: 90.0, lon: -180.0]"_qs};
        QTest::newRow("empty results") << QByteArray(R"({"results":[]})") << 200 << QStringList();
        QTest::newRow("results not all objects")
            << QByteArray(R"({"results":[{"name":"A","lat":1,"lon":2,"url":"a"},1]})") << 200
            << QStringList();
        QTest::newRow("results missing") << QByteArray(R"({"count":0})") << 200 << QStringList();
        QTest::newRow("top-level array")
            << QByteArray(R"([{"name":"A","lat":1,"lon":2,"url":"a"}])") << 200 << QStringList();
        QTest::newRow("server error page")
            << QByteArray("<html><body><h1>500 Internal Server Error</h1></body></html>") << 500
            << QStringList();
        QTest::newRow("JSON hits with an error status")
            << QByteArray(R"({"results":[{"name":"A","lat":1,"lon":2,"url":"a"}]})") << 404
            << QStringList{u"A () [lat: 1.0, lon: 2.0]"_qs};
    }

    void searchParsing()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QStringList, labels);
        m_server.setReply("/en/server/search/query3", Reply::json(body, status));
        LocalOnlineServices scraper(m_server);
        const auto result =
            QCoro::waitFor(scraper.climate.searchPlaces(u"Bern"_qs, std::nullopt, std::nullopt));
        QVERIFY(result);
        QStringList found;
        for (const PlaceSearchHit &hit : result.value()) {
            QCOMPARE(hit.id(), hit.label);
            found.append(hit.label);
        }
        QCOMPARE(found, labels);
    }

    void searchHitFields()
    {
        m_server.setReply("/en/server/search/query3",
                          Reply::json(testData("query3_bern_response.json")));
        LocalOnlineServices scraper(m_server);
        const auto result =
            QCoro::waitFor(scraper.climate.searchPlaces(u"Bern"_qs, std::nullopt, std::nullopt));
        QVERIFY(result);
        const PlaceSearchHit expected{u"Bernau"_qs,
                                      u"Germany"_qs,
                                      47.800201,
                                      8.0383,
                                      u"bernau_germany_2950099"_qs,
                                      u"DE"_qs,
                                      u"Bernau (Germany) [lat: 47.800201, lon: 8.0383]"_qs};
        QCOMPARE(result.value().value(2), expected);

        m_server.setReply("/en/server/search/query3",
                          Reply::json(R"({"results":[{"name":"Tórshavn","lat":62,"lon":-6.77,)"
                                      R"("url":"torshavn_faroe-islands_2611396"}]})"));
        const auto bare =
            QCoro::waitFor(scraper.climate.searchPlaces(u"T"_qs, std::nullopt, std::nullopt));
        QCOMPARE(bare.value().value(0).country, QString());
        QCOMPARE(bare.value().value(0).iso2, QString());
        QCOMPARE(bare.value().value(0).label, u"Tórshavn () [lat: 62.0, lon: -6.77]"_qs);
    }

    void searchOrdering_data()
    {
        QTest::addColumn<QVariant>("clickLat");
        QTest::addColumn<QVariant>("clickLon");
        QTest::addColumn<QStringList>("names");
        const QStringList service{u"Bern"_qs, u"Muri bei Bern"_qs, u"Bernau"_qs, u"Bernex"_qs,
                                  u"Bernay"_qs};
        QTest::newRow("no point") << QVariant() << QVariant() << service;
        QTest::newRow("only the latitude") << QVariant(47.8) << QVariant() << service;
        QTest::newRow("only the longitude") << QVariant() << QVariant(8.0) << service;
        QTest::newRow("point near Bernay") << QVariant(49.0) << QVariant(0.6)
                                           << QStringList{u"Bernay"_qs, u"Bernex"_qs, u"Bern"_qs,
                                                          u"Muri bei Bern"_qs, u"Bernau"_qs};
        QTest::newRow("equal distances keep the service order")
            << QVariant(0.0) << QVariant(0.0) << service;
    }

    void searchOrdering()
    {
        QFETCH(QVariant, clickLat);
        QFETCH(QVariant, clickLon);
        QFETCH(QStringList, names);
        const bool equalDistances = clickLat == QVariant(0.0);
        // Five hits; with the point at 0,0 they are all one distance apart from it.
        const QByteArray body =
            equalDistances
                ? QByteArray(R"({"results":[{"name":"Bern","lat":3,"lon":4,"url":"a"},)"
                             R"({"name":"Muri bei Bern","lat":-4,"lon":3,"url":"b"},)"
                             R"({"name":"Bernau","lat":5,"lon":0,"url":"c"},)"
                             R"({"name":"Bernex","lat":0,"lon":-5,"url":"d"},)"
                             R"({"name":"Bernay","lat":-3,"lon":-4,"url":"e"}]})")
                : QByteArray(
                      R"({"results":[{"name":"Bern","lat":46.948101,"lon":7.44744,"url":"a"},)"
                      R"({"name":"Muri bei Bern","lat":46.931198,"lon":7.48658,"url":"b"},)"
                      R"({"name":"Bernau","lat":47.800201,"lon":8.0383,"url":"c"},)"
                      R"({"name":"Bernex","lat":46.176498,"lon":6.07544,"url":"d"},)"
                      R"({"name":"Bernay","lat":49.088902,"lon":0.59858,"url":"e"}]})");
        m_server.setReply("/en/server/search/query3", Reply::json(body));
        LocalOnlineServices scraper(m_server);
        const auto toOptional = [](const QVariant &value) {
            return value.isValid() ? std::optional<double>(value.toDouble()) : std::nullopt;
        };
        const auto result = QCoro::waitFor(
            scraper.climate.searchPlaces(u"Bern"_qs, toOptional(clickLat), toOptional(clickLon)));
        QStringList found;
        for (const PlaceSearchHit &hit : result.value())
            found.append(hit.name);
        QCOMPARE(found, names);
    }

    // ---- Climate data ----

    void climateData()
    {
        serveClimate();
        LocalOnlineServices scraper(m_server);
        const auto result =
            QCoro::waitFor(scraper.climate.fetchClimateData(placeAt(u"milano_italy_3173435"_qs)));
        QVERIFY2(result, qPrintable(result.error().description));
        const ClimateData &data = result.value();

        QCOMPARE(data.distribution.keys().size(), 12);
        QCOMPARE(data.distribution.value(u"Gen"_qs), QList<int>({1, 2, 5, 10, 8, 4, 1}));
        QCOMPARE(data.distribution.value(u"Feb"_qs), QList<int>({1, 2, 5, 9, 6, 4, 1}));
        QCOMPARE(data.distribution.value(u"Nov"_qs), QList<int>({1, 2, 5, 10, 7, 4, 1}));

        QCOMPARE(data.rose.keys().size(), 16);
        for (int sector = 0; sector < 16; ++sector) {
            for (int speed = 0; speed < 7; ++speed)
                QCOMPARE(data.rose.value(sector).value(speed), sector * 10 + speed);
        }

        QVERIFY(data.solar);
        QCOMPARE(data.solar->sunny.value(0), 10.5);
        QCOMPARE(data.solar->partlyCloudy.value(11), 12.5);
        QCOMPARE(data.solar->overcast.value(0), 8.5);
        QCOMPARE(data.solar->precip.value(0), 7.2);
        QCOMPARE(data.solar->sunny.size(), 12);
    }

    void climatePageQuotesAndStatus()
    {
        // Single quotes, and an error status on a page that still holds the charts.
        const QByteArray page = "<html><div id='blooimage' data-url='//" + m_server.hostAndPort() +
                                "/charts/speeds?wind_speeds'></div><div id='blooimage' "
                                "class='x' data-url='//" +
                                m_server.hostAndPort() + "/charts/rose?wind_rose'></div></html>";
        serveClimate();
        m_server.setReply(climatePath, Reply::html(page, 500));
        LocalOnlineServices scraper(m_server);
        const auto result =
            QCoro::waitFor(scraper.climate.fetchClimateData(placeAt(u"milano_italy_3173435"_qs)));
        QVERIFY2(result, qPrintable(result.error().description));
        QCOMPARE(result.value().distribution.value(u"Gen"_qs), QList<int>({1, 2, 5, 10, 8, 4, 1}));
        QVERIFY(!result.value().solar); // the page has no cloud chart
        QCOMPARE(m_server.requests().size(), 3);
    }

    void cloudDataMissingOrFailing_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("error page") << 0;
        QTest::newRow("JSON array") << 1;
        QTest::newRow("no series") << 2;
        QTest::newRow("connection closed") << 3;
        QTest::newRow("never answers") << 4;
    }

    void cloudDataMissingOrFailing()
    {
        QFETCH(int, kind);
        serveClimate();
        const Reply cloud[] = {Reply::html("<html>Not Found</html>", 404), Reply::json("[1,2]"),
                               Reply::json(R"({"title":"no series"})"), Reply::closeConnection(),
                               Reply::neverAnswer()};
        m_server.setReply("/charts/cloud", cloud[kind]);
        MeteoblueSettings shortWait = weatherSettings();
        shortWait.chart.silenceTimeoutMs = 1500;
        LocalOnlineServices scraper(shortWait, geocoderSettings());
        const auto result =
            QCoro::waitFor(scraper.climate.fetchClimateData(placeAt(u"milano_italy_3173435"_qs)));
        QVERIFY2(result, qPrintable(result.error().description));
        QVERIFY(!result.value().solar);
        QCOMPARE(result.value().rose.value(3).value(2), 32);
    }

    void climateFailures_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QByteArray>("failingPath"); // empty: none
        QTest::addColumn<int>("failure");            // what that path does, see below
        QTest::addColumn<ServiceFault>("fault");
        QTest::addColumn<int>("detail"); // -1: any
        QTest::addColumn<int>("requests");

        const QString slug = u"milano_italy_3173435"_qs;
        const QByteArray speeds = "/charts/speeds";
        const QByteArray rose = "/charts/rose";
        const int timeout = QNetworkReply::TimeoutError;
        const int closed = QNetworkReply::RemoteHostClosedError;
        QTest::newRow("slug that is no path segment")
            << u".."_qs << QByteArray() << 0 << ServiceFault::InvalidAddress << 0 << 0;
        QTest::newRow("page not UTF-8")
            << slug << climatePath << 0 << ServiceFault::InvalidData << 0 << 1;
        QTest::newRow("no wind rose on the page")
            << slug << climatePath << 1 << ServiceFault::EndpointsNotFound << 0 << 1;
        QTest::newRow("page never answers")
            << slug << climatePath << 2 << ServiceFault::Timeout << timeout << 1;
        // The charts are asked for at once, and the first failure ends the others: how many of
        // them reach the server is not fixed.
        QTest::newRow("wind speeds as a JSON array")
            << slug << speeds << 3 << ServiceFault::InvalidJson << 0 << -1;
        QTest::newRow("wind speeds as an error page")
            << slug << speeds << 4 << ServiceFault::MalformedJson << -1 << -1;
        QTest::newRow("wind rose never answers")
            << slug << rose << 2 << ServiceFault::Timeout << timeout << -1;
        QTest::newRow("wind rose connection closed")
            << slug << rose << 5 << ServiceFault::Network << closed << -1;
        QTest::newRow("wind rose body cut short")
            << slug << rose << 6 << ServiceFault::Network << closed << -1;
        QTest::newRow("wind data address not valid")
            << slug << climatePath << 7 << ServiceFault::InvalidAddress << 0 << 1;
    }

    void climateFailures()
    {
        QFETCH(QString, slug);
        QFETCH(QByteArray, failingPath);
        QFETCH(int, failure);
        QFETCH(ServiceFault, fault);
        QFETCH(int, detail);
        QFETCH(int, requests);

        serveClimate();
        const QByteArray host = m_server.hostAndPort();
        Reply cut = Reply::json(testData("chart_wind_rose.json"));
        cut.action = LocalHttpsServer::Action::TruncateBody;
        const Reply failures[] = {
            Reply::html("<html>Citt\xe0</html>"),
            Reply::html("<div id=\"blooimage\" data-url=\"//" + host +
                        "/charts/speeds?wind_speeds\">"),
            Reply::neverAnswer(),
            Reply::json("[{\"series\":[]}]"),
            Reply::html("<html><body>502 Bad Gateway</body></html>", 502),
            Reply::closeConnection(),
            cut,
            Reply::html("<div id=\"blooimage\" data-url=\"//" + host +
                        "/charts/speeds?wind_speeds bad\"></div><div id=\"blooimage\" "
                        "data-url=\"//" +
                        host + "/charts/rose?wind_rose\"></div>"),
        };
        if (!failingPath.isEmpty())
            m_server.setReply(failingPath, failures[failure]);

        MeteoblueSettings shortWait = weatherSettings();
        shortWait.climatePage.silenceTimeoutMs = 1500;
        shortWait.chart.silenceTimeoutMs = 1500;
        LocalOnlineServices scraper(shortWait, geocoderSettings());
        const auto result = QCoro::waitFor(scraper.climate.fetchClimateData(placeAt(slug)));
        QVERIFY(!result);
        QCOMPARE(result.error().fault, fault);
        if (detail >= 0)
            QCOMPARE(result.error().detailCode, detail);
        QVERIFY(!result.error().description.isEmpty());
        // Nothing is downloaded after the page failed.
        if (requests >= 0) {
            QCOMPARE(m_server.requests().size(), requests);
            QVERIFY(m_server.requestsFor("/charts/cloud").isEmpty());
        }
        // Requests of charts given up may still be on their way: none reaches the next row.
        m_server.stop();
        QVERIFY(m_server.start());
    }

    void refusedConnection()
    {
        LocalOnlineServices scraper(m_server, LocalHttpsServer::unusedLocalUrl());
        const auto search =
            QCoro::waitFor(scraper.climate.searchPlaces(u"Roma"_qs, std::nullopt, std::nullopt));
        QVERIFY(!search);
        QCOMPARE(search.error().fault, ServiceFault::Network);
        QCOMPARE(search.error().detailCode, int(QNetworkReply::ConnectionRefusedError));
        QCOMPARE(search.error().description, u"Connection refused"_qs);
        const auto climate = QCoro::waitFor(scraper.climate.fetchClimateData(placeAt(u"roma"_qs)));
        QVERIFY(!climate);
        QCOMPARE(climate.error().detailCode, int(QNetworkReply::ConnectionRefusedError));

        LogCapture capture;
        const QString name =
            QCoro::waitFor(scraper.geocoder.placeName(1, 2, u"Località Globale"_qs));
        const QByteArray output = capture.finish();
        QCOMPARE(name, u"Località Globale"_qs);
        QCOMPARE(output, QByteArray("Reverse geocode error: Connection refused\n"));
    }

    void searchTimesOut()
    {
        m_server.setReply("/en/server/search/query3", Reply::neverAnswer());
        MeteoblueSettings shortWait = weatherSettings();
        shortWait.search.silenceTimeoutMs = 300;
        LocalOnlineServices scraper(shortWait, geocoderSettings());
        const auto result =
            QCoro::waitFor(scraper.climate.searchPlaces(u"Roma"_qs, std::nullopt, std::nullopt));
        QVERIFY(!result);
        QCOMPARE(result.error().fault, ServiceFault::Timeout);
        QVERIFY(result.error().description.startsWith(u"The request timed out"_qs));
    }

    void compressedAnswers_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("read"); // else "UnknownContentError"
        const QByteArray answer = testData("query3_bern_response.json");
        QTest::newRow("gzip") << QByteArray("gzip") << deflated(answer, 31) << true;
        QTest::newRow("deflate in a zlib wrapper")
            << QByteArray("deflate") << deflated(answer, 15) << true;
        QTest::newRow("named in capitals") << QByteArray("GZip") << deflated(answer, 31) << true;
        QTest::newRow("identity") << QByteArray("identity") << answer << true;
        QTest::newRow("gzip cut short")
            << QByteArray("gzip") << deflated(answer, 31).chopped(40) << false;
        QTest::newRow("not gzip at all") << QByteArray("gzip") << answer << false;
        QTest::newRow("an encoding never asked for") << QByteArray("br") << answer << false;
    }

    // Compressed answers are unpacked by the client itself, as they arrive.
    void compressedAnswers()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, body);
        QFETCH(bool, read);
        Reply reply = Reply::json(body);
        reply.headers.append({"Content-Encoding", encoding});
        m_server.setReply("/en/server/search/query3", reply);
        LocalOnlineServices scraper(m_server);
        const auto result =
            QCoro::waitFor(scraper.climate.searchPlaces(u"Bern"_qs, std::nullopt, std::nullopt));
        QCOMPARE(m_server.requests().first().header("Accept-Encoding"), QByteArray("gzip"));
        QCOMPARE(result.hasValue(), read);
        if (read)
            QCOMPARE(result.value().size(), 10);
        else
            QCOMPARE(result.error().fault, ServiceFault::UnreadableContent);
    }

    // ---- Reverse geocoding ----

    void reverseGeocodeAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("said"); // the console line's start, empty for none
        const QString fallback = u"Località Globale"_qs;

        QTest::newRow("service answer with village and state")
            << testData("nominatim_reverse_jsonv2_docs_example_argentina.json") << 200
            << u"El Triángulo"_qs << QString();
        QTest::newRow("city first")
            << QByteArray(R"({"address":{"state":"S","hamlet":"H","village":"V","town":"T",)"
                          R"("city":"C"}})")
            << 200 << u"C"_qs << QString();
        QTest::newRow("town before state")
            << QByteArray(R"({"address":{"town":"Gubbio","state":"Umbria"}})") << 200
            << u"Gubbio"_qs << QString();
        QTest::newRow("city not a string")
            << QByteArray(R"({"address":{"city":42,"village":"Borgo"}})") << 200 << u"Borgo"_qs
            << QString();
        QTest::newRow("hamlet before state")
            << QByteArray(R"({"address":{"hamlet":"Frazione","state":"Lazio"}})") << 200
            << u"Frazione"_qs << QString();
        QTest::newRow("state last") << QByteArray(R"({"address":{"state":"Sardegna"}})") << 200
                                    << u"Sardegna"_qs << QString();
        QTest::newRow("empty city is a name")
            << QByteArray(R"({"address":{"city":"","town":"T"}})") << 200 << QString() << QString();
        QTest::newRow("none of the five")
            << QByteArray(R"({"address":{"country":"Italia","county":"Roma"}})") << 200 << fallback
            << QString();
        QTest::newRow("nothing found")
            << testData("nominatim_error_unable_to_geocode.json") << 200 << fallback << QString();
        QTest::newRow("error status with error object")
            << testData("nominatim_error_http400_lon_missing.json") << 400 << fallback << QString();
        QTest::newRow("error status with a name")
            << QByteArray(R"({"address":{"city":"Napoli"}})") << 503 << u"Napoli"_qs << QString();
        QTest::newRow("address nested elsewhere")
            << testData("nominatim_reverse_geojson_docs_example_bologna.json") << 200 << fallback
            << QString();
        QTest::newRow("address not an object")
            << QByteArray(R"({"address":"Via Roma 1"})") << 200 << fallback << QString();
        QTest::newRow("top-level array")
            << QByteArray(R"([{"address":{"city":"C"}}])") << 200 << fallback
            << u"Reverse geocode answer unusable: not a JSON object"_qs;
        QTest::newRow("not JSON") << QByteArray("<html>Bad Gateway</html>") << 502 << fallback
                                  << u"Reverse geocode answer unusable: not JSON"_qs;
        QTest::newRow("not UTF-8") << QByteArray("{\"address\":{\"city\":\"Citt\xe0\"}}") << 200
                                   << fallback << u"Reverse geocode answer unusable: not JSON"_qs;
    }

    void reverseGeocodeAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, name);
        QFETCH(QString, said);
        m_server.setReply("/reverse", Reply::json(body, status));
        LocalOnlineServices scraper(m_server);
        LogCapture capture;
        const QString found =
            QCoro::waitFor(scraper.geocoder.placeName(45, 9, u"Località Globale"_qs));
        const QString output = capture.finishText();
        QCOMPARE(found, name);
        // An answer that is no JSON object is said to be unusable; any other gives no line.
        if (said.isEmpty())
            QCOMPARE(output, QString());
        else
            QVERIFY2(output.startsWith(said) && output.count(u'\n') == 1, qPrintable(output));
    }

    // A look-up given up by its caller ends at once in the fallback name, unreported, whether
    // it was already on its way or not yet sent.
    void reverseGeocodeCancelled_data()
    {
        QTest::addColumn<bool>("sent");
        QTest::newRow("on its way") << true;
        QTest::newRow("cancelled before it starts") << false;
    }

    void reverseGeocodeCancelled()
    {
        QFETCH(bool, sent);
        m_server.setReply("/reverse", Reply::neverAnswer());
        LocalOnlineServices scraper(m_server);
        const CancelToken cancel = newCancelToken();
        if (!sent)
            cancel->cancel();
        LogCapture capture;
        QCoro::Task<QString> lookUp =
            scraper.geocoder.placeName(45, 9, u"Località Globale"_qs, cancel);
        cancel->cancel();
        QCOMPARE(QCoro::waitFor(std::move(lookUp)), u"Località Globale"_qs);
        QCOMPARE(capture.finish(), QByteArray());
        if (!sent)
            QVERIFY(m_server.requests().isEmpty());
    }

    // A silent service ends in the fallback name once the silence time-out (4 s in the
    // application, see above) has passed.
    void reverseGeocodeTimesOut()
    {
        m_server.setReply("/reverse", Reply::neverAnswer());
        NominatimSettings shortWait = geocoderSettings();
        shortWait.reverse.silenceTimeoutMs = 300;
        LocalOnlineServices scraper(weatherSettings(), shortWait);
        LogCapture capture;
        const QString found =
            QCoro::waitFor(scraper.geocoder.placeName(45, 9, u"Località Globale"_qs));
        const QByteArray output = capture.finish();
        QCOMPARE(found, u"Località Globale"_qs);
        QVERIFY2(output.startsWith("Reverse geocode error: The request timed out"),
                 output.constData());
        QCOMPARE(output.count('\n'), 1);
        QCOMPARE(m_server.requests().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestOnlineClients)
#include "tst_onlineclients.moc"
