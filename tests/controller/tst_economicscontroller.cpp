// The controller's money and turbine comparison, driven as the window drives them.
#include "controller/EconomicsText.h"
#include "controller/EstimateController.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceRoot.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(Economics::Result)

namespace {

const QString shippedDir = QStringLiteral(VENTORIA_SOURCE_DIR "/resources");

Economics::Result payback(std::optional<double> central, std::optional<double> fast,
                          std::optional<double> slow)
{
    Economics::Result result;
    result.paybackYears = central;
    result.paybackFastYears = fast;
    result.paybackSlowYears = slow;
    return result;
}

} // namespace

class TestEconomicsController : public QObject
{
    Q_OBJECT

    OfflineDataStore m_table{ResourceRoot(shippedDir)};
    PhysicalData m_data{ResourceRoot(shippedDir)};

    std::unique_ptr<EstimateController> atRoma()
    {
        auto view = std::make_unique<EstimateController>(
            ControllerServices{&m_table, nullptr, nullptr, &m_data});
        view->loadPlaceTable();
        view->setSelectedCountry(CountryId::Italy);
        view->setSelectedLocationLabel(u"Roma (RM)"_qs);
        return view;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_table.loadLocations();
        m_data.stations();
        m_data.turbines();
        m_data.placeReferences();
        QVERIFY(m_data.economicsDefaults());
    }

    void paybackText_data()
    {
        QTest::addColumn<Economics::Result>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("with its range")
            << payback(7.24, 6.51, 8.0) << u"Rientro: 7,2 anni (tra 6,5 e 8,0)"_qs;
        QTest::newRow("a range that rounds to one figure")
            << payback(7.24, 7.21, 7.249) << u"Rientro: 7,2 anni"_qs;
        QTest::newRow("slow energy never pays back")
            << payback(14.04, 11.0, std::nullopt) << u"Rientro: 14,0 anni (tra 11,0 e oltre 20)"_qs;
        QTest::newRow("never") << payback(std::nullopt, 17.5, std::nullopt)
                               << u"Rientro: non si ripaga in 20 anni"_qs;
    }

    void paybackText()
    {
        QFETCH(Economics::Result, result);
        QFETCH(QString, text);
        QCOMPARE(EconomicsText::payback(result, 20), text);
    }

    // The saving is the energy's value less the upkeep, whole euros with the thousands dot.
    void savingText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("upkeep");
        QTest::addColumn<QString>("text");
        QTest::newRow("upkeep above the value") << 40.76 << 240.0 << u"Risparmio: -199 €/anno"_qs;
        QTest::newRow("thousands") << 1500.4 << 36.0 << u"Risparmio: 1.464 €/anno"_qs;
    }

    void savingText()
    {
        QFETCH(double, value);
        QFETCH(double, upkeep);
        QFETCH(QString, text);
        Economics::Result result;
        result.yearlyValueEUR = value;
        result.yearlyOmEUR = upkeep;
        QCOMPARE(EconomicsText::saving(result), text);
    }

    // The money follows the physical estimate with the shipped defaults; the card and the copy
    // say it, and the line under the rule's result says which figure to size with.
    void moneyOfTheEstimate()
    {
        const auto view = atRoma();
        const OptionalPhysicalEstimate &estimate = view->physicalEstimate();
        QVERIFY(estimate);
        QCOMPARE(view->economicsInputs(), m_data.economicsDefaults()->inputs);
        const OptionalEconomics &money = view->economics();
        QVERIFY(money);
        // 2 kW of wind at 6,000 EUR/kW, 2 kWp of PV at 1,800 EUR/kWp with 1 % upkeep.
        QCOMPARE(money->wind.investmentEUR, 12000.0);
        QCOMPARE(money->pv.investmentEUR, 3600.0);
        QCOMPARE(money->pv.yearlyOmEUR, 36.0);
        // Roma's few hundred kWh a year of wind are worth less than the upkeep of 240 EUR.
        QCOMPARE(money->wind.yearlyOmEUR, 240.0);
        QVERIFY(money->wind.yearlyValueEUR < money->wind.yearlyOmEUR);
        QVERIFY(!money->wind.paybackYears);
        QVERIFY(money->pv.paybackYears && *money->pv.paybackYears > 5.0 &&
                *money->pv.paybackYears < 10.0);
        QCOMPARE(view->economicsResultText(), u"Eolico — Rientro: non si ripaga in 20 anni, "_qs +
                                                  EconomicsText::saving(money->wind) +
                                                  u"\nFotovoltaico — "_qs +
                                                  EconomicsText::payback(money->pv, 25) + u", "_qs +
                                                  EconomicsText::saving(money->pv));
        QVERIFY(view->copyText().endsWith(u'\n' + view->economicsResultText()));
        QVERIFY(view->ruleNoteText().contains(u"non è la produzione di una turbina reale"_qs));

        // A point of the globe has no yield of its own: the rule uses the default ones.
        view->choosePoint(52.52, 13.405, u"Località Globale"_qs);
        QVERIFY(view->ruleNoteText().contains(u"valori predefiniti, nessun dato locale"_qs));
        QVERIFY(view->economics());
        // Without a usable quantity there is neither an estimate nor a line under it.
        view->setQuantityString(u"0"_qs);
        QVERIFY(view->ruleNoteText().isEmpty());
        QVERIFY(!view->economics());
        QVERIFY(view->economicsResultText().isEmpty());
    }

    // New inputs redo the money on the energies already estimated; unusable ones are refused.
    void inputsChangeOnlyTheMoney()
    {
        const auto view = atRoma();
        const Economics::Result pvBefore = view->economics()->pv;
        QSignalSpy estimated(view.get(), &EstimateController::physicalEstimateChanged);
        QSignalSpy inputsChanged(view.get(), &EstimateController::economicsInputsChanged);
        QSignalSpy moneyChanged(view.get(), &EstimateController::economicsChanged);
        QSignalSpy cardChanged(view.get(), &EstimateController::economicsResultTextChanged);

        Economics::Inputs allSelfUsed = view->economicsInputs();
        allSelfUsed.selfUseShare = 1.0;
        view->setEconomicsInputs(allSelfUsed);
        QCOMPARE(view->economicsInputs(), allSelfUsed);
        QCOMPARE(inputsChanged.size(), 1);
        QCOMPARE(moneyChanged.size(), 1);
        QCOMPARE(cardChanged.size(), 1);
        QCOMPARE(estimated.size(), 0);
        // Every kWh now saves the retail 0.30 EUR.
        const double energy = view->physicalEstimate()->pv.annualKWh;
        QCOMPARE_LT(std::abs(view->economics()->pv.yearlyValueEUR - energy * 0.30), 1e-9);
        QVERIFY(*view->economics()->pv.paybackYears < *pvBefore.paybackYears);

        Economics::Inputs refused = allSelfUsed;
        refused.discountRate = -0.01;
        view->setEconomicsInputs(refused);
        view->setEconomicsInputs(allSelfUsed);
        QCOMPARE(view->economicsInputs(), allSelfUsed);
        QCOMPARE(inputsChanged.size(), 1);
        QCOMPARE(moneyChanged.size(), 1);
    }

    // The comparison is made only when asked for; it follows the place, quantity and hub, and
    // choosing one of its turbines makes it the estimate's without changing the rows.
    void turbineComparison()
    {
        const auto view = atRoma();
        QVERIFY(view->turbineComparison().empty());
        // A report made now gets it anyway.
        const TurbineComparison now = view->turbineComparisonNow();
        QCOMPARE(now.size(), view->physicalTurbines().size());

        QSignalSpy compared(view.get(), &EstimateController::turbineComparisonChanged);
        view->setComparesTurbines(true);
        QCOMPARE(compared.size(), 1);
        const TurbineComparison rows = view->turbineComparison();
        QCOMPARE(rows, now);
        QVERIFY(rows.size() > 40);
        for (std::size_t i = 1; i < rows.size(); ++i)
            QVERIFY(rows[i - 1].annualKWh >= rows[i].annualKWh);
        const auto preset = std::find_if(rows.begin(), rows.end(), [](const auto &row) {
            return row.turbine == u"Hummer 3.1m 1kW";
        });
        QVERIFY(preset != rows.end());
        QCOMPARE(preset->annualKWh, view->physicalEstimate()->wind.annualKWh);

        PhysicalSettings chosen = view->physicalSettings();
        chosen.turbineName = rows.front().turbine;
        view->setPhysicalSettings(chosen);
        QCOMPARE(view->physicalEstimate()->wind.turbine, rows.front().turbine);
        QCOMPARE(view->physicalEstimate()->wind.annualKWh, rows.front().annualKWh);
        QCOMPARE(view->turbineComparison(), rows);

        view->setQuantityString(u"2"_qs);
        QCOMPARE(view->turbineComparison().size(), rows.size());
        QCOMPARE(view->turbineComparison().front().annualKWh, 2 * rows.front().annualKWh);

        chosen.hubHeightM = 30.0;
        view->setPhysicalSettings(chosen);
        QVERIFY(view->turbineComparison().front().annualKWh > 2 * rows.front().annualKWh);

        view->setComparesTurbines(false);
        QVERIFY(view->turbineComparison().empty());
    }
};

QTEST_GUILESS_MAIN(TestEconomicsController)
#include "tst_economicscontroller.moc"
