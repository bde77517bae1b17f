#include "LocalHttpsServer.h"

#include "controller/EstimateController.h"
#include "datafiles/Gazetteer.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceRoot.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/SidebarView.h"
#include "mainwindow/WrappingLabel.h"
#include "support/LocalOnlineServices.h"
#include "support/ObservedClimateService.h"
#include "support/WidgetLookup.h"

#include <QComboBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace {

using Reply = LocalHttpsServer::Reply;

const QByteArray searchPath = "/en/server/search/query3";
const QString bernLabel = u"Bern (Switzerland) [lat: 46.94809, lon: 7.44744]"_qs;

const QByteArray oneHit = R"({"results":[
 {"name":"Bern","country":"Switzerland","iso2":"CH","lat":46.94809,"lon":7.44744,
  "url":"bern_switzerland_2661552"}]})";

const QByteArray twoHits = R"({"results":[
 {"name":"New Bern","country":"United States","iso2":"US","lat":35.10849,"lon":-77.04411,
  "url":"new-bern_united-states_4465088"},
 {"name":"Bern","country":"Switzerland","iso2":"CH","lat":46.94809,"lon":7.44744,
  "url":"bern_switzerland_2661552"}]})";

} // namespace

// The search field and button driven against a local weather service.
class TestSidebarOnline : public QObject
{
    Q_OBJECT

    LocalHttpsServer m_server;
    OfflineDataStore m_offlineData{ResourceRoot(QStringLiteral(VENTORIA_TEST_DATA_DIR))};
    std::unique_ptr<LocalOnlineServices> m_online;
    std::unique_ptr<ObservedClimateService> m_climate;
    std::unique_ptr<EstimateController> m_controller;
    std::unique_ptr<SidebarView> m_sidebar;
    // The shipped gazetteer.
    Gazetteer m_gazetteer{ResourceRoot(QStringLiteral(VENTORIA_SOURCE_DIR "/resources"))};

    bool settle()
    {
        return QTest::qWaitFor([this] { return m_controller->runningTaskCount() == 0; }, 15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        m_online = std::make_unique<LocalOnlineServices>(m_server);
        QVERIFY(!m_gazetteer.index().empty());
    }

    void init()
    {
        m_server.clearReplies();
        m_server.clearRequests();
        m_climate = std::make_unique<ObservedClimateService>(m_online->climate);
        m_controller = std::make_unique<EstimateController>(ControllerServices{
            &m_offlineData, m_climate.get(), &m_online->geocoder, nullptr, &m_gazetteer});
        m_sidebar = std::make_unique<SidebarView>(m_controller.get());
        m_sidebar->resize(340, 900);
        m_sidebar->show();
        m_controller->loadPlaceTable();
    }

    void cleanup()
    {
        QVERIFY(settle());
        m_sidebar.reset();
        m_controller.reset();
        m_climate.reset();
    }

    void searching_data()
    {
        QTest::addColumn<bool>("byButton");
        QTest::newRow("Return in the field") << false;
        QTest::newRow("search button") << true;
    }

    void searching()
    {
        QFETCH(bool, byButton);
        // The search answers late, so the progress row can be seen; the climate page is
        // missing, so the calculation falls back to the offline estimate.
        Reply late = Reply::json(oneHit);
        late.delayMs = 300;
        m_server.setReply(searchPath, late);

        auto *field = child<QLineEdit>(*m_sidebar, "searchField");
        QTest::keyClicks(field, u"Bern"_qs);
        QCOMPARE(m_controller->searchText(), u"Bern"_qs);
        if (byButton)
            QTest::mouseClick(child<QPushButton>(*m_sidebar, "searchButton"), Qt::LeftButton);
        else
            QTest::keyClick(field, Qt::Key_Return);

        QTRY_VERIFY(m_controller->isFetchingOnline());
        auto *progress = child<QWidget>(*m_sidebar, "progressRow");
        QVERIFY(progress->isVisible());
        QVERIFY(progress->findChild<QLabel *>());
        QCOMPARE(progress->findChild<QLabel *>()->text(), u"Scaricamento dati Meteoblue..."_qs);
        QVERIFY(child<QPushButton>(*m_sidebar, "calculateButton")->isVisible());
        QVERIFY(!child<QWidget>(*m_sidebar, "resultColumn")->isVisible());

        QVERIFY(settle());
        QTRY_VERIFY(!m_controller->isFetchingOnline());
        QVERIFY(!child<QWidget>(*m_sidebar, "progressRow")->isVisible());
        auto *places = child<QComboBox>(*m_sidebar, "placePicker");
        QCOMPARE(places->count(), 1);
        QCOMPARE(places->currentText(), bernLabel);
        QVERIFY(child<QPushButton>(*m_sidebar, "onlineToggle")->isChecked());
        QVERIFY(!child<QPushButton>(*m_sidebar, "offlineToggle")->isChecked());
        QCOMPARE(child<QLabel>(*m_sidebar, "resultBox")->text(),
                 withUnitsKept(m_controller->resultText()));
        QVERIFY(m_controller->resultText().startsWith(u"Produzione Lorda: "_qs));
        QCOMPARE(m_server.requestsFor(searchPath).size(), 1);
    }

    // A failed search lists the gazetteer's places, and the sidebar says so and why; online
    // hits again take the notice away.
    void offlineHitsAreSaidToBeOffline()
    {
        m_server.setReply(searchPath, Reply::closeConnection());
        auto *field = child<QLineEdit>(*m_sidebar, "searchField");
        auto *notice = child<QLabel>(*m_sidebar, "offlineSearchNotice");
        QVERIFY(!notice->isVisible());
        QTest::keyClicks(field, u"Parigi"_qs);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(settle());
        auto *places = child<QComboBox>(*m_sidebar, "placePicker");
        QCOMPARE(places->currentText(), u"Paris, Île-de-France, Francia"_qs);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), m_controller->offlineSearchNotice());
        QVERIFY(notice->text().startsWith(u"Ricerca online non riuscita ("_qs));

        m_server.setReply(searchPath, Reply::json(oneHit));
        field->clear();
        QTest::keyClicks(field, u"Bern"_qs);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(settle());
        QCOMPARE(places->currentText(), bernLabel);
        QVERIFY(!notice->isVisible());
    }

    // Two hundred quick choices of a place while the service is slow: each choice aborts the
    // download of the one before, so no connection is held by a stale download, and the last
    // choice's climate is what the window shows.
    void rapidChoicesEndWithTheLatestPlace()
    {
        m_server.setReply(searchPath, Reply::json(twoHits));
        const QByteArray host = "//" + m_server.hostAndPort();
        for (const auto &[slug, charts] :
             {std::pair{QByteArray("bern_switzerland_2661552"), QByteArray("/ch")},
              std::pair{QByteArray("new-bern_united-states_4465088"), QByteArray("/us")}}) {
            Reply page = Reply::html("<div id=\"blooimage\" data-url=\"" + host + charts +
                                     "/wind_speeds\"></div><div id=\"blooimage\" data-url=\"" +
                                     host + charts + "/wind_rose\"></div>");
            page.delayMs = 300;
            m_server.setReply("/en/weather/forecast/modelclimate/" + slug, page);
            m_server.setReply(charts + "/wind_speeds",
                              Reply::json(R"({"series":[{"name":"10-20 km/h","data":)"
                                          R"([31,28,31,30,31,30,31,31,30,31,30,31]}]})"));
            m_server.setReply(charts + "/wind_rose",
                              Reply::json(R"({"series":[{"name":"<2 km/h","data":[1,2]}]})"));
        }
        auto *field = child<QLineEdit>(*m_sidebar, "searchField");
        QTest::keyClicks(field, u"Bern"_qs);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(settle());
        auto *places = child<QComboBox>(*m_sidebar, "placePicker");
        QCOMPARE(places->count(), 2);
        QCOMPARE(places->currentIndex(), 0);

        places->setFocus();
        for (int i = 0; i < 200; ++i)
            QTest::keyClick(places, i % 2 == 0 ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(places->currentIndex(), 0);
        QCOMPARE(m_controller->runningTaskCount(), 1);
        QVERIFY(m_controller->isFetchingOnline());

        QVERIFY(settle());
        QVERIFY2(m_controller->detailsText().startsWith(u"US - "_qs),
                 qPrintable(m_controller->detailsText()));
        QVERIFY(m_controller->detailsText().endsWith(u"(Meteoblue Online)"_qs));
        QCOMPARE(child<QLabel>(*m_sidebar, "resultBox")->text(),
                 withUnitsKept(m_controller->resultText()));
    }

    // Names from outside that look like markup show as the text they are wherever the window
    // shows them: a place found online and the climate station of its physical estimate. An
    // image in either would be loaded (a device read without end, a FIFO that hangs).
    void outsideNamesShowAsText()
    {
        const QString name = u"<img src='/dev/zero'><b>Bern</b>"_qs;
        const QByteArray station = "<img src='/dev/zero'>Station";
        m_server.setReply(searchPath, Reply::json(QByteArray(oneHit).replace(
                                          "\"Bern\"", "\"<img src='/dev/zero'><b>Bern</b>\"")));
        // The window's data, a station at the hit with that name, and the shipped turbines.
        QTemporaryDir resources;
        for (const QString &file :
             QDir(QStringLiteral(VENTORIA_TEST_DATA_DIR)).entryList(QDir::Files))
            QVERIFY(QFile::copy(QStringLiteral(VENTORIA_TEST_DATA_DIR "/") + file,
                                resources.filePath(file)));
        QVERIFY(QFile::copy(QStringLiteral(VENTORIA_SOURCE_DIR "/resources/sam_wind_turbines.csv"),
                            resources.filePath(u"sam_wind_turbines.csv"_qs)));
        QFile stations(resources.filePath(u"climate_stations.bin"_qs));
        QVERIFY(stations.open(QIODevice::WriteOnly));
        QDataStream out(&stations);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("OVCS", 4);
        out << quint32(1) << quint32(1) << quint8(1);
        out.writeRawData("X", 1);
        out << quint8(station.size());
        out.writeRawData(station.constData(), int(station.size()));
        out << qint32(46948) << qint32(7447) << qint32(5400);
        for (int month = 0; month < 12; ++month)
            out << quint8(40);
        for (int month = 0; month < 12; ++month)
            out << quint16(450);
        for (int month = 0; month < 12; ++month)
            out << qint16(90);
        stations.close();
        const ResourceRoot root(resources.path());
        OfflineDataStore offlineData(root);
        PhysicalData physicalData(root);
        // The window owns its controller.
        auto *controller = new EstimateController(ControllerServices{
            &offlineData, &m_online->climate, &m_online->geocoder, &physicalData});
        MainWindow window(controller);
        window.resize(1280, 900);
        window.show();
        controller->loadPlaceTable();
        controller->setSearchText(u"Bern"_qs);
        controller->performOnlineSearch();
        QVERIFY(
            QTest::qWaitFor([controller] { return controller->runningTaskCount() == 0; }, 15000));

        auto *places = child<QComboBox>(window, "placePicker");
        QVERIFY2(places->currentText().startsWith(name), qPrintable(places->currentText()));
        int tooltips = 0;
        int labels = 0;
        for (QWidget *widget : window.findChildren<QWidget *>()) {
            if (!widget->toolTip().isEmpty()) {
                QTextDocument tip;
                tip.setHtml(widget->toolTip());
                if (Qt::mightBeRichText(widget->toolTip()))
                    QVERIFY2(!tip.toPlainText().contains(QChar::ObjectReplacementCharacter),
                             qPrintable(widget->toolTip()));
                tooltips += tip.toPlainText().contains(name);
            }
            auto *label = qobject_cast<QLabel *>(widget);
            if (label && (label->text().contains(name) ||
                          label->text().contains(QString::fromLatin1(station)))) {
                QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->text()));
                ++labels;
            }
        }
        QCOMPARE(places->toolTip(),
                 u"<qt>"_qs + places->currentText().toHtmlEscaped() + u"</qt>"_qs);
        QCOMPARE(tooltips, 1);
        // The station in the physical estimate's card at least.
        QVERIFY(labels >= 1);
    }

    void returnSearchesOnlyOnline()
    {
        m_server.setReply(searchPath, Reply::json(oneHit));
        auto *countries = child<QComboBox>(*m_sidebar, "countryPicker");
        countries->setFocus();
        QTest::keyClick(countries, Qt::Key_Down);
        QCOMPARE(m_controller->selectedCountry(), CountryId::Italy);

        auto *field = child<QLineEdit>(*m_sidebar, "searchField");
        QTest::keyClicks(field, u"Roma"_qs);
        QTest::keyClick(field, Qt::Key_Return);
        // Nothing was asked of the service, so nothing can reach the server later.
        QVERIFY(!m_controller->isFetchingOnline());
        QCOMPARE(m_controller->runningTaskCount(), 0);
        QCOMPARE(m_climate->started(), 0);
        QVERIFY(m_server.requests().isEmpty());
        QCOMPARE(m_controller->selectedLocationLabel(), u"Roma (RM)"_qs);
    }
};

QTEST_MAIN(TestSidebarOnline)
#include "tst_sidebar_online.moc"
