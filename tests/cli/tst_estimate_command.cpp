#include "cli/EstimateCommand.h"
#include "controller/EstimateController.h"
#include "datafiles/Gazetteer.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceRoot.h"
#include "online/meteoblue/MeteoblueParsing.h"
#include "support/LocalOnlineServices.h"

#include "LocalHttpsServer.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString fixtureDirectory = QStringLiteral(VENTORIA_TEST_DATA_DIR);
// The shipped data: the physical estimate needs the station climatology and the turbines.
const QString shippedResources = QStringLiteral(VENTORIA_SOURCE_DIR "/resources");

struct Outcome
{
    int code = -1;
    QString out;
    QString err;

    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

QByteArray fixture(const char *name)
{
    QFile file(fixtureDirectory + u'/' + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the command on the fixture files (unless the arguments name a folder) with the online
// services at `online` (by default an address where nothing answers).
Outcome runCommand(QStringList arguments, const LocalHttpsServer *online = nullptr)
{
    if (!arguments.contains(u"--resources"_qs))
        arguments = QStringList{u"--resources"_qs, fixtureDirectory} + arguments;
    std::unique_ptr<LocalOnlineServices> services;
    if (online) {
        services = std::make_unique<LocalOnlineServices>(*online);
    } else {
        MeteoblueSettings weather = MeteoblueSettings::defaults();
        weather.baseUrl = LocalHttpsServer::unusedLocalUrl();
        NominatimSettings reverse = NominatimSettings::defaults();
        reverse.baseUrl = weather.baseUrl;
        services = std::make_unique<LocalOnlineServices>(weather, reverse);
    }
    Outcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.code = EstimateCommand::run(arguments, out, err, services->climate, services->geocoder);
    out.flush();
    err.flush();
    return outcome;
}

// A resource folder of the shipped files, one of them replaced by `bytes`.
class ResourcesWith
{
public:
    ResourcesWith(const QString &fileName, const QByteArray &bytes)
    {
        for (const char *name :
             {"comuni_italia.csv", "climate_stations.bin", "sam_wind_turbines.csv"})
            QFile::link(shippedResources + u'/' + QLatin1String(name),
                        m_dir.filePath(QLatin1String(name)));
        QFile::remove(m_dir.filePath(fileName));
        QFile file(m_dir.filePath(fileName));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

// How the estimator's standard output is lost, set up in the child before it starts.
enum class LostOutput { FullDisk, Closed, ReaderGone };

QByteArray chartJson(const QStringList &names, int length, double value)
{
    QJsonArray series;
    for (const QString &name : names) {
        QJsonArray data;
        for (int i = 0; i < length; ++i)
            data.append(value);
        series.append(QJsonObject{{u"name"_qs, name}, {u"data"_qs, data}});
    }
    return QJsonDocument(QJsonObject{{u"series"_qs, series}}).toJson(QJsonDocument::Compact);
}

} // namespace

// Drives the estimator in-process, as the installed command does, and compares it with the
// controller driven the way the window drives it.
class TestEstimateCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:

    // What a run needs beyond Qt Core follows from the options read, not from words that look
    // like options: the estimator's own program hands over exactly the runs it cannot do.
    void requirementsFollowTheOptionsRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("network");
        QTest::addColumn<bool>("reportFiles");
        QTest::addColumn<bool>("gui");
        QTest::newRow("offline place")
            << QStringList{u"--place"_qs, u"Roma (RM)"_qs} << false << false << false;
        QTest::newRow("search") << QStringList{u"--search"_qs, u"Bern"_qs} << true << false
                                << false;
        QTest::newRow("globe tap")
            << QStringList{u"--at"_qs, u"46.9"_qs, u"7.4"_qs} << true << false << false;
        QTest::newRow("offline point")
            << QStringList{u"--point"_qs, u"46.9"_qs, u"7.4"_qs} << false << false << false;
        QTest::newRow("place fetched online")
            << QStringList{u"--place"_qs, u"Roma (RM)"_qs, u"--online"_qs} << true << false
            << false;
        QTest::newRow("csv") << QStringList{u"--place"_qs, u"Roma (RM)"_qs, u"--csv"_qs,
                                            u"a.csv"_qs}
                             << false << true << false;
        QTest::newRow("pdf") << QStringList{u"--pdf"_qs, u"a.pdf"_qs, u"--place"_qs,
                                            u"Roma (RM)"_qs}
                             << false << true << true;
        QTest::newRow("language before an online mode")
            << QStringList{u"--lang"_qs, u"en"_qs, u"--search"_qs, u"Bern"_qs} << true << false
            << false;
        QTest::newRow("a place named like an online mode")
            << QStringList{u"--place"_qs, u"--search"_qs} << false << false << false;
        QTest::newRow("a quantity written like the report option")
            << QStringList{u"--place"_qs, u"Roma (RM)"_qs, u"--quantity"_qs, u"--pdf"_qs} << false
            << false << false;
        QTest::newRow("arguments that cannot be used")
            << QStringList{u"--search"_qs, u"Bern"_qs, u"--bogus"_qs} << false << false << false;
    }

    void requirementsFollowTheOptionsRead()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, network);
        QFETCH(bool, reportFiles);
        QFETCH(bool, gui);
        const EstimateCommand::Invocation invocation(arguments);
        QCOMPARE(invocation.requirements(),
                 (EstimateCommand::Requirements{network, reportFiles, gui}));
        QCOMPARE(invocation.requirements().fullProgram(), network || reportFiles);
    }

    void listsPlacesInTheWindowOrder_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("default country")
            << QStringList{u"--list"_qs}
            << QStringList{u"Agrigento (AG) - Porto Empedocle"_qs, u"Roma (RM)"_qs,
                           u"Zagarolo (RM)"_qs, u"Ëze finto (RM)"_qs};
        QTest::newRow("San Marino") << QStringList{u"--list"_qs, u"--country"_qs, u"San Marino"_qs}
                                    << QStringList{u"Borgo Maggiore (RSM)"_qs};
        QTest::newRow("Vatican") << QStringList{u"--list"_qs, u"--country"_qs,
                                                u"Città del Vaticano"_qs}
                                 << QStringList{u"Città del Vaticano (VC)"_qs};
    }

    void listsPlacesInTheWindowOrder()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        const Outcome outcome = runCommand(arguments);
        QCOMPARE(outcome.code, int(EstimateCommand::Success));
        QCOMPARE(outcome.out.split(u'\n', Qt::SkipEmptyParts), expected);
    }

    void placeEstimateMatchesTheWindow_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<qint64>("kw");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("Roma, defaults") << u"Roma (RM)"_qs << qint64(2) << u"1"_qs;
        QTest::newRow("station label, 3 kW x 4")
            << u"Agrigento (AG) - Porto Empedocle"_qs << qint64(3) << u"4"_qs;
        QTest::newRow("unparsable quantity counts as one")
            << u"Zagarolo (RM)"_qs << qint64(1) << u"due"_qs;
    }

    void placeEstimateMatchesTheWindow()
    {
        QFETCH(QString, label);
        QFETCH(qint64, kw);
        QFETCH(QString, quantity);

        const Outcome outcome = runCommand(
            {u"--place"_qs, label, u"--kw"_qs, QString::number(kw), u"--quantity"_qs, quantity});
        QCOMPARE(outcome.code, int(EstimateCommand::Success));
        const QJsonObject json = outcome.json();

        OfflineDataStore offlineData{ResourceRoot(fixtureDirectory)};
        EstimateController window(ControllerServices{&offlineData});
        window.loadPlaceTable();
        window.setSelectedCountry(CountryId::Italy);
        window.setSelectedTurbineKW(kw);
        window.setQuantityString(quantity);
        window.setSelectedLocationLabel(label);

        QCOMPARE(json.value(u"resultText"_qs).toString(), window.resultText());
        QCOMPARE(json.value(u"detailsText"_qs).toString(), window.detailsText());
        QCOMPARE(json.value(u"pvResultText"_qs).toString(), window.pvResultText());
        QCOMPARE(json.value(u"pvDetailsText"_qs).toString(), window.pvDetailsText());
        QVERIFY(window.detailsText().endsWith(u"(Stime Centraline)"_qs));

        const QJsonObject distribution = json.value(u"distribution"_qs).toObject();
        QCOMPARE(distribution.size(), 12);
        for (auto it = window.currentDistribution().cbegin();
             it != window.currentDistribution().cend(); ++it) {
            const QJsonArray counts = distribution.value(it.key()).toArray();
            QCOMPARE(counts.size(), it.value().size());
            for (qsizetype i = 0; i < counts.size(); ++i)
                QCOMPARE(counts.at(i).toInt(), it.value().at(i));
        }
        const QJsonObject rose = json.value(u"rose"_qs).toObject();
        QCOMPARE(rose.size(), 16);
        QCOMPARE(rose.value(u"15"_qs).toArray().size(), 7);
        const QJsonArray sunny = json.value(u"solar"_qs).toObject().value(u"sunny"_qs).toArray();
        QCOMPARE(sunny.size(), 12);
        QCOMPARE(sunny.at(6).toDouble(), window.currentSolarData().sunny.at(6));

        const QJsonObject place = json.value(u"place"_qs).toObject();
        QCOMPARE(place.value(u"label"_qs).toString(), label);
        QCOMPARE(place.value(u"source"_qs).toString(), u"comuni_italia.csv"_qs);
        QCOMPARE(place.size(), 12);
    }

    void absentRecordValuesAreNull()
    {
        const QString table = u"luogo;provincia;regione;kwh_1kw_annui;kwh_2kw_annui;"
                              u"kwh_3kw_annui\nNessundove;XX;Lazio;;;\n"_qs;
        QTemporaryDir directory;
        QFile file(directory.filePath(u"comuni_italia.csv"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(table.toUtf8());
        file.close();

        const Outcome outcome =
            runCommand({u"--resources"_qs, directory.path(), u"--place"_qs, u"Nessundove (XX)"_qs});
        QCOMPARE(outcome.code, int(EstimateCommand::Success));
        const QJsonObject place = outcome.json().value(u"place"_qs).toObject();
        for (const char *key : {"kwh1kw", "kwh2kw", "kwh3kw", "latitude", "longitude"})
            QVERIFY2(place.value(QLatin1String(key)).isNull(), key);
        // The window's default yield of 6000 kWh for a 2 kW turbine is used.
        QVERIFY(outcome.json().value(u"detailsText"_qs).toString().startsWith(u"Lazio"_qs));
    }

    void failuresHaveTheirExitCodes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const int usage = EstimateCommand::UsageError;
        QTest::newRow("no mode") << QStringList{} << usage << u"--list"_qs;
        QTest::newRow("unknown option")
            << QStringList{u"--list"_qs, u"--fast"_qs} << usage << u"--fast"_qs;
        QTest::newRow("two modes")
            << QStringList{u"--list"_qs, u"--search"_qs, u"Roma"_qs} << usage << u"una sola"_qs;
        QTest::newRow("turbine size 4")
            << QStringList{u"--place"_qs, u"Roma (RM)"_qs, u"--kw"_qs, u"4"_qs} << usage
            << u"--kw"_qs;
        QTest::newRow("missing value") << QStringList{u"--place"_qs} << usage << u"--place"_qs;
        QTest::newRow("pick zero") << QStringList{u"--search"_qs, u"Roma"_qs, u"--pick"_qs, u"0"_qs}
                                   << usage << u"--pick"_qs;
        QTest::newRow("latitude out of range")
            << QStringList{u"--at"_qs, u"91"_qs, u"0"_qs} << usage << u"--at"_qs;
        QTest::newRow("unknown country")
            << QStringList{u"--list"_qs, u"--country"_qs, u"Francia"_qs} << usage << u"Francia"_qs;
        QTest::newRow("empty country")
            << QStringList{u"--list"_qs, u"--country"_qs, QString()} << usage << u"nazione"_qs;
        QTest::newRow("missing resource folder")
            << QStringList{u"--resources"_qs, u"/nonexistent/folder"_qs, u"--list"_qs} << usage
            << u"cartella"_qs;
        QTest::newRow("unknown place")
            << QStringList{u"--place"_qs, u"Atlantide (AT)"_qs}
            << int(EstimateCommand::InvalidPlace) << u"Seleziona una località valida."_qs;
        QTest::newRow("place of another country")
            << QStringList{u"--place"_qs, u"Roma (RM)"_qs, u"--country"_qs, u"San Marino"_qs}
            << int(EstimateCommand::InvalidPlace) << u"Seleziona una località valida."_qs;
        QTest::newRow("zero turbines")
            << QStringList{u"--place"_qs, u"Roma (RM)"_qs, u"--quantity"_qs, u"0"_qs}
            << int(EstimateCommand::InvalidQuantity) << u"Inserisci una quantità valida."_qs;
        QTest::newRow("negative turbines")
            << QStringList{u"--place"_qs, u"Roma (RM)"_qs, u"--quantity"_qs, u"-3"_qs}
            << int(EstimateCommand::InvalidQuantity) << u"Inserisci una quantità valida."_qs;

        // The physical estimate's inputs.
        const QStringList roma{u"--place"_qs, u"Roma (RM)"_qs};
        QTest::newRow("point latitude beyond the pole")
            << QStringList{u"--point"_qs, u"-90.5"_qs, u"0"_qs} << usage << u"--point"_qs;
        QTest::newRow("point longitude beyond 180")
            << QStringList{u"--point"_qs, u"0"_qs, u"180.01"_qs} << usage << u"--point"_qs;
        QTest::newRow("unknown turbine") << roma + QStringList{u"--turbine"_qs, u"Mulino"_qs}
                                         << usage << u"turbina sconosciuta: Mulino"_qs;
        QTest::newRow("unknown site")
            << roma + QStringList{u"--site"_qs, u"forest"_qs} << usage << u"--site"_qs;
        QTest::newRow("hub too low")
            << roma + QStringList{u"--hub"_qs, u"2.9"_qs} << usage << u"--hub"_qs;
        QTest::newRow("hub too high")
            << roma + QStringList{u"--hub"_qs, u"60.5"_qs} << usage << u"--hub"_qs;
        QTest::newRow("tilt below 0")
            << roma + QStringList{u"--tilt"_qs, u"-1"_qs} << usage << u"--tilt"_qs;
        QTest::newRow("tilt above 90")
            << roma + QStringList{u"--tilt"_qs, u"91"_qs} << usage << u"--tilt"_qs;
        QTest::newRow("azimuth beyond 180")
            << roma + QStringList{u"--azimuth"_qs, u"-181"_qs} << usage << u"--azimuth"_qs;
        QTest::newRow("zero kWp") << roma + QStringList{u"--pv-kwp"_qs, u"0"_qs} << usage
                                  << u"--pv-kwp"_qs;
        QTest::newRow("kWp beyond any roof")
            << roma + QStringList{u"--pv-kwp"_qs, u"1e308"_qs} << usage << u"--pv-kwp"_qs;
        QTest::newRow("kWp above the window's largest")
            << roma + QStringList{u"--pv-kwp"_qs, u"100.1"_qs} << usage << u"fino a 100"_qs;
        QTest::newRow("kWp not a number")
            << roma + QStringList{u"--pv-kwp"_qs, u"tanti"_qs} << usage << u"--pv-kwp"_qs;
        QTest::newRow("settings with a list")
            << QStringList{u"--list"_qs, u"--hub"_qs, u"20"_qs} << usage << u"--list"_qs;
        QTest::newRow("PDF and CSV to one file")
            << roma + QStringList{u"--pdf"_qs, u"r"_qs, u"--csv"_qs, u"r"_qs} << usage
            << u"--pdf e --csv vogliono due file diversi"_qs;
        QTest::newRow("PDF and CSV to one file by two ways")
            << roma + QStringList{u"--pdf"_qs, u"./r"_qs, u"--csv"_qs,
                                  QDir::currentPath() + u"/../"_qs +
                                      QDir(QDir::currentPath()).dirName() + u"/./r"_qs}
            << usage << u"--pdf e --csv vogliono due file diversi"_qs;
        // A point's estimate without the data it needs says so, not "no station".
        static const ResourcesWith damagedStations(u"climate_stations.bin"_qs, "OVCS\1\0\0\0");
        static const ResourcesWith noTurbines(u"sam_wind_turbines.csv"_qs, QByteArray());
        const int noData = EstimateCommand::DataUnavailable;
        QTest::newRow("point with a damaged station file")
            << QStringList{u"--resources"_qs, damagedStations.path(), u"--point"_qs, u"45"_qs,
                           u"9"_qs}
            << noData << u"climate_stations.bin"_qs;
        QTest::newRow("point with an empty turbine library")
            << QStringList{u"--resources"_qs, noTurbines.path(), u"--point"_qs, u"45"_qs, u"9"_qs}
            << noData << u"sam_wind_turbines.csv"_qs;
        QTest::newRow("Weibull shape too gusty")
            << roma + QStringList{u"--weibull-k"_qs, u"1.1"_qs} << usage << u"--weibull-k"_qs;
        QTest::newRow("Weibull shape too steady")
            << roma + QStringList{u"--weibull-k"_qs, u"3.01"_qs} << usage << u"--weibull-k"_qs;
        QTest::newRow("Weibull shape not a number")
            << roma + QStringList{u"--weibull-k"_qs, u"due"_qs} << usage << u"--weibull-k"_qs;
        QTest::newRow("a point at sea")
            << QStringList{u"--resources"_qs, shippedResources, u"--point"_qs, u"0"_qs, u"-30"_qs}
            << int(EstimateCommand::NoStation) << u"Il punto non è sulla terraferma"_qs;
        QTest::newRow("no station near the point, on Antarctica's ice")
            << QStringList{u"--resources"_qs, shippedResources, u"--point"_qs, u"-85"_qs, u"0"_qs}
            << int(EstimateCommand::NoStation) << u"Nessuna stazione climatica entro 300 km"_qs;

        // The gazetteer, names without their province and the batch.
        const QStringList shipped{u"--resources"_qs, shippedResources};
        QTest::newRow("nothing found offline")
            << shipped + QStringList{u"--find"_qs, u"Xqzwv"_qs}
            << int(EstimateCommand::NoSearchHits) << u"Nessuna località trovata per: Xqzwv"_qs;
        QTest::newRow("a country name with --find")
            << shipped + QStringList{u"--find"_qs, u"Roma"_qs, u"--country"_qs, u"Italia"_qs}
            << usage << u"ISO"_qs;
        QTest::newRow("a pick beyond the offline hits")
            << shipped + QStringList{u"--find"_qs, u"Londra"_qs, u"--pick"_qs, u"30"_qs} << usage
            << u"--pick 30"_qs;
        QTest::newRow("a hit off the land outline")
            << shipped + QStringList{u"--find"_qs, u"Adamstown"_qs, u"--pick"_qs, u"1"_qs}
            << int(EstimateCommand::NoStation) << u"Il punto non è sulla terraferma"_qs;
        QTest::newRow("a name several municipalities share")
            << shipped + QStringList{u"--place"_qs, u"Calliano"_qs}
            << int(EstimateCommand::InvalidPlace) << u"Calliano (AT)\nCalliano (TN)"_qs;
        QTest::newRow("batch format without a batch")
            << QStringList{u"--place"_qs, u"Roma (RM)"_qs, u"--batch-format"_qs, u"csv"_qs} << usage
            << u"--batch-format"_qs;
        QTest::newRow("a batch format of its own")
            << QStringList{u"--batch"_qs, u"-"_qs, u"--batch-format"_qs, u"xml"_qs} << usage
            << u"json o csv"_qs;
        QTest::newRow("a batch and a place")
            << QStringList{u"--batch"_qs, u"-"_qs, u"--place"_qs, u"Roma (RM)"_qs} << usage
            << u"una sola"_qs;
        QTest::newRow("a batch with reports")
            << QStringList{u"--batch"_qs, u"-"_qs, u"--pdf"_qs, u"a.pdf"_qs} << usage
            << u"--batch"_qs;
        QTest::newRow("a batch file that is not there")
            << QStringList{u"--batch"_qs, u"/nonexistent/places.csv"_qs} << usage
            << u"/nonexistent/places.csv"_qs;
        QTest::newRow("a batch file that is a folder")
            << QStringList{u"--batch"_qs, fixtureDirectory} << usage << u"file non leggibile"_qs;
    }

    void failuresHaveTheirExitCodes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, code);
        QFETCH(QString, message);
        const Outcome outcome = runCommand(arguments);
        QCOMPARE(outcome.code, code);
        QVERIFY2(outcome.err.contains(message), qPrintable(outcome.err));
        QVERIFY(outcome.out.isEmpty());
    }

    // The gazetteer's hits, ranked, with every field a script reads.
    void findListsTheGazetteersHits()
    {
        const Outcome london =
            runCommand({u"--resources"_qs, shippedResources, u"--find"_qs, u"Londra"_qs});
        QCOMPARE(london.code, int(EstimateCommand::Success));
        const QJsonObject first = london.json().value(u"hits"_qs).toArray().first().toObject();
        QCOMPARE(first.value(u"name"_qs).toString(), u"London"_qs);
        QCOMPARE(first.value(u"admin1"_qs).toString(), u"England"_qs);
        QCOMPARE(first.value(u"country"_qs).toString(), u"Regno Unito"_qs);
        QCOMPARE(first.value(u"countryCode"_qs).toString(), u"GB"_qs);
        QCOMPARE(first.value(u"latitude"_qs).toDouble(), 51.50853);
        QCOMPARE(first.value(u"longitude"_qs).toDouble(), -0.12574);
        QCOMPARE(first.value(u"population"_qs).toInteger(), 7556900);
        QCOMPARE(first.value(u"elevationM"_qs).toDouble(), 25.0);

        const Outcome many = runCommand({u"--resources"_qs, shippedResources, u"--find"_qs,
                                         u"San"_qs, u"--country"_qs, u"it"_qs});
        const QJsonArray hits = many.json().value(u"hits"_qs).toArray();
        QCOMPARE(hits.size(), 20);
        for (const auto &hit : hits)
            QCOMPARE(hit.toObject().value(u"countryCode"_qs).toString(), u"IT"_qs);
    }

    // A hit is estimated as a point at its position, with its label as the place's name and
    // its terrain elevation for the air density.
    void findPickEstimatesTheHitAsAPoint()
    {
        const QStringList shipped{u"--resources"_qs, shippedResources};
        const Outcome picked =
            runCommand(shipped + QStringList{u"--find"_qs, u"Monaco di Baviera"_qs, u"--pick"_qs,
                                             u"1"_qs, u"--kw"_qs, u"3"_qs});
        QCOMPARE(picked.code, int(EstimateCommand::Success));
        const QJsonObject place = picked.json().value(u"place"_qs).toObject();
        QCOMPARE(place.value(u"label"_qs).toString(), u"Munich, Bavaria, Germania"_qs);
        const Outcome point = runCommand(
            shipped + QStringList{u"--point"_qs,
                                  QString::number(place.value(u"latitude"_qs).toDouble(), 'g', 17),
                                  QString::number(place.value(u"longitude"_qs).toDouble(), 'g', 17),
                                  u"--kw"_qs, u"3"_qs});
        QCOMPARE(picked.json().value(u"physical"_qs), point.json().value(u"physical"_qs));
        QCOMPARE(picked.json().value(u"resultText"_qs).toString().section(u'\n', 1),
                 point.json().value(u"resultText"_qs).toString().section(u'\n', 1));
    }

    void placeByItsNameAlone()
    {
        const QStringList shipped{u"--resources"_qs, shippedResources};
        const Outcome named = runCommand(shipped + QStringList{u"--place"_qs, u"roma"_qs});
        const Outcome labelled = runCommand(shipped + QStringList{u"--place"_qs, u"Roma (RM)"_qs});
        QCOMPARE(named.code, int(EstimateCommand::Success));
        QCOMPARE(named.out, labelled.out);
    }

    // Each row of a batch gives what the single run of its options gives, in one process that
    // carries nothing from one row to the next; a bad row is reported and the run goes on.
    void batchRowsEqualSingleRuns_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("single"); // empty where no single run says the same
        QTest::addColumn<int>("code");
        for (qsizetype i = 0; i < batchCases().size(); ++i) {
            const BatchCase &c = batchCases().at(i);
            QTest::newRow(c.name) << int(i + 1) << c.single << c.code;
        }
    }
    void batchRowsEqualSingleRuns()
    {
        QFETCH(int, row);
        QFETCH(QStringList, single);
        QFETCH(int, code);
        if (m_batchLines.isEmpty()) {
            QTemporaryDir folder;
            QString csv = u"place,lat,lon,kw,quantity,hub,site,turbine,pv_kwp,tilt,azimuth\n"_qs;
            for (const BatchCase &c : batchCases())
                csv += c.line + u'\n';
            QFile file(folder.filePath(u"places.csv"_qs));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(csv.toUtf8());
            file.close();
            const Outcome batch =
                runCommand({u"--resources"_qs, shippedResources, u"--batch"_qs, file.fileName()});
            QCOMPARE(batch.code, int(EstimateCommand::Success));
            m_batchLines = batch.out.split(u'\n', Qt::SkipEmptyParts);
            QCOMPARE(m_batchLines.size(), batchCases().size());
        }
        const QJsonObject line =
            QJsonDocument::fromJson(m_batchLines.at(row - 1).toUtf8()).object();
        QCOMPARE(line.value(u"row"_qs).toInt(), row);
        if (code == int(EstimateCommand::Success)) {
            const Outcome alone =
                runCommand(QStringList{u"--resources"_qs, shippedResources} + single);
            QCOMPARE(alone.code, code);
            QJsonObject estimate = line;
            estimate.remove(u"row"_qs);
            QCOMPARE(QJsonDocument(estimate).toJson(QJsonDocument::Compact) + '\n',
                     alone.out.toUtf8());
            return;
        }
        QCOMPARE(line.keys(), (QStringList{u"error"_qs, u"exitCode"_qs, u"row"_qs}));
        QCOMPARE(line.value(u"exitCode"_qs).toInt(), code);
        if (!single.isEmpty()) {
            const Outcome alone =
                runCommand(QStringList{u"--resources"_qs, shippedResources} + single);
            QCOMPARE(alone.code, code);
            QVERIFY2(alone.err.contains(line.value(u"error"_qs).toString()), qPrintable(alone.err));
        }
    }

    // The run's own options are every row's defaults; a cell overrides them.
    void batchRunOptionsAreTheRowsDefaults()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(u"places.csv"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("place;kw;hub\nRoma (RM);;\nRoma (RM);1;22,5\n");
        file.close();
        const QStringList shipped{u"--resources"_qs, shippedResources};
        const Outcome batch =
            runCommand(shipped + QStringList{u"--kw"_qs, u"3"_qs, u"--batch"_qs, file.fileName()});
        const QStringList lines = batch.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        const auto withoutRow = [](const QString &line) {
            QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            object.remove(u"row"_qs);
            return object;
        };
        QCOMPARE(
            withoutRow(lines.at(0)),
            runCommand(shipped + QStringList{u"--place"_qs, u"Roma (RM)"_qs, u"--kw"_qs, u"3"_qs})
                .json());
        QCOMPARE(withoutRow(lines.at(1)),
                 runCommand(shipped + QStringList{u"--place"_qs, u"Roma (RM)"_qs, u"--kw"_qs,
                                                  u"1"_qs, u"--hub"_qs, u"22.5"_qs})
                     .json());
    }

    // Only a file or header that cannot be read stops a batch, before any row.
    void batchRefusesAnUnreadableHeader_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("an unknown column") << QByteArray("place,lat,lon,colour\nRoma (RM),,,\n");
        QTest::newRow("no place and no position") << QByteArray("kw,quantity\n1,2\n");
        QTest::newRow("a column twice") << QByteArray("place,kw,kw\nRoma (RM),1,2\n");
        QTest::newRow("rows without a header") << QByteArray("Roma (RM),,,1,3,,,,,,\n");
    }
    void batchRefusesAnUnreadableHeader()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir folder;
        QFile file(folder.filePath(u"places.csv"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        const Outcome batch = runCommand({u"--batch"_qs, file.fileName()});
        QCOMPARE(batch.code, int(EstimateCommand::UsageError));
        QVERIFY(batch.out.isEmpty());
        QVERIFY2(batch.err.contains(u"intestazione"_qs), qPrintable(batch.err));
    }

    // The summary table: one row per input row, the estimate's figures unrounded, the reason
    // in the last column of a bad row.
    void batchWritesASummaryTable()
    {
        const QStringList shipped{u"--resources"_qs, shippedResources};
        QProcess process;
        process.start(QStringLiteral(VENTORIA_ESTIMATE_PATH),
                      shipped +
                          QStringList{u"--batch"_qs, u"-"_qs, u"--batch-format"_qs, u"csv"_qs});
        QVERIFY(process.waitForStarted());
        process.write("place,lat,lon\n\"Milano (MI)\",,\n,0,-30\nCalliano,,\nAtlan\x1btide,,\n");
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QStringList lines =
            QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(0), u"row,place,lat,lon,station,distance_km,wind_kwh,wind_range_kwh,"
                              "capacity_factor,pv_kwh,pv_range_kwh,wind_payback_years,"
                              "pv_payback_years,error"_qs);
        const QStringList milano = lines.at(1).split(u',');
        const QJsonObject physical =
            runCommand(shipped + QStringList{u"--place"_qs, u"Milano (MI)"_qs})
                .json()
                .value(u"physical"_qs)
                .toObject();
        const QJsonObject economics =
            runCommand(shipped + QStringList{u"--place"_qs, u"Milano (MI)"_qs})
                .json()
                .value(u"economics"_qs)
                .toObject();
        QCOMPARE(milano.size(), 14);
        // A payback that is never reached is null in the JSON and an empty cell here.
        for (const auto &[column, half] : {std::pair{11, u"wind"_qs}, std::pair{12, u"pv"_qs}}) {
            const QJsonValue years = economics.value(half).toObject().value(u"paybackYears"_qs);
            if (years.isNull())
                QVERIFY(milano.at(column).isEmpty());
            else
                QVERIFY(qFuzzyCompare(milano.at(column).toDouble(), years.toDouble()));
        }
        QCOMPARE(milano.at(1), u"Milano (MI)"_qs);
        QCOMPARE(milano.at(4),
                 physical.value(u"station"_qs).toObject().value(u"name"_qs).toString());
        QVERIFY(
            qFuzzyCompare(milano.at(6).toDouble(),
                          physical.value(u"wind"_qs).toObject().value(u"annualKWh"_qs).toDouble()));
        QVERIFY(
            qFuzzyCompare(milano.at(9).toDouble(),
                          physical.value(u"pv"_qs).toObject().value(u"annualKWh"_qs).toDouble()));
        const QJsonArray windRange =
            physical.value(u"wind"_qs).toObject().value(u"rangeKWh"_qs).toArray();
        QVERIFY(
            qFuzzyCompare(milano.at(7).section(u'-', 0, 0).toDouble(), windRange.at(0).toDouble()));
        QVERIFY(
            qFuzzyCompare(milano.at(7).section(u'-', 1, 1).toDouble(), windRange.at(1).toDouble()));
        const QJsonArray pvRange =
            physical.value(u"pv"_qs).toObject().value(u"rangeKWh"_qs).toArray();
        QVERIFY(
            qFuzzyCompare(milano.at(10).section(u'-', 0, 0).toDouble(), pvRange.at(0).toDouble()));
        QVERIFY(
            qFuzzyCompare(milano.at(10).section(u'-', 1, 1).toDouble(), pvRange.at(1).toDouble()));
        QCOMPARE(lines.at(2), u"2,,,,,,,,,,,,,Il punto non è sulla terraferma"_qs);
        // Each row on one line, and nothing from the file reaches a terminal as a control.
        QCOMPARE(lines.at(3), u"3,,,,,,,,,,,,,Più località si chiamano Calliano:; Calliano (AT); "
                              "Calliano (TN)"_qs);
        QCOMPARE(lines.at(4), u"4,,,,,,,,,,,,,Seleziona una località valida. Atlan\\x1btide"_qs);
    }

    // Progress goes to standard error only when a person watches it there: a terminal (a
    // pseudo-terminal made by util-linux's script), not a pipe.
    void batchShowsProgressOnlyOnATerminal()
    {
        const QString script = QStandardPaths::findExecutable(u"script"_qs);
        if (script.isEmpty())
            QSKIP("util-linux's script is not installed");
        QTemporaryDir folder;
        QFile file(folder.filePath(u"places.csv"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("place\nRoma (RM)\nMilano (MI)\n");
        file.close();
        const QString command = u"'%1' --resources '%2' --batch '%3' > '%4'"_qs.arg(
            QStringLiteral(VENTORIA_ESTIMATE_PATH), shippedResources, file.fileName(),
            folder.filePath(u"out.jsonl"_qs));
        QProcess terminal;
        terminal.start(script, {u"-qec"_qs, command, u"/dev/null"_qs});
        QVERIFY(terminal.waitForFinished(30000));
        QCOMPARE(terminal.exitCode(), 0);
        QVERIFY(
            QString::fromUtf8(terminal.readAllStandardOutput()).contains(u"2 righe stimate"_qs));

        QProcess pipe;
        pipe.start(QStringLiteral(VENTORIA_ESTIMATE_PATH),
                   {u"--resources"_qs, shippedResources, u"--batch"_qs, file.fileName()});
        QVERIFY(pipe.waitForFinished(30000));
        QCOMPARE(pipe.readAllStandardOutput().count('\n'), 2);
        QVERIFY(!QString::fromUtf8(pipe.readAllStandardError()).contains(u"righe"_qs));
    }

    void helpDescribesEveryMode()
    {
        const Outcome outcome = runCommand({u"--help"_qs});
        QCOMPARE(outcome.code, int(EstimateCommand::Success));
        for (const char *option : {"--list", "--place", "--search", "--at", "--pick", "--kw",
                                   "--quantity", "--online", "--resources", "--country"})
            QVERIFY2(outcome.out.contains(QLatin1String(option)), option);
    }

    void languageChangesOnlyTheMessages_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("italian");
        QTest::addColumn<QString>("english");
        QTest::newRow("help") << QStringList{u"--help"_qs} << u"Uso: ventoria-estimate"_qs
                              << u"Usage: ventoria-estimate"_qs;
        QTest::newRow("usage error")
            << QStringList{u"--list"_qs, u"--fast"_qs} << u"opzione sconosciuta: --fast"_qs
            << u"unknown option: --fast"_qs;
        QTest::newRow("unknown place")
            << QStringList{u"--place"_qs, u"Atlantide (AT)"_qs}
            << u"Seleziona una località valida."_qs << u"Select a valid place."_qs;
        QTest::newRow("estimate") << QStringList{u"--place"_qs, u"Roma (RM)"_qs,  u"--kw"_qs,
                                                 u"3"_qs,       u"--quantity"_qs, u"400"_qs}
                                  << QString() << QString();
    }

    void languageChangesOnlyTheMessages()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, italian);
        QFETCH(QString, english);
        const Outcome it = runCommand(QStringList{u"--lang"_qs, u"it"_qs} + arguments);
        const Outcome en = runCommand(QStringList{u"--lang=en"_qs} + arguments);
        const Outcome byDefault = runCommand(arguments); // the C locale of the tests: Italian
        const QString itText = it.out + it.err;
        const QString enText = en.out + en.err;
        QCOMPARE(en.code, it.code);
        QVERIFY2(itText.contains(italian), qPrintable(itText));
        QVERIFY2(enText.contains(english), qPrintable(enText));
        QCOMPARE(QString(byDefault.out + byDefault.err), itText);
        if (it.code == EstimateCommand::Success && !arguments.contains(u"--help"_qs)) {
            // The JSON, its texts and their "1.234" figures, whatever the language.
            QCOMPARE(en.out, it.out);
            QVERIFY(it.json().value(u"resultText"_qs).toString().contains(u"kWh/anno"_qs));
            QVERIFY(it.json()
                        .value(u"resultText"_qs)
                        .toString()
                        .contains(QRegularExpression(u"\\d\\.\\d{3} kWh"_qs)));
        }
        const Outcome unknown = runCommand(QStringList{u"--lang"_qs, u"fr"_qs} + arguments);
        QCOMPARE(unknown.code, int(EstimateCommand::UsageError));
        QVERIFY(unknown.err.contains(u"fr"_qs));
    }

    // The installed command: standard output carries only the JSON, the diagnostic lines
    // of the loaders go to standard error.
    // The physical member is the engine's estimate for the same inputs, with every number.
    void physicalEstimateOfAPlace_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("turbine");
        QTest::addColumn<qint64>("quantity");
        QTest::addColumn<double>("hubHeightM");
        QTest::addColumn<QString>("site");
        QTest::addColumn<double>("weibullK");
        QTest::addColumn<double>("kWp");
        QTest::addColumn<double>("tiltDeg");
        QTest::addColumn<double>("azimuthDeg");
        QTest::newRow("defaults: preset of 2 kW, optimal tilt, facing south")
            << QStringList{u"--place"_qs, u"Roma (RM)"_qs} << u"Hummer 3.1m 1kW"_qs << qint64(1)
            << 15.0 << u"rural"_qs << 2.0 << 2.0 << -1.0 << 0.0;
        QTest::newRow("every setting given")
            << QStringList{u"--place"_qs,     u"Trapani (TP)"_qs,
                           u"--kw"_qs,        u"3"_qs,
                           u"--quantity"_qs,  u"2"_qs,
                           u"--turbine"_qs,   u"Fortis Passaat 3.12m 1,4kW"_qs,
                           u"--hub"_qs,       u"24.5"_qs,
                           u"--site"_qs,      u"open"_qs,
                           u"--weibull-k"_qs, u"2.6"_qs,
                           u"--pv-kwp"_qs,    u"4.5"_qs,
                           u"--tilt"_qs,      u"20"_qs,
                           u"--azimuth"_qs,   u"-45"_qs}
            << u"Fortis Passaat 3.12m 1,4kW"_qs << qint64(2) << 24.5 << u"open"_qs << 2.6 << 4.5
            << 20.0 << -45.0;
        QTest::newRow("a point, south of the equator: facing north")
            << QStringList{u"--point"_qs, u"-33.87"_qs, u"151.21"_qs, u"--kw"_qs, u"1"_qs}
            << u"Bergey BWC XL.1"_qs << qint64(1) << 15.0 << u"rural"_qs << 2.0 << 1.0 << -1.0
            << 180.0;
    }

    void physicalEstimateOfAPlace()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, turbine);
        QFETCH(qint64, quantity);
        QFETCH(double, hubHeightM);
        QFETCH(QString, site);
        QFETCH(double, weibullK);
        QFETCH(double, kWp);
        QFETCH(double, tiltDeg);
        QFETCH(double, azimuthDeg);
        const Outcome outcome =
            runCommand(QStringList{u"--resources"_qs, shippedResources} + arguments);
        QCOMPARE(outcome.code, int(EstimateCommand::Success));
        const QJsonObject json = outcome.json();
        const QJsonObject physical = json.value(u"physical"_qs).toObject();
        const QJsonObject wind = physical.value(u"wind"_qs).toObject();
        const QJsonObject pv = physical.value(u"pv"_qs).toObject();
        const QJsonObject station = physical.value(u"station"_qs).toObject();

        // The same estimate straight from the engine.
        PhysicalData data{ResourceRoot(shippedResources)};
        PhysicalEstimate::Options options;
        options.turbine = *data.turbine(turbine);
        options.quantity = quantity;
        options.hubHeightM = hubHeightM;
        options.site = *PhysicalWind::siteFromName(site);
        options.weibullK = weibullK;
        options.kWp = kWp;
        if (tiltDeg >= 0.0)
            options.tiltDeg = tiltDeg;
        if (arguments.contains(u"--azimuth"_qs))
            options.azimuthDeg = azimuthDeg;
        const QJsonObject place = json.value(u"place"_qs).toObject();
        Location location;
        location.label = place.value(u"label"_qs).toString();
        location.latitude = place.value(u"latitude"_qs).toDouble();
        location.longitude = place.value(u"longitude"_qs).toDouble();
        // A point stands at the nearest gazetteer place's terrain elevation, a table place at its
        // row's altitude.
        Gazetteer gazetteer{ResourceRoot(shippedResources)};
        const std::optional<double> pointAltitude =
            location.label == u"Località Globale"_qs
                ? gazetteer.index().elevationNear(*location.latitude, *location.longitude)
                : std::nullopt;
        const std::optional<PhysicalEstimate::Estimate> expected =
            data.estimate(location, options, pointAltitude);
        QVERIFY(expected);

        QCOMPARE(station.value(u"id"_qs).toString(), expected->station.id);
        QCOMPARE(station.value(u"name"_qs).toString(), expected->station.name);
        QCOMPARE(station.value(u"distanceKm"_qs).toDouble(), expected->station.distanceKm);
        QCOMPARE(wind.value(u"turbine"_qs).toString(), turbine);
        QCOMPARE(wind.value(u"quantity"_qs).toInteger(), quantity);
        QCOMPARE(wind.value(u"hubHeightM"_qs).toDouble(), hubHeightM);
        QCOMPARE(wind.value(u"site"_qs).toString(), site);
        QCOMPARE(wind.value(u"roughnessM"_qs).toDouble(), expected->wind.roughnessM);
        QCOMPARE(wind.value(u"lossFactor"_qs).toDouble(), 0.85);
        QCOMPARE(wind.value(u"annualKWh"_qs).toDouble(), expected->wind.annualKWh);
        QCOMPARE(wind.value(u"capacityFactor"_qs).toDouble(), expected->wind.capacityFactor);
        QCOMPARE(wind.value(u"weibullK"_qs).toDouble(), weibullK);
        const QJsonArray windRange = wind.value(u"rangeKWh"_qs).toArray();
        QCOMPARE(windRange.size(), 2);
        QCOMPARE(windRange.at(0).toDouble(), expected->wind.rangeKWh[0]);
        QCOMPARE(windRange.at(1).toDouble(), expected->wind.rangeKWh[1]);
        QCOMPARE(wind.value(u"referencePowerKW"_qs).toDouble(), expected->wind.referencePowerKW);
        QCOMPARE(wind.value(u"referenceAnnualKWh"_qs).toDouble(),
                 expected->wind.referenceAnnualKWh);
        QStringList codes;
        for (const PhysicalEstimate::Warning warning : expected->warnings)
            codes << PhysicalEstimate::warningCode(warning);
        QStringList printed;
        for (const QJsonValue code : physical.value(u"warnings"_qs).toArray())
            printed << code.toString();
        QCOMPARE(printed, codes);
        QCOMPARE(pv.value(u"kWp"_qs).toDouble(), kWp);
        QCOMPARE(pv.value(u"tiltDeg"_qs).toDouble(), expected->pv.tiltDeg);
        QCOMPARE(pv.value(u"azimuthDeg"_qs).toDouble(), azimuthDeg);
        QCOMPARE(pv.value(u"annualKWh"_qs).toDouble(), expected->pv.annualKWh);
        QCOMPARE(pv.value(u"specificYield"_qs).toDouble(), expected->pv.specificYield);
        const QJsonArray range = pv.value(u"rangeKWh"_qs).toArray();
        QCOMPARE(range.size(), 2);
        QCOMPARE(range.at(0).toDouble(), expected->pv.rangeKWh[0]);
        QCOMPARE(range.at(1).toDouble(), expected->pv.rangeKWh[1]);
        const QJsonArray windMonths = wind.value(u"monthlyKWh"_qs).toArray();
        const QJsonArray pvMonths = pv.value(u"monthlyKWh"_qs).toArray();
        QCOMPARE(windMonths.size(), 12);
        QCOMPARE(pvMonths.size(), 12);
        for (int month = 0; month < 12; ++month) {
            QCOMPARE(windMonths.at(month).toDouble(), expected->wind.monthlyKWh[month]);
            QCOMPARE(pvMonths.at(month).toDouble(), expected->pv.monthlyKWh[month]);
        }
    }

    void pointEstimateNeedsNoNetwork()
    {
        const Outcome outcome = runCommand(
            {u"--resources"_qs, shippedResources, u"--point"_qs, u"52.52"_qs, u"13.40"_qs});
        QCOMPARE(outcome.code, int(EstimateCommand::Success));
        const QJsonObject place = outcome.json().value(u"place"_qs).toObject();
        QCOMPARE(place.value(u"label"_qs).toString(), u"Località Globale"_qs);
        QCOMPARE(place.value(u"latitude"_qs).toDouble(), 52.52);
        QCOMPARE(place.value(u"longitude"_qs).toDouble(), 13.40);
        QVERIFY(
            outcome.json().value(u"resultText"_qs).toString().startsWith(u"Produzione Lorda"_qs));
        QVERIFY(outcome.err.isEmpty());
    }

    // The climate files beside a table that cannot be read: a run that reads the table or its
    // references logs the failure.
    void pointReadsNoTable_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("readsTheTable");
        QTest::newRow("a point") << QStringList{u"--point"_qs, u"52.52"_qs, u"13.40"_qs} << false;
        QTest::newRow("a place of the table, the fixture's check")
            << QStringList{u"--place"_qs, u"Roma (RM)"_qs} << true;
    }

    void pointReadsNoTable()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, readsTheTable);
        QTemporaryDir directory;
        for (const QString &name : {u"climate_stations.bin"_qs, u"sam_wind_turbines.csv"_qs})
            QVERIFY(QFile::copy(shippedResources + u'/' + name, directory.filePath(name)));
        QVERIFY(QDir(directory.path()).mkdir(u"comuni_italia.csv"_qs));

        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
                logged.append(text);
            });
        const Outcome outcome =
            runCommand(QStringList{u"--resources"_qs, directory.path()} + arguments);
        qInstallMessageHandler(previous);
        const bool tableRead = std::any_of(logged.cbegin(), logged.cend(), [](const QString &line) {
            return line.contains(u"comuni_italia.csv"_qs);
        });
        QCOMPARE(tableRead, readsTheTable);
        if (!readsTheTable)
            QCOMPARE(outcome.code, int(EstimateCommand::Success));
    }

    void listsTheTurbines()
    {
        const Outcome outcome =
            runCommand({u"--resources"_qs, shippedResources, u"--list-turbines"_qs});
        QCOMPARE(outcome.code, int(EstimateCommand::Success));
        const QStringList lines = outcome.out.split(u'\n', Qt::SkipEmptyParts);
        // 58 turbines but the three beyond the Betz limit.
        QCOMPARE(lines.size(), 55);
        // Name, rated kW, rotor, the curve at 11 m/s and a year at a 5 m/s Rayleigh mean.
        const QString fortis = lines.filter(u"Fortis Passaat 3.12m 1,4kW\t"_qs).value(0);
        const QStringList fields = fortis.split(u'\t');
        // 0.87 kW at 11 m/s; 8760 h x the curve under a Rayleigh 5 m/s, summed by hand on
        // 0.1 mm/s steps: 1689.6 kWh.
        QCOMPARE(fields, (QStringList{u"Fortis Passaat 3.12m 1,4kW"_qs, u"1.4"_qs, u"3.12"_qs,
                                      u"0.870"_qs, u"1690"_qs}));
        for (const QString &line : lines)
            QCOMPARE(line.count(u'\t'), 4);
    }

    // No climate data where the estimator is pointed: the physical member is null.
    void physicalIsNullWithoutStations()
    {
        const Outcome outcome = runCommand({u"--place"_qs, u"Roma (RM)"_qs});
        QCOMPARE(outcome.code, int(EstimateCommand::Success));
        QVERIFY(outcome.json().value(u"physical"_qs).isNull());
    }

    // Text from outside reaches the terminal with its control characters escaped: a name in
    // the estimator's own messages and in a loader's console line.
    void controlCharactersAreEscaped()
    {
        const QString evil = u"Evil\x1b]0;owned\x07\u009b2J (EV)"_qs;
        const QString shown = u"Evil\\x1b]0;owned\\x07\\u009b2J (EV)"_qs;
        const Outcome outcome = runCommand({u"--place"_qs, evil});
        QCOMPARE(outcome.code, int(EstimateCommand::InvalidPlace));
        QVERIFY2(outcome.err.contains(shown), qPrintable(outcome.err));

        QTemporaryDir resources;
        QFile table(resources.filePath(u"comuni_italia.csv"_qs));
        QVERIFY(table.open(QIODevice::WriteOnly));
        // A row off the globe, which the loader reports by its name.
        table.write("luogo;provincia;regione;kwh_1kw_annui;kwh_2kw_annui;kwh_3kw_annui;latitude;"
                    "longitude\n"
                    "Evil\x1b[2J\x07;EV;Nowhere;1;2;3;95;0\n");
        table.close();
        QProcess process;
        process.start(QStringLiteral(VENTORIA_ESTIMATE_PATH),
                      {u"--resources"_qs, resources.path(), u"--list"_qs});
        QVERIFY(process.waitForFinished(30000));
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(err.contains("Evil\\x1b[2J\\x07"), err.constData());
        QVERIFY(!err.contains('\x1b') && !err.contains('\x07'));
    }

    // Output that does not arrive is a failure with its own code, in the estimator's own
    // program and in the full one it hands report runs to.
    void lostOutputIsAnError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<LostOutput>("lost");
        const QStringList runs[] = {
            {u"--resources"_qs, fixtureDirectory, u"--list"_qs},
            {u"--resources"_qs, fixtureDirectory, u"--place"_qs, u"Roma (RM)"_qs, u"--csv"_qs,
             u"/dev/null"_qs},
        };
        const std::pair<LostOutput, const char *> kinds[] = {
            {LostOutput::FullDisk, "onto a full disk"},
            {LostOutput::Closed, "closed"},
            {LostOutput::ReaderGone, "into a pipe nobody reads"},
        };
        for (const auto &[kind, name] : kinds) {
            QTest::addRow("list %s", name) << runs[0] << kind;
            QTest::addRow("report run %s", name) << runs[1] << kind;
        }
    }
    void lostOutputIsAnError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(LostOutput, lost);
        int pipeEnds[2] = {-1, -1};
        QVERIFY(::pipe(pipeEnds) == 0);
        // Nobody will read: the writer sees EPIPE (SIGPIPE ignored, as a shell's trap does).
        ::close(pipeEnds[0]);
        const int writeEnd = pipeEnds[1];
        QProcess process;
        process.setChildProcessModifier([lost, writeEnd] {
            switch (lost) {
            case LostOutput::FullDisk:
                ::dup2(::open("/dev/full", O_WRONLY), STDOUT_FILENO);
                break;
            case LostOutput::Closed:
                ::close(STDOUT_FILENO);
                break;
            case LostOutput::ReaderGone:
                std::signal(SIGPIPE, SIG_IGN);
                ::dup2(writeEnd, STDOUT_FILENO);
                break;
            }
        });
        process.start(QStringLiteral(VENTORIA_ESTIMATE_PATH), arguments);
        QVERIFY(process.waitForFinished(30000));
        ::close(writeEnd);
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), int(EstimateCommand::OutputLost));
        QVERIFY(process.readAllStandardError().contains("standard output"));
    }

    void installedCommandKeepsStandardOutputForTheJson()
    {
        QTemporaryDir emptyResources;
        QProcess process;
        process.start(QStringLiteral(VENTORIA_ESTIMATE_PATH),
                      {u"--resources"_qs, emptyResources.path(), u"--list"_qs});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        QVERIFY(process.readAllStandardError().contains("comuni_italia.csv not found in bundle!"));

        process.start(QStringLiteral(VENTORIA_ESTIMATE_PATH),
                      {u"--resources"_qs, fixtureDirectory, u"--place"_qs, u"Roma (RM)"_qs});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(process.readAllStandardOutput(), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(document.object()
                    .value(u"resultText"_qs)
                    .toString()
                    .startsWith(u"Produzione Lorda: "_qs));
    }

    // What scripts read from the command, byte for byte, for places of the shipped table.
    void shippedPlacesGiveTheRecordedOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("Milano") << QStringList{u"--place"_qs, u"Milano (MI)"_qs}
                                << u"milano.json"_qs;
        QTest::newRow("Roma, 3 x 1 kW") << QStringList{u"--place"_qs, u"Roma (RM)"_qs,  u"--kw"_qs,
                                                       u"1"_qs,       u"--quantity"_qs, u"3"_qs}
                                        << u"roma_1kw_x3.json"_qs;
        QTest::newRow("Borgo Maggiore, 3 kW")
            << QStringList{u"--place"_qs,   u"Borgo Maggiore (RSM)"_qs,
                           u"--country"_qs, u"San Marino"_qs,
                           u"--kw"_qs,      u"3"_qs}
            << u"borgo_maggiore_3kw.json"_qs;
        QTest::newRow("Vatican") << QStringList{u"--place"_qs, u"Città del Vaticano (SCV)"_qs,
                                                u"--country"_qs, u"Città del Vaticano"_qs}
                                 << u"vaticano.json"_qs;
        QTest::newRow("San Marino list")
            << QStringList{u"--list"_qs, u"--country"_qs, u"San Marino"_qs}
            << u"list_san_marino.txt"_qs;
    }

    void shippedPlacesGiveTheRecordedOutput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, recorded);
        QFile expected(fixtureDirectory + u"/golden/"_qs + recorded);
        QVERIFY(expected.open(QIODevice::ReadOnly));
        QProcess process;
        process.start(
            QStringLiteral(VENTORIA_ESTIMATE_PATH),
            QStringList{u"--resources"_qs, QStringLiteral(VENTORIA_SOURCE_DIR "/resources")} +
                arguments);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(process.readAllStandardOutput(), expected.readAll());
    }

    void onlineSearchPicksTheChosenHit()
    {
        LocalHttpsServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));

        const QByteArray searchAnswer = fixture("query3_bern_response.json");
        server.setReply("/en/server/search/query3", LocalHttpsServer::Reply::json(searchAnswer));
        serveClimate(server);

        const Outcome outcome = runCommand(
            {u"--search"_qs, u"Bern"_qs, u"--pick"_qs, u"2"_qs, u"--kw"_qs, u"1"_qs}, &server);
        QCOMPARE(outcome.code, int(EstimateCommand::Success));
        const QJsonObject json = outcome.json();
        QVERIFY2(json.value(u"detailsText"_qs).toString().endsWith(u"(Meteoblue Online)"_qs),
                 qPrintable(outcome.out));
        const QJsonObject place = json.value(u"place"_qs).toObject();
        const auto hits = MeteoblueParsing::parseSearchResults(searchAnswer);
        QVERIFY(hits.size() >= 2);
        QCOMPARE(place.value(u"label"_qs).toString(), hits.at(1).label);
        // A hit's country and country code keep their places in the record.
        QCOMPARE(place.value(u"province"_qs).toString(), hits.at(1).country);
        QCOMPARE(place.value(u"region"_qs).toString(), hits.at(1).iso2);
        QCOMPARE(place.value(u"source"_qs).toString(), u"Meteoblue Online"_qs);
        // Every month of the served chart holds the same value in every class.
        QCOMPARE(json.value(u"distribution"_qs).toObject().value(u"Gen"_qs).toArray().size(), 7);

        const Outcome beyond = runCommand(
            {u"--search"_qs, u"Bern"_qs, u"--pick"_qs, QString::number(hits.size() + 1)}, &server);
        QCOMPARE(beyond.code, int(EstimateCommand::UsageError));
    }

    void onlineSearchWithoutHits()
    {
        LocalHttpsServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        server.setReply("/en/server/search/query3",
                        LocalHttpsServer::Reply::json("{\"results\":[]}"));
        const Outcome outcome = runCommand({u"--search"_qs, u"Nessunposto"_qs}, &server);
        QCOMPARE(outcome.code, int(EstimateCommand::NoSearchHits));
        QVERIFY(outcome.out.isEmpty());
    }

    // Without a network a tap takes the gazetteer's name, else the point's; far out at sea,
    // with no station near, there is no estimate.
    void globeTapWithoutNetwork_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("label");
        QTest::newRow("near a place")
            << 52.52 << 13.40 << int(EstimateCommand::Success) << u"Berlin (offline)"_qs;
        QTest::newRow("beyond 25 km of any") << -24.5 << 131.5 << int(EstimateCommand::Success)
                                             << u"Località Globale (-24.5000, 131.5000)"_qs;
        QTest::newRow("at sea") << 39.5 << 12.5 << int(EstimateCommand::NoStation) << QString();
        QTest::newRow("the open ocean")
            << 0.0 << -30.0 << int(EstimateCommand::NoStation) << QString();
    }
    void globeTapWithoutNetwork()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(int, code);
        QFETCH(QString, label);
        const Outcome outcome = runCommand({u"--resources"_qs, shippedResources, u"--at"_qs,
                                            QString::number(lat), QString::number(lon)});
        QCOMPARE(outcome.code, code);
        QCOMPARE(outcome.json().value(u"place"_qs).toObject().value(u"label"_qs).toString(), label);
    }

    void globeTapFlowReportsTheSearchedName()
    {
        LocalHttpsServer server;
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        server.setReply("/reverse", LocalHttpsServer::Reply::json(fixture("reverse_bologna.json")));
        server.setReply("/en/server/search/query3",
                        LocalHttpsServer::Reply::json(fixture("search_bologna.json")));
        server.setReply("/en/weather/forecast/modelclimate/bologna_italy_3181928",
                        LocalHttpsServer::Reply::html("<html>nessun grafico</html>"));

        const Outcome outcome = runCommand({u"--at"_qs, u"44.5"_qs, u"11.3"_qs}, &server);
        QCOMPARE(outcome.code, int(EstimateCommand::Success));
        const QJsonObject json = outcome.json();
        QCOMPARE(json.value(u"searchText"_qs).toString(), u"Bologna"_qs);
        // The page has no charts: the offline synthesis stands in for the download.
        QVERIFY(json.value(u"detailsText"_qs).toString().startsWith(u"IT - "_qs));
        QVERIFY(json.value(u"detailsText"_qs).toString().endsWith(u"(Stime Centraline)"_qs));
    }

private:
    struct BatchCase
    {
        const char *name;
        QString line;
        QStringList single;
        int code = EstimateCommand::Success;
    };
    static const QList<BatchCase> &batchCases()
    {
        static const QList<BatchCase> cases{
            {"a place, 3 x 1 kW",
             u"Roma (RM),,,1,3,,,,,,"_qs,
             {u"--place"_qs, u"Roma (RM)"_qs, u"--kw"_qs, u"1"_qs, u"--quantity"_qs, u"3"_qs}},
            {"a place by its name", u"Milano,,,,,,,,,,"_qs, {u"--place"_qs, u"Milano"_qs}},
            {"a point, hub and site",
             u",52.52,13.405,,,20,open,,,,"_qs,
             {u"--point"_qs, u"52.52"_qs, u"13.405"_qs, u"--hub"_qs, u"20"_qs, u"--site"_qs,
              u"open"_qs}},
            {"a quoted place and the PV",
             u"\"Trapani (TP)\",,,,,,,,4.5,20,-45"_qs,
             {u"--place"_qs, u"Trapani (TP)"_qs, u"--pv-kwp"_qs, u"4.5"_qs, u"--tilt"_qs, u"20"_qs,
              u"--azimuth"_qs, u"-45"_qs}},
            {"a point south, a named turbine",
             u",-33.87,151.21,1,,,,Bergey BWC XL.1,,,"_qs,
             {u"--point"_qs, u"-33.87"_qs, u"151.21"_qs, u"--kw"_qs, u"1"_qs, u"--turbine"_qs,
              u"Bergey BWC XL.1"_qs}},
            {"a name several places share",
             u"Calliano,,,,,,,,,,"_qs,
             {u"--place"_qs, u"Calliano"_qs},
             EstimateCommand::InvalidPlace},
            {"an unknown place",
             u"Atlantide (AT),,,,,,,,,,"_qs,
             {u"--place"_qs, u"Atlantide (AT)"_qs},
             EstimateCommand::InvalidPlace},
            {"no station near the point",
             u",0,-30,,,,,,,,"_qs,
             {u"--point"_qs, u"0"_qs, u"-30"_qs},
             EstimateCommand::NoStation},
            {"no turbine",
             u"Roma (RM),,,,0,,,,,,"_qs,
             {u"--place"_qs, u"Roma (RM)"_qs, u"--quantity"_qs, u"0"_qs},
             EstimateCommand::InvalidQuantity},
            {"a hub too high",
             u"Roma (RM),,,,,70,,,,,"_qs,
             {u"--place"_qs, u"Roma (RM)"_qs, u"--hub"_qs, u"70"_qs},
             EstimateCommand::UsageError},
            {"an unknown turbine",
             u"Roma (RM),,,,,,,Mulino,,,"_qs,
             {u"--place"_qs, u"Roma (RM)"_qs, u"--turbine"_qs, u"Mulino"_qs},
             EstimateCommand::UsageError},
            {"a latitude beyond the pole",
             u",91,0,,,,,,,,"_qs,
             {u"--point"_qs, u"91"_qs, u"0"_qs},
             EstimateCommand::UsageError},
            {"a place and a position",
             u"Roma (RM),41.9,12.5,,,,,,,,"_qs,
             {},
             EstimateCommand::UsageError},
            {"neither", u",,,2,,,,,,,"_qs, {}, EstimateCommand::UsageError},
            {"more cells than columns",
             u"Roma (RM),,,,,,,,,,,3"_qs,
             {},
             EstimateCommand::UsageError},
            {"the first place again, after the others",
             u"Roma (RM),,,1,3,,,,,,"_qs,
             {u"--place"_qs, u"Roma (RM)"_qs, u"--kw"_qs, u"1"_qs, u"--quantity"_qs, u"3"_qs}},
        };
        return cases;
    }

    QStringList m_batchLines;

    // The climate page of every slug (any address without an answer of its own) holds the
    // three charts; their data follow.
    static void serveClimate(LocalHttpsServer &server)
    {
        const QByteArray host = server.hostAndPort();
        const QByteArray page = "<html><body>"
                                "<div id=\"blooimage\" class=\"chart\" data-url=\"//" +
                                host +
                                "/charts/wind_speeds?a=1&amp;b=2\"></div>"
                                "<div id='blooimage' data-url='//" +
                                host +
                                "/charts/wind_rose'></div>"
                                "<div id=\"blooimage\" data-url=\"//" +
                                host + "/charts/cloud_coverage\"></div></body></html>";
        server.setDefaultReply(LocalHttpsServer::Reply::html(page));
        const QStringList classes{u"<2 km/h"_qs,    u"2-5 km/h"_qs,   u"5-10 km/h"_qs,
                                  u"10-20 km/h"_qs, u"20-30 km/h"_qs, u"30-40 km/h"_qs,
                                  u">40 km/h"_qs};
        server.setReply("/charts/wind_speeds",
                        LocalHttpsServer::Reply::json(chartJson(classes, 12, 4.0)));
        server.setReply("/charts/wind_rose",
                        LocalHttpsServer::Reply::json(chartJson(classes, 16, 10.0)));
        server.setReply(
            "/charts/cloud_coverage",
            LocalHttpsServer::Reply::json(chartJson({u"Sunny days"_qs, u"Partly cloudy days"_qs,
                                                     u"Overcast days"_qs, u"Precipitation days"_qs},
                                                    12, 10.0)));
    }
};

QTEST_MAIN(TestEstimateCommand)
#include "tst_estimate_command.moc"
