#include "controller/EstimateController.h"
#include "controller/PhysicalResultText.h"
#include "controller/QuantityParsing.h"
#include "controller/TextOrder.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceRoot.h"
#include "engine/RuleEstimate.h"
#include "support/LogCapture.h"
#include "support/ScratchResources.h"

#include <QDir>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

const CountryId online = CountryId::Online;
const QString placeholder =
    u"Utilizza la barra di ricerca o il Globo per trovare città online..."_qs;
const QString chooseMessage = u"Seleziona una località valida."_qs;
const QString quantityMessage = u"Inserisci una quantità valida."_qs;
const QString cefaluDecomposed = u"Cefalu\u0300 (PA)"_qs;

QString fixtureDir()
{
    return QStringLiteral(VENTORIA_TEST_DATA_DIR);
}

QString shippedDir()
{
    return QStringLiteral(VENTORIA_SOURCE_DIR "/resources");
}

// The Italian labels of the fixture table in their display order; "Negativa (NG)", whose
// yields are negative, is left out when the table is read.
QStringList fixtureItaly()
{
    return {u"Acqui Terme (AL)"_qs,
            u"Ancona (AN) - Colle Alto"_qs,
            u"Catania (CT)"_qs,
            cefaluDecomposed,
            u"Roma (RM)"_qs,
            u"Senza Coordinate (PZ)"_qs,
            u"Senza Resa (NR)"_qs,
            u"Tivoli (RM)"_qs,
            u"Zafferana Etnea (ct)"_qs,
            u"aosta (AO)"_qs,
            u"Éntracque (CN)"_qs};
}

// Copies the fixture files into `resources`, for a test that changes them.
bool copyFixtures(const ScratchResources &resources)
{
    const QDir fixtures(fixtureDir());
    for (const QString &name : fixtures.entryList(QDir::Files)) {
        if (!resources.copy(fixtures.filePath(name), name))
            return false;
    }
    return true;
}

CountryId countryNamed(const QString &name)
{
    return CountryCatalogue::idNamed(name).value();
}

} // namespace

class TestEstimateController : public QObject
{
    Q_OBJECT

private:
    // A controller started on the fixture table, as when the window is first shown.
    OfflineDataStore m_offlineData{ResourceRoot(fixtureDir())};

    // Offline only: no online service is given. The fixture files unless `store` is given.
    std::unique_ptr<EstimateController> fresh(OfflineDataStore *store = nullptr)
    {
        return std::make_unique<EstimateController>(
            ControllerServices{store ? store : &m_offlineData});
    }

    std::unique_ptr<EstimateController> started(const QString &country = QString(),
                                                OfflineDataStore *store = nullptr)
    {
        auto view = fresh(store);
        view->loadPlaceTable();
        if (!country.isEmpty())
            view->setSelectedCountry(countryNamed(country));
        return view;
    }

private Q_SLOTS:

    void initialState()
    {
        EstimateController view(ControllerServices{&m_offlineData});
        QCOMPARE(view.selectedCountry(), online);
        QStringList countries;
        for (const Country &country : CountryCatalogue::all())
            countries << country.displayName();
        QCOMPARE(countries, (QStringList{u"Altre località online"_qs, u"Italia"_qs,
                                         u"San Marino"_qs, u"Città del Vaticano"_qs}));
        QCOMPARE(view.isOnlineMode(), false);
        QCOMPARE(view.selectedTurbineKW(), 2);
        QCOMPARE(view.quantityString(), u"1"_qs);
        QVERIFY(view.searchText().isEmpty());
        QVERIFY(view.selectedLocationLabel().isEmpty());
        QVERIFY(view.allLocations().isEmpty());
        QVERIFY(view.filteredLocationNames().isEmpty());
        QVERIFY(view.resultText().isEmpty());
        QVERIFY(view.detailsText().isEmpty());
        QVERIFY(view.pvResultText().isEmpty());
        QVERIFY(view.pvDetailsText().isEmpty());
        QVERIFY(!view.targetLat() && !view.targetLon() && !view.targetName());
        QVERIFY(!view.regionMapData() && !view.provinceMapData());
        QVERIFY(!view.isFetchingOnline());
        QCOMPARE(view.currentDistribution(), RuleEstimate::calculateMonthlyWindDistribution(
                                                 3200.0, std::nullopt, std::nullopt, QString()));
        QCOMPARE(view.currentRoseData(),
                 RuleEstimate::calculateWindRoseData(u"Default"_qs, 3200.0, std::nullopt,
                                                     std::nullopt, QString()));
        QCOMPARE(view.currentSolarData(),
                 RuleEstimate::calculateOfflineSolarData(42.0, std::nullopt, u"Italia"_qs));
    }

    void startUp()
    {
        const auto view = started();
        QCOMPARE(view->allLocations().size(), 14);
        QVERIFY(view->filteredLocationNames().isEmpty());
        QVERIFY(view->selectedLocationLabel().isEmpty());
        QCOMPARE(view->resultText(), chooseMessage);
        QVERIFY(view->detailsText().isEmpty());
        QVERIFY(view->pvResultText().isEmpty());
        QVERIFY(view->pvDetailsText().isEmpty());
        QVERIFY(!view->regionMapData() && !view->provinceMapData());
        QVERIFY(!view->provinceWindMap().isEmpty());
        // No place is shown yet: no chart data either.
        QVERIFY(view->currentDistribution().isEmpty());
        QVERIFY(view->currentRoseData().isEmpty());
        QCOMPARE(view->currentSolarData(), SolarData());
    }

    // A start that leaves the table for later shows the same texts, and whatever needs the
    // table first reads it.
    void tableLeftForLater_data()
    {
        QTest::addColumn<bool>("chooseCountry");
        QTest::newRow("read when asked") << false;
        QTest::newRow("read by a change of country") << true;
    }

    void tableLeftForLater()
    {
        QFETCH(bool, chooseCountry);
        const auto now = started();
        // The later one reads a copy of the fixtures, which goes once it has been read.
        ScratchResources resources;
        QVERIFY(copyFixtures(resources));
        OfflineDataStore copy(resources.root());
        const auto later = fresh(&copy);
        later->loadPlaceTable(EstimateController::TableLoad::Later);
        QVERIFY(later->allLocations().isEmpty());
        QCOMPARE(later->resultText(), now->resultText());
        QCOMPARE(later->filteredLocationNames(), now->filteredLocationNames());
        QCOMPARE(later->currentDistribution(), now->currentDistribution());

        if (chooseCountry) {
            later->setSelectedCountry(countryNamed(u"Italia"_qs));
            now->setSelectedCountry(countryNamed(u"Italia"_qs));
            QCOMPARE(later->filteredLocationNames(), fixtureItaly());
            QCOMPARE(later->resultText(), now->resultText());
        } else {
            later->loadDeferredTable();
        }
        QCOMPARE(later->allLocations(), now->allLocations());
        QCOMPARE(later->provinceWindMap(), now->provinceWindMap());
        // Once read, it is not read again.
        const LocationMap table = later->allLocations();
        resources.remove(u"comuni_italia.csv"_qs);
        later->loadDeferredTable();
        QCOMPARE(later->allLocations(), table);
    }

    // The outlines are read when a view asks for them, once per file.
    void outlinesReadWhenAsked()
    {
        ScratchResources resources;
        QVERIFY(copyFixtures(resources));
        OfflineDataStore copy(resources.root());
        const auto view = started(u"Italia"_qs, &copy);
        // Gone before the first read: nothing had read the files yet.
        resources.remove(u"regioni.json"_qs);
        QVERIFY(!view->regionMapData());
        QVERIFY(resources.copy(fixtureDir() + u"/regioni.json"_qs, u"regioni.json"_qs));
        QVERIFY(!view->regionMapData());
        QCOMPARE(view->provinceMapData()->features.value(0).properties.value(u"sigla"_qs).value,
                 u"RM"_qs);
    }

    void missingTable()
    {
        OfflineDataStore nowhere(ResourceRoot(fixtureDir() + u"/nowhere"_qs));
        LogCapture out;
        EstimateController view(ControllerServices{&nowhere});
        view.loadPlaceTable();
        view.setSelectedCountry(countryNamed(u"Italia"_qs));
        QCOMPARE(out.finishLines(), QStringList{u"comuni_italia.csv not found in bundle!"_qs});
        QVERIFY(view.allLocations().isEmpty());
        QVERIFY(view.filteredLocationNames().isEmpty());
        QCOMPARE(view.resultText(), chooseMessage);
    }

    // A table the loader refuses is not read a second time for the physical estimate's
    // reference stations: one line, and the references are known to be none.
    void refusedTableIsReadOnce()
    {
        QTemporaryDir resources;
        QFile table(resources.filePath(u"comuni_italia.csv"_qs));
        QVERIFY(table.open(QIODevice::WriteOnly) && table.resize(qint64{200} * 1024 * 1024));
        table.close();
        const ResourceRoot root(resources.path());
        OfflineDataStore refused(root);
        PhysicalData data(root);
        LogCapture out;
        EstimateController view(ControllerServices{&refused, nullptr, nullptr, &data});
        view.loadPlaceTable();
        QVERIFY(data.placeReferencesLoaded());
        QVERIFY(data.placeReferences().isEmpty());
        const QStringList lines = out.finishLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY2(
            lines[0].startsWith(u"Error loading comuni_italia.csv: the file is larger than"_qs),
            qPrintable(lines[0]));
    }

    void provinceWindMap()
    {
        const auto view = started();
        const ProvinceWindMap expected{{u"AL"_qs, 2500.0}, {u"AN"_qs, 3150.0}, {u"AO"_qs, 2800.0},
                                       {u"CN"_qs, 2700.0}, {u"CT"_qs, 3300.0}, {u"PA"_qs, 3250.0},
                                       {u"PZ"_qs, 3000.0}, {u"RM"_qs, 3100.0}, {u"RSM"_qs, 3060.0},
                                       {u"SCV"_qs, 3047.0}};
        QCOMPARE(view->provinceWindMap(), expected);

        // The map covers every country whichever is chosen.
        view->setSelectedCountry(countryNamed(u"San Marino"_qs));
        QCOMPARE(view->provinceWindMap(), expected);
    }

    void chooseCountry_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("hasMaps");
        QTest::newRow("Italia") << u"Italia"_qs << fixtureItaly() << true;
        QTest::newRow("San Marino")
            << u"San Marino"_qs << QStringList{u"Borgo Maggiore (RSM)"_qs, u"Serravalle (RSM)"_qs}
            << true;
        // No Vatican outlines in the fixture: absent results replace the previous maps.
        QTest::newRow("Città del Vaticano")
            << u"Città del Vaticano"_qs << QStringList{u"Città del Vaticano (SCV)"_qs} << false;
    }

    void chooseCountry()
    {
        QFETCH(QString, country);
        QFETCH(QStringList, names);
        QFETCH(bool, hasMaps);

        const auto view = started(u"Italia"_qs);
        view->setSelectedCountry(countryNamed(country));
        QCOMPARE(view->countryLocationNames(), names);
        QCOMPARE(view->filteredLocationNames(), names);
        QCOMPARE(view->selectedLocationLabel(), names.first());
        QCOMPARE(bool(view->regionMapData()), hasMaps);
        QCOMPARE(bool(view->provinceMapData()), hasMaps);
        QVERIFY(view->resultText().startsWith(u"Produzione Lorda: "_qs));
        const Location place = view->allLocations().value(names.first());
        QCOMPARE(view->targetName(), OptionalText(place.city));
        QVERIFY(view->detailsText().startsWith(place.region + u" - produzione singola turbina"_qs));

        // Back to the online entry: the placeholder, the old outlines kept in memory.
        const OptionalGeoMap regions = view->regionMapData();
        view->setSelectedCountry(online);
        QCOMPARE(view->filteredLocationNames(), QStringList{placeholder});
        QCOMPARE(view->selectedLocationLabel(), placeholder);
        QCOMPARE(view->resultText(), chooseMessage);
        QCOMPARE(view->regionMapData(), regions);
        QVERIFY(view->countryLocationNames().isEmpty());
    }

    void outlinesOfItaly()
    {
        const auto view = started(u"Italia"_qs);
        QCOMPARE(view->regionMapData()->features.size(), 2);
        QCOMPARE(view->provinceMapData()->features.value(0).properties.value(u"sigla"_qs).value,
                 u"RM"_qs);
        QVERIFY(!view->selectedRegion() && !view->selectedProvince());
    }

    void labelOrder_data()
    {
        QTest::addColumn<QString>("smaller");
        QTest::addColumn<QString>("larger");
        QTest::newRow("capital before small") << u"Zeta"_qs << u"alfa"_qs;
        QTest::newRow("accent after alphabet") << u"zeta"_qs << u"Èze"_qs;
        QTest::newRow("decomposed like composed") << u"Cefalu\u0300 (PA)"_qs << u"Cefalù (TO)"_qs;
        QTest::newRow("prefix first") << u"Roma"_qs << u"Roma (RM)"_qs;
        QTest::newRow("code points, not UTF-16 units") << u"\uFF21"_qs << u"\U0001F600"_qs;
    }

    void labelOrder()
    {
        QFETCH(QString, smaller);
        QFETCH(QString, larger);
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
        QVERIFY(TextOrder::labelLess(smaller, larger));
        QVERIFY(!TextOrder::labelLess(larger, smaller));
        QLocale::setDefault(saved);
    }

    void filtering_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("blanks and capitals")
            << u" \t ROMA (rm)\n"_qs << QStringList{u"Roma (RM)"_qs};
        QTest::newRow("contiguous substring")
            << u"(rm)"_qs << QStringList{u"Roma (RM)"_qs, u"Tivoli (RM)"_qs};
        QTest::newRow("lower-cased province")
            << u"(CT)"_qs << QStringList{u"Catania (CT)"_qs, u"Zafferana Etnea (ct)"_qs};
        QTest::newRow("canonical equivalence") << u"CEFALÙ"_qs << QStringList{cefaluDecomposed};
        QTest::newRow("no accent folding") << u"cefalu"_qs << QStringList{};
        QTest::newRow("accented capital") << u"ÉNTR"_qs << QStringList{u"Éntracque (CN)"_qs};
        QTest::newRow("no match") << u"Milano"_qs << QStringList{};
        QTest::newRow("empty") << QString() << fixtureItaly();
        QTest::newRow("only blanks") << u"   "_qs << fixtureItaly();
    }

    void filtering()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);

        const auto view = started(u"Italia"_qs);
        view->setSelectedLocationLabel(u"Tivoli (RM)"_qs);
        const QString tivoliResult = view->detailsText();
        view->setSearchText(u"x"_qs); // a text that matches nothing, so the next one is a change
        view->setSearchText(query);

        QCOMPARE(view->filteredLocationNames(), names);
        if (names.isEmpty()) {
            // Nothing matches: Tivoli is no longer shown, so neither estimated nor exported.
            QVERIFY(view->selectedLocationLabel().isEmpty());
            QVERIFY(!view->selectedPlace());
            QCOMPARE(view->resultText(), chooseMessage);
            QCOMPARE(view->estimateStatus(), EstimateController::EstimateStatus::InvalidPlace);
            QVERIFY(view->detailsText().isEmpty());
            QVERIFY(view->pvResultText().isEmpty());
            QVERIFY(view->currentDistribution().isEmpty());
            QVERIFY(view->physicalResultText().isEmpty());
        } else {
            QVERIFY(view->detailsText() != tivoliResult || names.first() == u"Tivoli (RM)"_qs);
            QCOMPARE(view->selectedLocationLabel(), names.first());
            const Location place = view->allLocations().value(names.first());
            QCOMPARE(view->targetName(), OptionalText(place.city));
        }
    }

    void onlineEntryIgnoresTyping()
    {
        const auto view = started();
        view->setSearchText(u"Roma"_qs);
        QVERIFY(view->filteredLocationNames().isEmpty());
        QVERIFY(view->selectedLocationLabel().isEmpty());
        QCOMPARE(view->resultText(), chooseMessage);

        // Nothing is searched for an empty field.
        view->setSearchText(QString());
        view->performOnlineSearch();
        QVERIFY(!view->isFetchingOnline());
        QCOMPARE(view->runningTaskCount(), 0);
    }

    void caseMapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lower");
        QTest::newRow("dotted capital I") << u"İ"_qs << u"i\u0307"_qs;
        QTest::newRow("final sigma") << u"ΟΔΟΣ ΣΑΣ"_qs << u"οδος σας"_qs;
        QTest::newRow("sigma inside a word") << u"ΣΑΣΑ"_qs << u"σασα"_qs;
        QTest::newRow("lone sigma") << u"Σ"_qs << u"σ"_qs;
        QTest::newRow("no Turkish dotless i") << u"I"_qs << u"i"_qs;
    }

    void caseMapping()
    {
        QFETCH(QString, text);
        QFETCH(QString, lower);
        QCOMPARE(TextOrder::lowerCase(text), lower);
    }

    void quantityParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("quantity");
        QTest::newRow("plain") << u"3"_qs << qint64(3);
        QTest::newRow("plus sign") << u"+2"_qs << qint64(2);
        QTest::newRow("leading zeros") << u"007"_qs << qint64(7);
        QTest::newRow("zero") << u"0"_qs << qint64(0);
        QTest::newRow("minus zero") << u"-0"_qs << qint64(0);
        QTest::newRow("negative") << u"-4"_qs << qint64(-4);
        QTest::newRow("empty") << QString() << qint64(1);
        QTest::newRow("sign only") << u"-"_qs << qint64(1);
        QTest::newRow("letters") << u"due"_qs << qint64(1);
        QTest::newRow("fraction") << u"1.5"_qs << qint64(1);
        QTest::newRow("blank before") << u" 2"_qs << qint64(1);
        QTest::newRow("blank after") << u"2 "_qs << qint64(1);
        QTest::newRow("grouping") << u"1.000"_qs << qint64(1);
        QTest::newRow("non-ASCII digits") << u"\u0663"_qs << qint64(1);
        QTest::newRow("largest") << u"9223372036854775807"_qs << std::numeric_limits<qint64>::max();
        QTest::newRow("overflow") << u"9223372036854775808"_qs << qint64(1);
        QTest::newRow("smallest") << u"-9223372036854775808"_qs
                                  << std::numeric_limits<qint64>::min();
        QTest::newRow("underflow") << u"-9223372036854775809"_qs << qint64(1);
    }

    void quantityParsing()
    {
        QFETCH(QString, text);
        QFETCH(qint64, quantity);
        QCOMPARE(parseQuantity(text), quantity);
    }

    void validationMessages_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        // Whether the place stays shown (and with it its texts and charts).
        QTest::addColumn<bool>("placeShown");
        QTest::newRow("zero") << u"0"_qs << u"Roma (RM)"_qs << quantityMessage << true;
        QTest::newRow("negative") << u"-2"_qs << u"Roma (RM)"_qs << quantityMessage << true;
        QTest::newRow("quantity before place")
            << u"0"_qs << u"Nessuna"_qs << quantityMessage << true;
        QTest::newRow("unknown label") << u"1"_qs << u"Nessuna"_qs << chooseMessage << false;
        QTest::newRow("empty label") << u"1"_qs << QString() << chooseMessage << false;
    }

    void validationMessages()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, label);
        QFETCH(QString, message);
        QFETCH(bool, placeShown);

        const auto view = started(u"Italia"_qs);
        view->setSelectedLocationLabel(u"Tivoli (RM)"_qs);
        const QString details = placeShown ? view->detailsText() : QString();
        const QString pvResult = placeShown ? view->pvResultText() : QString();
        const QString pvDetails = placeShown ? view->pvDetailsText() : QString();
        const WindDistribution distribution =
            placeShown ? view->currentDistribution() : WindDistribution();
        const OptionalDegrees lat = view->targetLat();

        view->setQuantityString(quantity);
        view->setSelectedLocationLabel(label);
        view->calculate();
        QCOMPARE(view->resultText(), message);
        QCOMPARE(view->detailsText(), details);
        QCOMPARE(view->pvResultText(), pvResult);
        QCOMPARE(view->pvDetailsText(), pvDetails);
        QCOMPARE(view->currentDistribution(), distribution);
        QCOMPARE(view->targetLat(), lat);

        // The wind line (when a place is shown), an empty line and the message go to the
        // clipboard; the physical card's repetition of the message does not.
        QCOMPARE(view->copyText(), placeShown ? details + u"\n\n"_qs + message : message);
    }

    void quantityMultiplies_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("factor");
        // Whether the field says that 1 is used in place of its text.
        QTest::addColumn<bool>("notice");
        QTest::newRow("empty counts as one") << QString() << 1 << true;
        QTest::newRow("letters count as one") << u"abc"_qs << 1 << true;
        QTest::newRow("decimal counts as one") << u"2,5"_qs << 1 << true;
        QTest::newRow("blank counts as one") << u" 3"_qs << 1 << true;
        QTest::newRow("plus sign") << u"+3"_qs << 3 << false;
        QTest::newRow("three") << u"3"_qs << 3 << false;
    }

    void quantityMultiplies()
    {
        QFETCH(QString, quantity);
        QFETCH(int, factor);
        QFETCH(bool, notice);
        const auto view = started(u"Italia"_qs);
        view->setSelectedLocationLabel(u"Roma (RM)"_qs);
        view->setQuantityString(quantity);
        QCOMPARE(view->quantityNotice(), notice ? u"Quantità non valida: uso 1"_qs : QString());
        const double single =
            RuleEstimate::calculateProductionFromDistribution(view->currentDistribution(), 2);
        const double total = single * factor;
        QCOMPARE(view->resultText(), u"Produzione Lorda: "_qs + RuleEstimate::formatKWh(total) +
                                         u" kWh/anno\nCoeff. di Correzione: 70%\nProduzione "
                                         u"Attesa: "_qs +
                                         RuleEstimate::formatKWh(0.7 * total) + u" kWh/anno"_qs);
    }

    void knownPlaceTexts()
    {
        const auto view = started(u"Italia"_qs);
        view->setSelectedLocationLabel(u"Roma (RM)"_qs);
        QCOMPARE(view->resultText(), u"Produzione Lorda: 3.054 kWh/anno\nCoeff. di "
                                     u"Correzione: 70%\nProduzione Attesa: 2.138 kWh/anno"_qs);
        QCOMPARE(view->detailsText(),
                 u"Lazio - produzione singola turbina 2 kW: 3.054 kWh/anno (Stime Centraline)"_qs);
        QCOMPARE(view->pvResultText(), u"Produzione Solare Lorda: 2.579 kWh/anno\nCoefficiente "
                                       u"di Correzione: 70%\nProduzione Solare Attesa: 1.805 "
                                       u"kWh/anno"_qs);
        QCOMPARE(view->pvDetailsText(), u"Stima produzione solare per impianto 2 kWp:\n• 1 kWp: "
                                        u"1.289 kWh/anno\n• 2 kWp: 2.579 kWh/anno\n• 3 kWp: "
                                        u"3.868 kWh/anno"_qs);

        QCOMPARE(view->copyText(), view->detailsText() + u"\n\n"_qs + view->resultText());

        // Three turbines of 3 kW and the 3 kWp installation times two.
        view->setSelectedTurbineKW(3);
        view->setQuantityString(u"2"_qs);
        QCOMPARE(view->detailsText(),
                 u"Lazio - produzione singola turbina 3 kW: 4.464 kWh/anno (Stime Centraline)"_qs);
        QCOMPARE(view->resultText(), u"Produzione Lorda: 8.928 kWh/anno\nCoeff. di "
                                     u"Correzione: 70%\nProduzione Attesa: 6.250 "
                                     u"kWh/anno"_qs);
        QCOMPARE(view->pvResultText(), u"Produzione Solare Lorda: 7.736 kWh/anno\n"
                                       u"Coefficiente di Correzione: 70%\nProduzione Solare "
                                       u"Attesa: 5.415 kWh/anno"_qs);
        QVERIFY(view->pvDetailsText().startsWith(
            u"Stima produzione solare per impianto 3 kWp:\n• 1 kWp: "_qs));
        QCOMPARE(view->resultText().count(u'\n'), 2);
        QCOMPARE(view->pvResultText().count(u'\n'), 2);
        QCOMPARE(view->pvDetailsText().count(u'\n'), 3);
        QCOMPARE(view->detailsText().count(u'\n'), 0);
    }

    void placeMovesMarkersAndGlobe()
    {
        const auto view = started(u"Italia"_qs);
        QSignalSpy placed(view.get(), &EstimateController::targetPlaced);
        view->setSelectedLocationLabel(u"Roma (RM)"_qs);
        QCOMPARE(view->targetLat(), OptionalDegrees(41.9));
        QCOMPARE(view->targetLon(), OptionalDegrees(12.5));
        QCOMPARE(view->targetName(), OptionalText(u"Roma"_qs));
        QCOMPARE(placed.size(), 1);

        // Without coordinates the markers go, the globe stays, the estimate has no position.
        view->setSelectedLocationLabel(u"Senza Coordinate (PZ)"_qs);
        QVERIFY(!view->targetLat() && !view->targetLon());
        QCOMPARE(view->targetName(), OptionalText(u"Senza Coordinate"_qs));
        QCOMPARE(placed.size(), 1);
        QCOMPARE(view->currentSolarData(), RuleEstimate::calculateOfflineSolarData(
                                               std::nullopt, std::nullopt, u"Basilicata"_qs));
        QCOMPARE(view->currentDistribution(),
                 RuleEstimate::calculateMonthlyWindDistribution(3000.0, std::nullopt, std::nullopt,
                                                                u"Basilicata"_qs));
    }

    // The generators get the yield per kW, so the turbine size does not change the wind.
    void windDoesNotDependOnSize_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("perKW");
        QTest::newRow("Roma") << u"Roma (RM)"_qs << 2900.0;
        QTest::newRow("no 2 kW yield: 6000 default") << u"Acqui Terme (AL)"_qs << 2500.0;
        QTest::newRow("no yields at all") << u"Senza Resa (NR)"_qs << 3000.0;
    }

    void windDoesNotDependOnSize()
    {
        QFETCH(QString, label);
        QFETCH(double, perKW);
        const auto view = started(u"Italia"_qs);
        view->setSelectedLocationLabel(label);
        const Location place = view->allLocations().value(label);
        for (int kw : {1, 2, 3}) {
            view->setSelectedTurbineKW(kw);
            const double expectedPerKW = (label == u"Acqui Terme (AL)"_qs && kw == 2)
                                             ? 3000.0 // 6000 / 2 from the default
                                             : perKW;
            QCOMPARE(view->currentDistribution(),
                     RuleEstimate::calculateMonthlyWindDistribution(expectedPerKW, place.latitude,
                                                                    place.longitude, place.region));
            QCOMPARE(view->currentRoseData(),
                     RuleEstimate::calculateWindRoseData(place.label, expectedPerKW, place.latitude,
                                                         place.longitude, place.region));
        }
    }

    void countryChangeCalculatesOnce()
    {
        const auto view = started();
        QStringList log;
        connect(view.get(), &EstimateController::selectedLocationLabelChanged, this,
                [&] { log << u"label"_qs; });
        connect(view.get(), &EstimateController::provinceMapDataChanged, this,
                [&] { log << u"outlines"_qs; });
        connect(view.get(), &EstimateController::targetPlaced, this, [&] { log << u"placed"_qs; });
        view->setSelectedCountry(countryNamed(u"Italia"_qs));
        // The country's first place is chosen, its outlines loaded, and then it is calculated,
        // once.
        QCOMPARE(log, (QStringList{u"label"_qs, u"outlines"_qs, u"placed"_qs}));
        QCOMPARE(view->selectedLocationLabel(), u"Acqui Terme (AL)"_qs);
    }

    // Reading the table chooses the first place and calculates it once.
    void tableLoadCalculatesOnce()
    {
        const auto view = fresh();
        view->setSelectedCountry(countryNamed(u"Italia"_qs));
        QSignalSpy placed(view.get(), &EstimateController::targetPlaced);
        view->loadPlaceTable();
        QCOMPARE(view->selectedLocationLabel(), u"Acqui Terme (AL)"_qs);
        QCOMPARE(placed.size(), 1);
    }

    void noTriggerWithoutChange()
    {
        const auto view = started(u"Italia"_qs);
        view->setSelectedLocationLabel(u"Roma (RM)"_qs);
        // A calculation would place the estimate at the place again.
        QSignalSpy placed(view.get(), &EstimateController::targetPlaced);
        view->setSelectedLocationLabel(u"Roma (RM)"_qs);
        view->setQuantityString(u"1"_qs);
        view->setSelectedTurbineKW(2);
        view->setSelectedCountry(countryNamed(u"Italia"_qs));
        QCOMPARE(placed.size(), 0);
        QCOMPARE(view->selectedLocationLabel(), u"Roma (RM)"_qs);

        // Each of the three calculation fields, changed, calculates.
        view->setQuantityString(u"0"_qs);
        QCOMPARE(view->resultText(), quantityMessage);
        view->setQuantityString(u"1"_qs);
        QVERIFY(view->resultText().startsWith(u"Produzione Lorda: "_qs));
        view->setSelectedTurbineKW(1);
        QVERIFY(view->resultText().startsWith(u"Produzione Lorda: "_qs));
        QVERIFY(view->detailsText().contains(u" 1 kW: "_qs));
    }

    void offlineToggleWithoutHits()
    {
        // Online mode without a matching hit estimates offline.
        const auto view = started(u"Italia"_qs);
        view->setIsOnlineMode(true);
        view->setSelectedLocationLabel(u"Roma (RM)"_qs);
        QVERIFY(!view->isFetchingOnline());
        QVERIFY(view->detailsText().endsWith(u"(Stime Centraline)"_qs));
    }

    // The physical estimate follows the place, the size, the quantity and its settings at
    // once; settings that cannot be used are refused with a reason and change nothing.
    void physicalSettingsFlow()
    {
        PhysicalData shipped{ResourceRoot(shippedDir())};
        // The shipped table's references, read before the test's own table could hand over its.
        shipped.stations();
        shipped.turbines();
        shipped.placeReferences();
        shipped.land();
        EstimateController view(ControllerServices{&m_offlineData, nullptr, nullptr, &shipped});
        QCOMPARE(view.physicalSettings(), PhysicalSettings{});
        view.loadPlaceTable();
        QVERIFY(!view.physicalEstimate());
        QVERIFY(view.physicalMessage().isEmpty());

        view.setSelectedCountry(CountryId::Italy);
        view.setSelectedLocationLabel(u"Roma (RM)"_qs);
        QVERIFY(view.physicalEstimate());
        QCOMPARE(view.physicalEstimate()->station.id, u"162400-99999"_qs);
        QCOMPARE(view.physicalEstimate()->wind.turbine, u"Hummer 3.1m 1kW"_qs);
        QCOMPARE(view.physicalEstimate()->pv.kWp, 2.0);
        const double oneTurbine = view.physicalEstimate()->wind.annualKWh;
        QVERIFY(oneTurbine > 0.0);
        // The card in the kWh format of the result texts, percent and distance with a decimal
        // comma, the range and the warnings in their lines.
        QCOMPARE(view.physicalResultText(),
                 u"Eolico: 180 kWh/anno (tra 70 e 386)\n"
                 u"Turbina: Hummer 3.1m 1kW × 1, mozzo a 15 m, fattore di capacità 1,0 %\n"
                 u"Fotovoltaico: 2.823 kWh/anno (tra 2.630 e 3.086) · 2 kWp, inclinazione 38°, "
                 u"orientamento 0°\n"
                 u"Clima: ROME, 1,4 km (CRU CL 2.0, 1961–1990)\n"
                 u"Attenzione: vento scarso: fattore di capacità sotto il 2 %"_qs);
        // The money follows the physical lines.
        QCOMPARE(view.copyText(), view.detailsText() + u"\n\n"_qs + view.resultText() +
                                      u"\n\nStima Fisica\n"_qs + view.physicalResultText() + u'\n' +
                                      view.economicsResultText());
        QCOMPARE(view.physicalTurbineSite()->turbine.name, u"Hummer 3.1m 1kW"_qs);
        QVERIFY(view.physicalTurbineSite()->hubWindMs);

        view.setQuantityString(u"2"_qs);
        QCOMPARE(view.physicalEstimate()->wind.quantity, qint64(2));
        QCOMPARE(view.physicalEstimate()->wind.annualKWh, 2 * oneTurbine);
        view.setSelectedTurbineKW(3);
        QCOMPARE(view.physicalEstimate()->wind.turbine, u"Whisper 500 (H175) (WPT 3000)"_qs);
        // The PV power by default is the turbines' kW together, as the rule-based PV figure.
        QCOMPARE(view.physicalEstimate()->pv.kWp, 6.0);
        // A text that is no number counts as one turbine on the card too; zero is refused
        // there for the same reason as in the result.
        view.setQuantityString(u"abc"_qs);
        QCOMPARE(view.physicalEstimate()->wind.quantity, qint64(1));
        view.setQuantityString(u"0"_qs);
        QCOMPARE(view.physicalResultText(), quantityMessage);
        QCOMPARE(view.physicalMessage(), quantityMessage);
        view.setQuantityString(u"2"_qs);

        // A change of settings redoes all three outputs: the estimate (the monthly chart), the
        // card and the turbine with its hub's wind (the power-curve chart).
        QSignalSpy changed(&view, &EstimateController::physicalEstimateChanged);
        QSignalSpy textChanged(&view, &EstimateController::physicalResultTextChanged);
        QSignalSpy siteChanged(&view, &EstimateController::physicalTurbineSiteChanged);
        const MonthlyValues lowerWind = view.physicalTurbineSite()->hubWindMs.value();
        PhysicalSettings higher = view.physicalSettings();
        higher.hubHeightM = 30.0;
        higher.weibullK = 2.4;
        higher.tiltDeg = 10.0;
        view.setPhysicalSettings(higher);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(textChanged.size(), 1);
        QCOMPARE(siteChanged.size(), 1);
        QCOMPARE(view.physicalEstimate()->wind.hubHeightM, 30.0);
        QCOMPARE(view.physicalEstimate()->pv.tiltDeg, 10.0);
        QCOMPARE(view.physicalResultText(),
                 PhysicalResultText::compose(view.physicalEstimate(), QString()));
        QVERIFY(view.physicalResultText().contains(u"mozzo a 30 m"_qs));
        QVERIFY(view.physicalResultText().contains(u"inclinazione 10°"_qs));
        QCOMPARE(view.physicalTurbineSite()->hubHeightM, 30.0);
        QCOMPARE(view.physicalEstimate()->wind.weibullK, 2.4);
        QCOMPARE(view.physicalTurbineSite()->weibullK, 2.4);
        QVERIFY(view.physicalTurbineSite()->hubWindMs.value()[0] > lowerWind[0]);
        QVERIFY(view.physicalSettingsProblem().isEmpty());

        PhysicalSettings tooHigh = higher;
        tooHigh.hubHeightM = 70.0;
        PhysicalSettings unknownTurbine = higher;
        unknownTurbine.turbineName = u"Mulino a vento"_qs;
        PhysicalSettings noPower = higher;
        noPower.pvKWp = -1.0;
        PhysicalSettings tooSteady = higher;
        tooSteady.weibullK = 3.5;
        for (const PhysicalSettings &refused : {tooHigh, unknownTurbine, tooSteady, noPower}) {
            view.setPhysicalSettings(refused);
            QCOMPARE(view.physicalSettings(), higher);
            QVERIFY(!view.physicalSettingsProblem().isEmpty());
            QCOMPARE(view.physicalEstimate()->wind.hubHeightM, 30.0);
        }
        QCOMPARE(changed.size(), 1);
        QCOMPARE(textChanged.size(), 1);
        QCOMPARE(siteChanged.size(), 1);
        QVERIFY(view.physicalSettingsProblem().contains(u"kWp"_qs));
        view.setPhysicalSettings(higher);
        QVERIFY(view.physicalSettingsProblem().isEmpty());

        // A point with a station near, and one in the ocean: the rule-based texts stand either way.
        view.choosePoint(52.52, 13.40, u"Località Globale"_qs);
        QCOMPARE(view.selectedCountry(), CountryId::Online);
        QCOMPARE(view.selectedLocationLabel(), u"Località Globale"_qs);
        QVERIFY(view.physicalEstimate());
        QVERIFY(view.physicalEstimate()->station.name.startsWith(u"BERLIN"_qs));
        // A point has no region: its details line starts with the figures.
        QVERIFY2(view.detailsText().startsWith(u"produzione singola turbina 2 kW: "_qs) ||
                     view.detailsText().startsWith(u"produzione singola turbina 3 kW: "_qs),
                 qPrintable(view.detailsText()));
        view.choosePoint(0.0, -30.0, u"Località Globale"_qs);
        QVERIFY(!view.physicalEstimate());
        QCOMPARE(view.physicalMessage(), PhysicalEstimate::notOnLandMessage());
        QCOMPARE(view.physicalResultText(), u"Il punto non è sulla terraferma"_qs);
        view.choosePoint(-85.0, 0.0, u"Località Globale"_qs);
        QVERIFY(!view.physicalEstimate());
        QCOMPARE(view.physicalResultText(), PhysicalEstimate::noStationMessage());
        // The turbine's curve stands without the wind under it.
        QCOMPARE(view.physicalTurbineSite()->hubHeightM, 30.0);
        QVERIFY(!view.physicalTurbineSite()->hubWindMs);
        QCOMPARE(view.estimateStatus(), EstimateController::EstimateStatus::Estimated);
        QVERIFY(view.resultText().startsWith(u"Produzione Lorda: "_qs));

        // A new controller starts from the defaults.
        EstimateController fresh(ControllerServices{&m_offlineData, nullptr, nullptr, &shipped});
        QCOMPARE(fresh.physicalSettings(), PhysicalSettings{});
        QVERIFY(fresh.physicalResultText().isEmpty());
    }

    void physicalNumbers_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("trimmed");
        QTest::addColumn<QString>("text");
        const QLocale::Language it = QLocale::Italian;
        const QLocale::Language en = QLocale::English;
        QTest::newRow("percent") << it << 1.8349 << 1 << false << u"1,8"_qs;
        QTest::newRow("whole percent keeps its decimal") << it << 12.0 << 1 << false << u"12,0"_qs;
        QTest::newRow("tiny negative is no minus zero") << it << -0.04 << 1 << false << u"0,0"_qs;
        QTest::newRow("whole kWp") << it << 2.0 << 2 << true << u"2"_qs;
        QTest::newRow("half kWp") << it << 4.5 << 2 << true << u"4,5"_qs;
        QTest::newRow("east azimuth") << it << -45.0 << 1 << true << u"-45"_qs;
        QTest::newRow("rounds up") << it << 2.999 << 2 << true << u"3"_qs;
        QTest::newRow("English percent") << en << 1.8349 << 1 << false << u"1.8"_qs;
        QTest::newRow("English half kWp") << en << 4.5 << 2 << true << u"4.5"_qs;
        QTest::newRow("English whole kWp") << en << 2.0 << 2 << true << u"2"_qs;
    }

    void physicalNumbers()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(bool, trimmed);
        QFETCH(QString, text);
        QCOMPARE(PhysicalResultText::decimal(value, decimals, trimmed, QLocale(language)), text);
    }

    // The card's every number is written as the interface's language writes them: an English
    // "2,896" is two thousand, never the Italian "2.896".
    void physicalCardFollowsTheNumberLocale_data()
    {
        QTest::addColumn<QLocale>("numbers");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("Italian") << QLocale(QLocale::Italian, QLocale::Italy)
                                 << QStringList{u"2.823 kWh/anno (tra 2.630 e 3.086)"_qs,
                                                u"capacità 1,0 %"_qs, u"1,4 km"_qs};
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << QStringList{u"2,823 kWh/anno (tra 2,630 e 3,086)"_qs,
                                                u"capacità 1.0 %"_qs, u"1.4 km"_qs};
    }

    void physicalCardFollowsTheNumberLocale()
    {
        QFETCH(QLocale, numbers);
        QFETCH(QStringList, parts);
        PhysicalData shipped{ResourceRoot(shippedDir())};
        shipped.stations();
        shipped.turbines();
        shipped.placeReferences();
        EstimateController view(ControllerServices{&m_offlineData, nullptr, nullptr, &shipped});
        view.setNumberLocale(numbers);
        view.loadPlaceTable();
        view.setSelectedCountry(CountryId::Italy);
        view.setSelectedLocationLabel(u"Roma (RM)"_qs);
        for (const QString &part : parts)
            QVERIFY2(view.physicalResultText().contains(part),
                     qPrintable(view.physicalResultText()));
    }

    void images()
    {
        EstimateController view(ControllerServices{&m_offlineData});
        QVERIFY(!view.loadLogoImage());
        QVERIFY(!view.flagImage(CountryId::Italy));

        OfflineDataStore shippedData{ResourceRoot(shippedDir())};
        EstimateController shipped(ControllerServices{&shippedData});
        QVERIFY(shipped.loadLogoImage());
        for (const CountryId country : {CountryId::Italy, CountryId::SanMarino, CountryId::Vatican})
            QVERIFY(shipped.flagImage(country) && !shipped.flagImage(country)->isNull());
        QVERIFY(!shipped.flagImage(online));
    }

    void shippedTable()
    {
        OfflineDataStore shippedData{ResourceRoot(shippedDir())};
        const auto view = started(u"Italia"_qs, &shippedData);

        qsizetype italian = 0;
        for (const Location &place : view->allLocations())
            italian += place.region != u"San Marino"_qs && place.region != u"Vaticano"_qs;
        const QStringList names = view->filteredLocationNames();
        QCOMPARE(names.size(), italian);
        QVERIFY(std::is_sorted(names.cbegin(), names.cend(), &TextOrder::labelLess));
        QCOMPARE(view->selectedLocationLabel(), names.first());
        QVERIFY(view->regionMapData() && view->provinceMapData());
        for (auto it = view->provinceWindMap().cbegin(); it != view->provinceWindMap().cend(); ++it)
            QCOMPARE(it.key(), it.key().toUpper());

        view->setSearchText(u"  ROMA (rm)"_qs);
        QVERIFY(view->filteredLocationNames().contains(u"Roma (RM)"_qs));
        QCOMPARE(view->selectedLocationLabel(), view->filteredLocationNames().first());
        view->setSelectedLocationLabel(u"Roma (RM)"_qs);
        QCOMPARE(view->detailsText(), u"Lazio - produzione singola turbina 2 kW: 3.507 "
                                      u"kWh/anno (Stime Centraline)"_qs);
        QCOMPARE(view->resultText(), u"Produzione Lorda: 3.507 kWh/anno\nCoeff. di Correzione: "
                                     u"70%\nProduzione Attesa: 2.455 kWh/anno"_qs);
        QCOMPARE(view->pvResultText(), u"Produzione Solare Lorda: 2.579 kWh/anno\nCoefficiente "
                                       u"di Correzione: 70%\nProduzione Solare Attesa: 1.805 "
                                       u"kWh/anno"_qs);
        QCOMPARE(view->pvDetailsText(), u"Stima produzione solare per impianto 2 kWp:\n• 1 kWp: "
                                        u"1.289 kWh/anno\n• 2 kWp: 2.579 kWh/anno\n• 3 kWp: "
                                        u"3.868 kWh/anno"_qs);

        view->setSelectedCountry(countryNamed(u"San Marino"_qs));
        QCOMPARE(view->filteredLocationNames().size(), 9);
        view->setSelectedCountry(countryNamed(u"Città del Vaticano"_qs));
        QCOMPARE(view->filteredLocationNames(), QStringList{u"Città del Vaticano (SCV)"_qs});
        QVERIFY(view->regionMapData() && view->provinceMapData());
    }
};

QTEST_MAIN(TestEstimateController)
#include "tst_estimatecontroller.moc"
