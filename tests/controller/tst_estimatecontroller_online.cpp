#include "LocalHttpsServer.h"

#include "controller/EstimateController.h"
#include "controller/PhysicalResultText.h"
#include "datafiles/Gazetteer.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceRoot.h"
#include "engine/RuleEstimate.h"
#include "support/LocalOnlineServices.h"
#include "support/LogCapture.h"
#include "support/ObservedClimateService.h"

#include <QHash>
#include <QTest>
#include <QUrlQuery>

#include <functional>
#include <optional>

Q_DECLARE_METATYPE(LocalHttpsServer::Reply)

namespace {

using Reply = LocalHttpsServer::Reply;

const QByteArray searchPath = "/en/server/search/query3";
const QByteArray pagePrefix = "/en/weather/forecast/modelclimate/";
const QString bernLabel = u"Bern (Switzerland) [lat: 46.94809, lon: 7.44744]"_qs;
const QString newBernLabel = u"New Bern (United States) [lat: 35.10849, lon: -77.04411]"_qs;
const QString offlineNotice = u"Dati online non disponibili: stima dalle coordinate del punto."_qs;

// Two hits, the farther one from Switzerland first.
const QByteArray twoHits = R"({"results":[
 {"name":"New Bern","country":"United States","iso2":"US","lat":35.10849,"lon":-77.04411,
  "url":"new-bern_united-states_4465088"},
 {"name":"Bern","country":"Switzerland","iso2":"CH","lat":46.94809,"lon":7.44744,
  "url":"bern_switzerland_2661552"}]})";

// Every day of every month in the 10-20 km/h class.
const QByteArray windSpeeds =
    R"({"series":[{"name":"10-20 km/h","data":[31,28,31,30,31,30,31,31,30,31,30,31]}]})";
const QByteArray windRose =
    R"({"series":[{"name":"<2 km/h","data":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16]}]})";
const QByteArray cloudCoverage = R"({"series":[
 {"name":"Sunny days","data":[10,10,10,10,10,10,10,10,10,10,10,10]},
 {"name":"Partly cloudy days","data":[8,8,8,8,8,8,8,8,8,8,8,8]},
 {"name":"Overcast days","data":[7,7,7,7,7,7,7,7,7,7,7,7]},
 {"name":"Precipitation days","data":[5,5,5,5,5,5,5,5,5,5,5,5]}]})";

SolarData cloudSolar()
{
    return SolarData(QList<double>(12, 10.0), QList<double>(12, 8.0), QList<double>(12, 7.0),
                     QList<double>(12, 5.0));
}

QString query(const LocalHttpsServer::Request &request)
{
    return QUrlQuery(QString::fromLatin1(request.query))
        .queryItemValue(u"query"_qs, QUrl::FullyDecoded);
}

} // namespace

class TestEstimateControllerOnline : public QObject
{
    Q_OBJECT

private:
    LocalHttpsServer m_server;
    QHash<QByteArray, Reply> m_routes;
    // Decides a request before the routes when it gives an answer.
    std::function<std::optional<Reply>(const LocalHttpsServer::Request &)> m_override;

    void route(const QByteArray &path, const Reply &reply) { m_routes.insert(path, reply); }

    // A climate page whose charts point back at this server; without cloud data on request.
    QByteArray page(const QByteArray &chartPrefix, bool withClouds = true) const
    {
        const QByteArray host = "//" + m_server.hostAndPort();
        QByteArray html = "<html><body>"
                          "<div id=\"blooimage\" class=\"chart\" data-url=\"" +
                          host + chartPrefix +
                          "/wind_speeds?lat=1&amp;lon=2\"></div>"
                          "<div id='blooimage' data-url='" +
                          host + chartPrefix + "/wind_rose?lat=1&amp;lon=2'></div>";
        if (withClouds)
            html += "<div id=\"blooimage\" data-url=\"" + host + chartPrefix +
                    "/cloud_coverage\"></div>";
        return html + "</body></html>";
    }

    void serveCharts(const QByteArray &chartPrefix)
    {
        route(chartPrefix + "/wind_speeds", Reply::json(windSpeeds));
        route(chartPrefix + "/wind_rose", Reply::json(windRose));
        route(chartPrefix + "/cloud_coverage", Reply::json(cloudCoverage));
    }

    // Both places' climate pages and charts answer at once.
    void serveBothPlaces()
    {
        route(searchPath, Reply::json(twoHits));
        route(pagePrefix + "bern_switzerland_2661552", Reply::html(page("/ch")));
        route(pagePrefix + "new-bern_united-states_4465088", Reply::html(page("/us")));
        serveCharts("/ch");
        serveCharts("/us");
    }

    int pageRequests(const QByteArray &slug) const
    {
        return int(m_server.requestsFor(pagePrefix + slug).size());
    }

    OfflineDataStore m_offlineData{ResourceRoot(QStringLiteral(VENTORIA_TEST_DATA_DIR))};
    std::unique_ptr<LocalOnlineServices> m_online;
    // The shipped climate, turbines and table references, loaded before the test's own table
    // could hand over its references.
    PhysicalData m_physicalData{ResourceRoot(QStringLiteral(VENTORIA_SOURCE_DIR "/resources"))};
    // The shipped gazetteer.
    Gazetteer m_gazetteer{ResourceRoot(QStringLiteral(VENTORIA_SOURCE_DIR "/resources"))};

    std::unique_ptr<EstimateController> started()
    {
        auto view = std::make_unique<EstimateController>(ControllerServices{
            &m_offlineData, &m_online->climate, &m_online->geocoder, &m_physicalData});
        view->loadPlaceTable();
        return view;
    }

    // The same with the gazetteer, on the given climate service (by default this server).
    std::unique_ptr<EstimateController> startedWithGazetteer(LocalOnlineServices *online = nullptr)
    {
        online = online ? online : m_online.get();
        auto view = std::make_unique<EstimateController>(ControllerServices{
            &m_offlineData, &online->climate, &online->geocoder, &m_physicalData, &m_gazetteer});
        view->loadPlaceTable();
        return view;
    }

    static bool settle(EstimateController &view)
    {
        return QTest::qWaitFor([&] { return view.runningTaskCount() == 0; }, 15000);
    }

    static void search(EstimateController &view, const QString &text)
    {
        view.setSearchText(text);
        view.performOnlineSearch();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_online = std::make_unique<LocalOnlineServices>(m_server);
        m_physicalData.stations();
        m_physicalData.turbines();
        m_physicalData.placeReferences();
        QVERIFY(!m_gazetteer.index().empty());
    }

    void init()
    {
        m_routes.clear();
        m_override = {};
        m_server.clearRequests();
        m_server.setHandler([this](const LocalHttpsServer::Request &request) {
            if (m_override) {
                if (std::optional<Reply> reply = m_override(request))
                    return *reply;
            }
            return m_routes.value(request.path, Reply::html("not found", 404));
        });
    }

    void searchDownloadAndTexts()
    {
        serveBothPlaces();
        const auto view = started();
        search(*view, u"Bern"_qs);
        QVERIFY(view->isFetchingOnline());
        QVERIFY(settle(*view));
        QVERIFY(!view->isFetchingOnline());

        QCOMPARE(query(m_server.requestsFor(searchPath).value(0)), u"Bern"_qs);
        QCOMPARE(view->onlineSearchResults().size(), 2);
        QCOMPARE(view->filteredLocationNames(), (QStringList{newBernLabel, bernLabel}));
        QCOMPARE(view->selectedLocationLabel(), newBernLabel);
        QVERIFY(view->isOnlineMode());
        const Location bern = view->onlineLocations().value(bernLabel);
        Location expected(bernLabel, u"Bern"_qs, QString(), QString(), 3000.0, 6000.0, 9000.0,
                          46.94809, 7.44744, QString(), QString(), u"Meteoblue Online"_qs);
        expected.country = u"Switzerland"_qs;
        expected.countryCode = u"CH"_qs;
        QCOMPARE(bern, expected);

        // The search's choice of its first hit calculates once: one download.
        QCOMPARE(pageRequests("new-bern_united-states_4465088"), 1);
        QCOMPARE(view->targetName(), OptionalText(u"New Bern"_qs));
        QCOMPARE(view->targetLon(), OptionalDegrees(-77.04411));

        const SolarData solar = cloudSolar();
        QCOMPARE(view->currentSolarData(), solar);
        QCOMPARE(view->currentDistribution().value(u"Feb"_qs), (QList<int>{0, 0, 0, 28, 0, 0, 0}));
        QCOMPARE(view->currentRoseData().value(15), (QList<int>{16, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(view->detailsText(),
                 u"US - produzione singola turbina 2 kW: 8.760 kWh/anno (Meteoblue Online)"_qs);
        QCOMPARE(view->resultText(), u"Produzione Lorda: 8.760 kWh/anno\nCoeff. di Correzione: "
                                     u"70%\nProduzione Attesa: 6.132 kWh/anno"_qs);
        QVERIFY(view->climateMeasured());
        using RuleEstimate::formatKWh;
        const double pv2 = RuleEstimate::calculateSolarProduction(solar, 2);
        QCOMPARE(view->pvResultText(), u"Produzione Solare Lorda: "_qs + formatKWh(pv2) +
                                           u" kWh/anno\nCoefficiente di Correzione: 70%\n"
                                           u"Produzione Solare Attesa: "_qs +
                                           formatKWh(pv2 * 0.7) + u" kWh/anno"_qs);

        // Each change of size or quantity downloads again; the second change aborts the first
        // one's download (which may not have reached the server) and the last one is shown.
        view->setSelectedTurbineKW(3);
        view->setQuantityString(u"2"_qs);
        QVERIFY(settle(*view));
        QVERIFY(pageRequests("new-bern_united-states_4465088") >= 2);
        QVERIFY(pageRequests("new-bern_united-states_4465088") <= 3);
        QCOMPARE(view->detailsText(),
                 u"US - produzione singola turbina 3 kW: 13.140 kWh/anno (Meteoblue Online)"_qs);
        QCOMPARE(view->resultText(), u"Produzione Lorda: 26.280 kWh/anno\nCoeff. di Correzione: "
                                     u"70%\nProduzione Attesa: 18.396 kWh/anno"_qs);
    }

    void downloadWithoutCloudData()
    {
        serveBothPlaces();
        route(pagePrefix + "new-bern_united-states_4465088", Reply::html(page("/us", false)));
        const auto view = started();
        search(*view, u"Bern"_qs);
        QVERIFY(settle(*view));
        QCOMPARE(view->currentSolarData(),
                 RuleEstimate::calculateOfflineSolarData(35.10849, -77.04411, u"US"_qs));
        QVERIFY(view->detailsText().endsWith(u"(Meteoblue Online)"_qs));
    }

    void downloadFailureFallsBack()
    {
        serveBothPlaces();
        route(pagePrefix + "new-bern_united-states_4465088", Reply::html("<html>no charts</html>"));
        const auto view = started();
        LogCapture out;
        search(*view, u"Bern"_qs);
        QVERIFY(settle(*view));
        const QStringList lines = out.finishLines();
        QCOMPARE(lines.size(), 1);
        for (const QString &line : lines) {
            QVERIFY2(line.startsWith(u"Meteoblue online fetch failed: "_qs), qPrintable(line));
            QVERIFY2(line.endsWith(u", fallback offline"_qs), qPrintable(line));
        }

        // The fixed 6000 kWh of a 2 kW turbine, per kW, at the hit's point and country code.
        QCOMPARE(view->currentDistribution(), RuleEstimate::calculateMonthlyWindDistribution(
                                                  3000.0, 35.10849, -77.04411, u"US"_qs));
        QCOMPARE(view->currentRoseData(), RuleEstimate::calculateWindRoseData(
                                              newBernLabel, 3000.0, 35.10849, -77.04411, u"US"_qs));
        QCOMPARE(view->currentSolarData(),
                 RuleEstimate::calculateOfflineSolarData(35.10849, -77.04411, u"US"_qs));
        QVERIFY(!view->climateMeasured());
        const double single =
            RuleEstimate::calculateProductionFromDistribution(view->currentDistribution(), 2);
        QCOMPARE(view->detailsText(), u"US - produzione singola turbina 2 kW: "_qs +
                                          RuleEstimate::formatKWh(single) +
                                          u" kWh/anno (Stime Centraline)"_qs);
        QVERIFY(!view->isFetchingOnline());
    }

    void searchWithoutHits()
    {
        serveBothPlaces();
        const auto view = started();
        search(*view, u"Bern"_qs);
        QVERIFY(settle(*view));

        route(searchPath, Reply::json(R"({"results":[]})"));
        search(*view, u"Nowhere"_qs);
        QVERIFY(settle(*view));
        QVERIFY(view->onlineSearchResults().isEmpty());
        QVERIFY(view->onlineLocations().isEmpty());
        // The earlier hits go with their records: the placeholder is listed and selected, and
        // the result (and a later Calcola) says why there is no place.
        const QString placeholder = CountryCatalogue::onlinePlaceholder();
        QCOMPARE(view->filteredLocationNames(), QStringList{placeholder});
        QCOMPARE(view->selectedLocationLabel(), placeholder);
        const QString reason = u"Nessuna località trovata online per: Nowhere"_qs;
        QCOMPARE(view->resultText(), reason);
        QCOMPARE(view->estimateStatus(), EstimateController::EstimateStatus::InvalidPlace);
        // Nothing of Bern is left shown.
        QVERIFY(view->detailsText().isEmpty());
        QVERIFY(view->pvResultText().isEmpty());
        QVERIFY(view->currentDistribution().isEmpty());
        view->calculate();
        QCOMPARE(view->resultText(), reason);

        // A search that finds places again lists them and clears the reason.
        route(searchPath, Reply::json(twoHits));
        search(*view, u"Bern"_qs);
        QVERIFY(settle(*view));
        QCOMPARE(view->filteredLocationNames(), (QStringList{newBernLabel, bernLabel}));
        QCOMPARE(view->estimateStatus(), EstimateController::EstimateStatus::Estimated);
    }

    // A typed search that fails says why in the result, with the placeholder selected.
    void searchFailure()
    {
        serveBothPlaces();
        const auto view = started();
        search(*view, u"Bern"_qs);
        QVERIFY(settle(*view));
        route(searchPath, Reply::closeConnection());
        LogCapture out;
        search(*view, u"Zurigo"_qs);
        QVERIFY(settle(*view));
        const QStringList lines = out.finishLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.value(0).startsWith(u"Online search error: "_qs),
                 qPrintable(lines.value(0)));
        const QString reason = lines.value(0).mid(QString(u"Online search error: "_qs).size());
        const QString placeholder = CountryCatalogue::onlinePlaceholder();
        QCOMPARE(view->filteredLocationNames(), QStringList{placeholder});
        QCOMPARE(view->selectedLocationLabel(), placeholder);
        QVERIFY(!view->isFetchingOnline());
        QCOMPARE(view->resultText(), u"Ricerca online non riuscita: "_qs + reason);
        QCOMPARE(view->estimateStatus(), EstimateController::EstimateStatus::InvalidPlace);
        QVERIFY(view->detailsText().isEmpty());
    }

    void onlineModeWithOfflinePlaces()
    {
        serveBothPlaces();
        const auto view = started();
        search(*view, u"Bern"_qs);
        QVERIFY(settle(*view));
        m_server.clearRequests();

        // An offline place in online mode has no hit: estimated offline, nothing downloaded.
        view->setSelectedCountry(CountryId::Italy);
        view->setSelectedLocationLabel(u"Roma (RM)"_qs);
        QVERIFY(view->isOnlineMode());
        QVERIFY(!view->isFetchingOnline());
        QVERIFY(view->detailsText().startsWith(u"Lazio - "_qs));
        QVERIFY(view->detailsText().endsWith(u"(Stime Centraline)"_qs));
        // A change of country keeps the online results.
        QCOMPARE(view->onlineSearchResults().size(), 2);

        // "Offline (Stime)" with a place found online: its fixed yields, no download.
        view->setSelectedCountry(CountryId::Online);
        view->setSelectedLocationLabel(bernLabel);
        QVERIFY(settle(*view));
        m_server.clearRequests();
        view->setIsOnlineMode(false);
        view->calculate();
        QVERIFY(!view->isFetchingOnline());
        QVERIFY(m_server.requests().isEmpty());
        QCOMPARE(view->currentDistribution(), RuleEstimate::calculateMonthlyWindDistribution(
                                                  3000.0, 46.94809, 7.44744, u"CH"_qs));
        QVERIFY(view->detailsText().startsWith(u"CH - produzione singola turbina 2 kW: "_qs));
        QVERIFY(view->detailsText().endsWith(u"(Stime Centraline)"_qs));
    }

    void hitsSharingALabel()
    {
        serveBothPlaces();
        route(searchPath, Reply::json(R"({"results":[
            {"name":"Bern","country":"Switzerland","iso2":"CH","lat":46.94809,"lon":7.44744,
             "url":"bern_switzerland_2661552"},
            {"name":"Bern","country":"Switzerland","iso2":"BE","lat":46.94809,"lon":7.44744,
             "url":"bern_switzerland_other"}]})"));
        const auto view = started();
        search(*view, u"Bern"_qs);
        QVERIFY(settle(*view));
        // Listed twice; the later hit's record, the earlier hit's slug.
        QCOMPARE(view->filteredLocationNames(), (QStringList{bernLabel, bernLabel}));
        QCOMPARE(view->onlineLocations().size(), 1);
        QCOMPARE(view->onlineLocations().value(bernLabel).countryCode, u"BE"_qs);
        QCOMPARE(pageRequests("bern_switzerland_2661552"), 1);
        QCOMPARE(pageRequests("bern_switzerland_other"), 0);
        QVERIFY(view->detailsText().startsWith(u"BE - "_qs));
    }

    void windowClosedWhileFetching()
    {
        serveBothPlaces();
        Reply late = Reply::json(twoHits);
        late.delayMs = 300;
        route(searchPath, late);
        ObservedClimateService climate(m_online->climate);
        auto view = std::make_unique<EstimateController>(
            ControllerServices{&m_offlineData, &climate, &m_online->geocoder, &m_physicalData});
        view->loadPlaceTable();
        search(*view, u"Bern"_qs);
        // Closing aborts the search (it may not have reached the server); once it has ended,
        // nothing follows it.
        view.reset();
        QVERIFY(QTest::qWaitFor([&] { return climate.ended() == climate.started(); }, 10000));
        QCOMPARE(climate.started(), 1);
        QVERIFY(m_server.requestsFor(pagePrefix + "new-bern_united-states_4465088").isEmpty());
    }

    void staleSearchIsCancelled_data()
    {
        QTest::addColumn<bool>("slowFails");
        QTest::newRow("slow search would succeed") << false;
        QTest::newRow("slow search would fail") << true;
    }

    // A newer search aborts the one it replaces: its connection is freed at once, its answer
    // never lands and, being no failure, it is not reported.
    void staleSearchIsCancelled()
    {
        QFETCH(bool, slowFails);
        serveBothPlaces();
        m_override = [slowFails](const LocalHttpsServer::Request &request) -> std::optional<Reply> {
            if (request.path == searchPath && query(request) == u"Lenta"_qs) {
                Reply reply = slowFails ? Reply::closeConnection(800) : Reply::json(R"({"results":[
                    {"name":"Lenta","country":"Italy","iso2":"IT","lat":45.5,"lon":9.0,
                     "url":"lenta_italy_1"}]})");
                reply.delayMs = 800;
                return reply;
            }
            return std::nullopt;
        };
        const auto view = started();
        LogCapture out;
        search(*view, u"Lenta"_qs);
        search(*view, u"Bern"_qs);
        // The replaced search ends at once, while its answer is not even due.
        QCOMPARE(view->runningTaskCount(), 1);

        QVERIFY(settle(*view));
        QVERIFY(!view->isFetchingOnline());
        QCOMPARE(view->filteredLocationNames(), (QStringList{newBernLabel, bernLabel}));
        QCOMPARE(view->onlineSearchResults().size(), 2);
        QCOMPARE(view->selectedLocationLabel(), newBernLabel);
        QCOMPARE(out.finishLines(), QStringList());
    }

    void staleDownloadIsDropped()
    {
        serveBothPlaces();
        // The first hit's page comes late and without charts; the second's at once.
        Reply late = Reply::html("<html>no charts</html>");
        late.delayMs = 800;
        route(pagePrefix + "new-bern_united-states_4465088", late);

        const auto view = started();
        LogCapture out;
        search(*view, u"Bern"_qs);
        QVERIFY(QTest::qWaitFor([&] { return view->isOnlineMode(); }, 10000));
        view->setSelectedLocationLabel(bernLabel);

        QVERIFY(
            QTest::qWaitFor([&] { return view->detailsText().startsWith(u"CH - "_qs); }, 10000));
        QVERIFY(settle(*view));
        QVERIFY(!view->isFetchingOnline());
        QCOMPARE(view->detailsText(),
                 u"CH - produzione singola turbina 2 kW: 8.760 kWh/anno (Meteoblue Online)"_qs);
        QCOMPARE(view->targetName(), OptionalText(u"Bern"_qs));
        QCOMPARE(view->currentSolarData(), cloudSolar());
        // The superseded download was aborted, not failed: nothing to report.
        QCOMPARE(out.finishLines(), QStringList());
        QVERIFY(m_server.requestsFor(pagePrefix + "new-bern_united-states_4465088").size() <= 1);
    }

    void globeTap()
    {
        serveBothPlaces();
        route("/reverse", Reply::json(R"({"address":{"town":"Bern","state":"BE"}})"));
        const auto view = started();
        view->onGlobeTapped(46.9, 7.4);
        // The marker jumps at once and drops the previous caption; the look-up of the name
        // shows as busy.
        QCOMPARE(view->targetLat(), OptionalDegrees(46.9));
        QCOMPARE(view->targetLon(), OptionalDegrees(7.4));
        QCOMPARE(view->targetName(), OptionalText());
        QVERIFY(view->isFetchingOnline());

        QVERIFY(settle(*view));
        QCOMPARE(view->searchText(), u"Bern"_qs);
        const LocalHttpsServer::Request sent = m_server.requestsFor(searchPath).value(0);
        QCOMPARE(query(sent), u"Bern"_qs);
        // The hits come nearest first, and the nearest is calculated.
        QCOMPARE(view->filteredLocationNames(), (QStringList{bernLabel, newBernLabel}));
        QCOMPARE(view->selectedLocationLabel(), bernLabel);
        QCOMPARE(view->targetName(), OptionalText(u"Bern"_qs));
        QCOMPARE(view->targetLat(), OptionalDegrees(46.94809));
        QVERIFY(view->detailsText().endsWith(u"(Meteoblue Online)"_qs));
        QVERIFY(!view->resultText().contains(offlineNotice));
        // The hit's coordinates give the physical estimate.
        QVERIFY(view->physicalEstimate());
        QCOMPARE(view->physicalEstimate()->station.name, u"BERN-ZOLLIKOFEN"_qs);
        QVERIFY(view->physicalResultText().startsWith(u"Eolico: "_qs));
        QVERIFY(!view->isFetchingOnline());
    }

    void globeTapCaptionClearedAfterAPlace()
    {
        serveBothPlaces();
        const auto view = started();
        search(*view, u"Bern"_qs);
        QVERIFY(settle(*view));
        QCOMPARE(view->targetName(), OptionalText(u"New Bern"_qs));
        route("/reverse", Reply::json(R"({"address":{"country":"Nowhere"}})"));
        route(searchPath, Reply::json(R"({"results":[]})"));
        view->onGlobeTapped(10.0, 20.0);
        QCOMPARE(view->targetName(), OptionalText());
        QVERIFY(settle(*view));
        // No name at the point: nothing is searched, the point itself is the place.
        QCOMPARE(view->searchText(), u"Bern"_qs);
        QCOMPARE(m_server.requestsFor(searchPath).size(), 1);
        QCOMPARE(view->targetLat(), OptionalDegrees(10.0));
        QCOMPARE(view->targetName(), OptionalText(u"Località Globale (10.0000, 20.0000)"_qs));
        // The earlier hits are no longer listed nor selected: the point is, and the result says
        // why it is estimated offline.
        QCOMPARE(view->filteredLocationNames(),
                 QStringList{u"Località Globale (10.0000, 20.0000)"_qs});
        QCOMPARE(view->selectedLocationLabel(), u"Località Globale (10.0000, 20.0000)"_qs);
        QVERIFY(view->selectedPlace());
        QVERIFY(view->resultText().endsWith(offlineNotice));
    }

    void globeTapWithEmptyName()
    {
        route("/reverse", Reply::json(R"({"address":{"city":""}})"));
        const auto view = started();
        view->onGlobeTapped(1.0, 2.0);
        QVERIFY(settle(*view));
        QVERIFY(view->searchText().isEmpty());
        QVERIFY(m_server.requestsFor(searchPath).isEmpty());
        QCOMPARE(view->targetLat(), OptionalDegrees(1.0));
        QCOMPARE(view->selectedLocationLabel(), u"Località Globale (1.0000, 2.0000)"_qs);
        QVERIFY(view->resultText().endsWith(offlineNotice));
    }

    // Whenever the online data cannot be had, the tap still gives the point's estimates: the
    // rule-based one from its coordinates with a line saying why, and the physical one.
    void offlineTap_data()
    {
        QTest::addColumn<Reply>("reverse");
        QTest::addColumn<Reply>("searchReply");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<bool>("searched");
        QTest::addColumn<QString>("station");
        // Without a physical estimate, why.
        QTest::addColumn<QString>("missing");
        const Reply named = Reply::json(R"({"address":{"town":"Bern"}})");
        const Reply noHits = Reply::json(R"({"results":[]})");
        QTest::newRow("no network for the name")
            << Reply::closeConnection() << noHits << 52.52 << 13.40 << false
            << u"BERLIN/ALEXANDERPLZ"_qs << QString();
        QTest::newRow("the search finds nothing")
            << named << noHits << 46.9 << 7.4 << true << u"BERN BELP"_qs << QString();
        QTest::newRow("the search fails") << named << Reply::closeConnection() << 46.9 << 7.4
                                          << true << u"BERN BELP"_qs << QString();
        QTest::newRow("the sea") << Reply::closeConnection() << noHits << 0.0 << -30.0 << false
                                 << QString() << u"Il punto non è sulla terraferma"_qs;
        QTest::newRow("Antarctica's ice, far from any station")
            << Reply::closeConnection() << noHits << -85.0 << 0.0 << false << QString()
            << u"Nessuna stazione climatica entro 300 km"_qs;
    }

    void offlineTap()
    {
        QFETCH(Reply, reverse);
        QFETCH(Reply, searchReply);
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(bool, searched);
        QFETCH(QString, station);
        QFETCH(QString, missing);
        route("/reverse", reverse);
        route(searchPath, searchReply);
        const auto view = started();
        LogCapture out;
        view->onGlobeTapped(lat, lon);
        QVERIFY(view->isFetchingOnline());
        QVERIFY(settle(*view));
        out.finishLines();
        QVERIFY(!view->isFetchingOnline());
        QCOMPARE(!m_server.requestsFor(searchPath).isEmpty(), searched);

        const QString label =
            u"Località Globale (%1, %2)"_qs.arg(lat, 0, 'f', 4).arg(lon, 0, 'f', 4);
        QCOMPARE(view->selectedCountry(), CountryId::Online);
        QCOMPARE(view->filteredLocationNames(), QStringList{label});
        QCOMPARE(view->selectedLocationLabel(), label);
        QCOMPARE(view->targetLat(), OptionalDegrees(lat));
        QCOMPARE(view->estimateStatus(), EstimateController::EstimateStatus::Estimated);
        QVERIFY(view->resultText().startsWith(u"Produzione Lorda: "_qs));
        QVERIFY(view->resultText().endsWith(u"\n"_qs + offlineNotice));
        QVERIFY(view->detailsText().endsWith(u"(Stime Centraline)"_qs));

        if (station.isEmpty()) {
            QVERIFY(!view->physicalEstimate());
            QCOMPARE(view->physicalResultText(), missing);
        } else {
            QVERIFY(view->physicalEstimate());
            QCOMPARE(view->physicalEstimate()->station.name, station);
            QCOMPARE(view->physicalResultText(),
                     PhysicalResultText::compose(view->physicalEstimate(), QString()));
        }
        // The money, when there is an estimate, follows the physical lines.
        const QString money = view->economicsResultText();
        QVERIFY(view->copyText().endsWith(u"Stima Fisica\n"_qs + view->physicalResultText() +
                                          (money.isEmpty() ? QString() : u'\n' + money)));

        // The next place found online is no longer the point: its result has no such line.
        serveBothPlaces();
        search(*view, u"Bern"_qs);
        QVERIFY(settle(*view));
        QVERIFY(!view->resultText().contains(offlineNotice));
    }

    // When the online search fails or finds nothing, the gazetteer's hits are listed, the
    // notice saying so and why; each is estimated like a tapped point, with nothing downloaded.
    void offlineSearchFallback_data()
    {
        QTest::addColumn<Reply>("searchReply");
        QTest::addColumn<bool>("refused"); // nothing listens where the service is
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("notice");
        QTest::newRow("the connection is closed")
            << Reply::closeConnection() << false << false << u"Paris, Île-de-France, Francia"_qs
            << u"Ricerca online non riuscita ("_qs;
        QTest::newRow("no network: the connection is refused")
            << Reply::closeConnection() << true << false << u"Paris, Île-de-France, Francia"_qs
            << u"Ricerca online non riuscita ("_qs;
        QTest::newRow("nothing found online")
            << Reply::json(R"({"results":[]})") << false << false
            << u"Paris, Île-de-France, Francia"_qs
            << u"Nessuna località trovata online: località trovate offline (GeoNames)."_qs;
        QTest::newRow("the English interface")
            << Reply::closeConnection() << false << true << u"Paris, Île-de-France, France"_qs
            << u"Ricerca online non riuscita ("_qs;
    }
    void offlineSearchFallback()
    {
        QFETCH(Reply, searchReply);
        QFETCH(bool, refused);
        QFETCH(bool, english);
        QFETCH(QString, first);
        QFETCH(QString, notice);
        route(searchPath, searchReply);
        std::optional<LocalOnlineServices> nowhere;
        if (refused)
            nowhere.emplace(m_server, LocalHttpsServer::unusedLocalUrl());
        const auto view = startedWithGazetteer(nowhere ? &*nowhere : nullptr);
        if (english)
            view->setNumberLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        view->setSelectedCountry(CountryId::Online);
        LogCapture out;
        search(*view, u"Parigi"_qs);
        QVERIFY(settle(*view));
        out.finishLines();

        QCOMPARE(view->filteredLocationNames().value(0), first);
        QCOMPARE(view->selectedLocationLabel(), first);
        QVERIFY2(view->offlineSearchNotice().startsWith(notice),
                 qPrintable(view->offlineSearchNotice()));
        // The reason of a failure is shown, not only logged.
        QCOMPARE(view->offlineSearchNotice().contains(u"GeoNames"_qs), true);
        QVERIFY(view->onlineSearchResults().isEmpty());
        QCOMPARE(view->estimateStatus(), EstimateController::EstimateStatus::Estimated);
        QVERIFY(view->resultText().endsWith(u"\n"_qs + offlineNotice));
        QVERIFY(view->detailsText().endsWith(u"(Stime Centraline)"_qs));
        QVERIFY(view->physicalEstimate());
        QCOMPARE(view->physicalEstimate()->station.name, u"PARIS-MONTSOURIS"_qs);
        QCOMPARE(view->targetLat(), OptionalDegrees(48.85341));
        QVERIFY(m_server.requestsFor(pagePrefix + "paris").isEmpty());

        // Another hit of the list is estimated the same way.
        const QString second = view->filteredLocationNames().value(1);
        view->setSelectedLocationLabel(second);
        QVERIFY(settle(*view));
        QVERIFY(view->resultText().endsWith(u"\n"_qs + offlineNotice));

        // Online hits again: the notice goes, and so does the line.
        if (!refused) {
            serveBothPlaces();
            search(*view, u"Bern"_qs);
            QVERIFY(settle(*view));
            QCOMPARE(view->offlineSearchNotice(), QString());
            QCOMPARE(view->onlineSearchResults().size(), 2);
            QVERIFY(!view->resultText().contains(offlineNotice));
        }
    }

    // A failed search the gazetteer cannot answer either says why in the result, with the
    // placeholder selected, and in the notice that nothing was found offline.
    void offlineSearchFindsNothingEither()
    {
        route(searchPath, Reply::closeConnection());
        const auto view = startedWithGazetteer();
        view->setSelectedCountry(CountryId::Online);
        LogCapture out;
        search(*view, u"Xqzwv"_qs);
        QVERIFY(settle(*view));
        out.finishLines();
        QCOMPARE(view->filteredLocationNames(), QStringList{CountryCatalogue::onlinePlaceholder()});
        QVERIFY(view->resultText().startsWith(u"Ricerca online non riuscita: "_qs));
        QCOMPARE(view->estimateStatus(), EstimateController::EstimateStatus::InvalidPlace);
        QVERIFY(view->offlineSearchNotice().startsWith(u"Ricerca online non riuscita ("_qs));
        QVERIFY(view->offlineSearchNotice().endsWith(u"); nessuna località trovata offline."_qs));

        route(searchPath, Reply::json(R"({"results":[]})"));
        search(*view, u"Xqzwv"_qs);
        QVERIFY(settle(*view));
        QCOMPARE(view->offlineSearchNotice(), QString());
        QCOMPARE(view->resultText(), u"Nessuna località trovata online per: Xqzwv"_qs);
    }

    // A tap without an online name takes the nearest gazetteer place within 25 km; beyond, the
    // point's coordinates name it.
    void offlineTapNamedByTheGazetteer_data()
    {
        QTest::addColumn<Reply>("reverse");
        QTest::addColumn<Reply>("searchReply");
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("label");
        const Reply named = Reply::json(R"({"address":{"town":"Bern"}})");
        const Reply noHits = Reply::json(R"({"results":[]})");
        QTest::newRow("no network for the name")
            << Reply::closeConnection() << noHits << 52.52 << 13.40 << u"Berlin (offline)"_qs;
        QTest::newRow("named online, the search fails")
            << named << Reply::closeConnection() << 46.95 << 7.45 << u"Bern (offline)"_qs;
        QTest::newRow("named online, the search finds nothing")
            << named << noHits << 46.95 << 7.45 << u"Bern (offline)"_qs;
        QTest::newRow("a section of a city gives the city")
            << Reply::closeConnection() << noHits << 40.84282 << 14.23075
            << u"Fuorigrotta (offline)"_qs;
        QTest::newRow("at sea beyond 25 km") << Reply::closeConnection() << noHits << 39.5 << 12.5
                                             << u"Località Globale (39.5000, 12.5000)"_qs;
    }
    void offlineTapNamedByTheGazetteer()
    {
        QFETCH(Reply, reverse);
        QFETCH(Reply, searchReply);
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QString, label);
        route("/reverse", reverse);
        route(searchPath, searchReply);
        const auto view = startedWithGazetteer();
        LogCapture out;
        view->onGlobeTapped(lat, lon);
        QVERIFY(settle(*view));
        out.finishLines();
        QCOMPARE(view->filteredLocationNames(), QStringList{label});
        QCOMPARE(view->selectedLocationLabel(), label);
        // Estimated at the tapped point itself, the online data said to be missing.
        QCOMPARE(view->targetLat(), OptionalDegrees(lat));
        QCOMPARE(view->targetLon(), OptionalDegrees(lon));
        QVERIFY(view->resultText().endsWith(u"\n"_qs + offlineNotice));
        QCOMPARE(view->offlineSearchNotice(), QString());
    }

    // A point stands at the nearest gazetteer place's terrain elevation within 10 km, which
    // the air density takes; farther out, at its station's.
    void pointAltitudeFromTheGazetteer_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<bool>("fromGazetteer");
        QTest::newRow("La Paz, high above its station") << -16.5 << -68.15 << true;
        QTest::newRow("central Australia, no place within 10 km") << -24.5 << 131.5 << false;
    }
    void pointAltitudeFromTheGazetteer()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(bool, fromGazetteer);
        const auto view = startedWithGazetteer();
        view->choosePoint(lat, lon, u"Località Globale"_qs);
        QVERIFY(view->physicalEstimate());
        const PhysicalEstimate::Options options =
            view->physicalSettings().options(m_physicalData, view->selectedTurbineKW(), 1).value();
        const Location place = *view->selectedPlace();
        const std::optional<double> elevation = m_gazetteer.index().elevationNear(lat, lon);
        QCOMPARE(elevation.has_value(), fromGazetteer);
        QCOMPARE(view->physicalEstimate(), m_physicalData.estimate(place, options, elevation));
        if (fromGazetteer)
            QVERIFY(view->physicalEstimate() != m_physicalData.estimate(place, options));
    }

    // A tap whose name comes after a newer tap's is dropped: the newer point stays chosen.
    void staleTapIsDropped()
    {
        m_override = [](const LocalHttpsServer::Request &request) -> std::optional<Reply> {
            if (request.path == "/reverse" && request.query.contains("lat=10")) {
                return Reply::closeConnection(600);
            }
            return std::nullopt;
        };
        route("/reverse", Reply::closeConnection());
        const auto view = started();
        QStringList chosen;
        connect(view.get(), &EstimateController::selectedLocationLabelChanged, this,
                [&] { chosen << view->selectedLocationLabel(); });
        LogCapture out;
        view->onGlobeTapped(10.0, 20.0);
        view->onGlobeTapped(52.52, 13.40);
        QVERIFY(settle(*view));
        out.finishLines();
        QCOMPARE(view->selectedLocationLabel(), u"Località Globale (52.5200, 13.4000)"_qs);
        QCOMPARE(view->targetLat(), OptionalDegrees(52.52));
        // The replaced tap's point was never chosen, not even for a moment.
        QCOMPARE(chosen, QStringList{u"Località Globale (52.5200, 13.4000)"_qs});
    }
};

QTEST_MAIN(TestEstimateControllerOnline)
#include "tst_estimatecontroller_online.moc"
