// The physical tab's money inputs and turbine comparison, and the card's payback, driven as a
// user would.
#include "controller/EconomicsText.h"
#include "controller/EstimateController.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceRoot.h"
#include "mainwindow/DetailsNotebookView.h"
#include "mainwindow/EconomicsPanel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/PhysicalResultCard.h"
#include "mainwindow/PhysicalSettingsPanel.h"
#include "mainwindow/SegmentedControl.h"
#include "mainwindow/SidebarView.h"
#include "mainwindow/TurbineComparisonView.h"
#include "mainwindow/WrappingLabel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

#include <cmath>

class TestDecision : public QObject
{
    Q_OBJECT

    const ResourceRoot m_shipped{QStringLiteral(VENTORIA_SOURCE_DIR "/resources")};
    OfflineDataStore m_table{m_shipped};
    PhysicalData m_data{m_shipped};
    std::unique_ptr<MainWindow> m_window;
    EstimateController *m_controller = nullptr;

    TurbineComparisonView *openComparison()
    {
        SegmentedControl *picker = m_window->detailsPicker();
        QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(2).center());
        return m_window->notebook()->findChild<TurbineComparisonView *>();
    }

    // The numbers a column sorts by, top to bottom as the table shows them.
    static QList<double> column(QTableView *table, int column)
    {
        QList<double> values;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            values.append(table->model()->index(row, column).data(Qt::UserRole).toDouble());
        return values;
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

    void init()
    {
        m_window = std::make_unique<MainWindow>(
            new EstimateController(ControllerServices{&m_table, nullptr, nullptr, &m_data}));
        m_controller = m_window->controller();
        m_window->resize(1280, 860);
        m_window->show();
        m_controller->setSelectedCountry(CountryId::Italy);
        m_controller->setSelectedLocationLabel(u"Trapani (TP)"_qs);
    }

    void cleanup() { m_window.reset(); }

    // The card carries the money under the energies; the rule's box the line on which figure
    // to trust.
    void cardAndRuleNote()
    {
        auto *card = m_window->findChild<PhysicalResultCard *>();
        QVERIFY(card);
        QCOMPARE(card->textBox()->text(), withUnitsKept(m_controller->physicalResultText() + u'\n' +
                                                        m_controller->economicsResultText()));
        QVERIFY(card->textBox()->text().contains(u"Fotovoltaico — Rientro: "_qs));
        QVERIFY(card->textBox()->text().contains(u"Risparmio: "_qs));
        auto *note = m_window->sidebar()->findChild<QLabel *>(u"ruleNote"_qs);
        QVERIFY(note && note->isVisible());
        QCOMPARE(note->text(), m_controller->ruleNoteText());
        QVERIFY(note->text().contains(u"Stima Fisica"_qs));
    }

    // Every turbine of the library, largest energy first; a header click sorts by that column,
    // a payback never reached last; a row chosen becomes the estimate's turbine.
    void comparisonTable()
    {
        TurbineComparisonView *comparison = openComparison();
        QVERIFY(comparison);
        QTableView *table = comparison->table();
        QCOMPARE(table->model()->rowCount(), int(m_data.turbines().size()));
        const QList<double> energies = column(table, TurbineComparisonModel::Energy);
        QVERIFY(std::is_sorted(energies.rbegin(), energies.rend()));
        QCOMPARE(energies.front(), m_controller->turbineComparison().front().annualKWh);
        // The estimate's turbine stands out.
        const QString preset = m_controller->physicalEstimate()->wind.turbine;
        const QModelIndexList found = table->model()->match(
            table->model()->index(0, TurbineComparisonModel::Turbine), Qt::DisplayRole, preset);
        QCOMPARE(found.size(), 1);
        QVERIFY(found.front().data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!table->model()
                     ->index(found.front().row() == 0 ? 1 : 0, 0)
                     .data(Qt::FontRole)
                     .value<QFont>()
                     .bold());

        // Small wind rarely pays back at 6,000 EUR/kW; at 2,000 and all self-used some do.
        Economics::Inputs cheap = m_controller->economicsInputs();
        cheap.wind.costEURPerKW = 2000.0;
        cheap.selfUseShare = 1.0;
        m_controller->setEconomicsInputs(cheap);
        QHeaderView *header = table->horizontalHeader();
        const int paybackAt = header->sectionViewportPosition(TurbineComparisonModel::Payback) +
                              header->sectionSize(TurbineComparisonModel::Payback) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(paybackAt, 5));
        QCOMPARE(header->sortIndicatorSection(), int(TurbineComparisonModel::Payback));
        const QList<double> paybacks = column(table, TurbineComparisonModel::Payback);
        const bool ascending = std::is_sorted(paybacks.begin(), paybacks.end());
        const bool descending = std::is_sorted(paybacks.rbegin(), paybacks.rend());
        QVERIFY(ascending || descending);
        if (descending)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(paybackAt, 5));
        // Fastest first, and a payback never reached ("mai") sorts as the slowest of all.
        const QList<double> sorted = column(table, TurbineComparisonModel::Payback);
        QVERIFY(std::is_sorted(sorted.begin(), sorted.end()));
        QVERIFY(std::isfinite(sorted.front()));
        QVERIFY(std::isinf(sorted.back()));
        QCOMPARE(table->model()->index(sorted.size() - 1, TurbineComparisonModel::Payback).data(),
                 QVariant(u"mai"_qs));
        const QModelIndex fastest = table->model()->index(0, TurbineComparisonModel::Turbine);

        // A click on the fastest turbine's row makes it the estimate's.
        const QString chosen = fastest.data().toString();
        QVERIFY(chosen != preset);
        table->scrollTo(fastest);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(fastest).center());
        QCOMPARE(m_controller->physicalSettings().turbineName, chosen);
        QCOMPARE(m_controller->physicalEstimate()->wind.turbine, chosen);
        auto *settings = m_window->notebook()->findChild<PhysicalSettingsPanel *>();
        QCOMPARE(settings->turbinePicker()->currentData().toString(), chosen);
        const QModelIndexList bold = table->model()->match(
            table->model()->index(0, TurbineComparisonModel::Turbine), Qt::DisplayRole, chosen);
        QVERIFY(bold.front().data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(table->model()->rowCount(), int(m_data.turbines().size()));
    }

    // The inputs show percent for shares, carry their sources, and every change reaches the
    // controller and the card at once; "Valori predefiniti" brings the shipped ones back.
    void moneyInputs()
    {
        openComparison();
        auto *panel = m_window->notebook()->findChild<EconomicsPanel *>();
        QVERIFY(panel);
        QDoubleSpinBox *selfUse = panel->field(u"selfUseShare"_qs);
        QDoubleSpinBox *pvCost = panel->field(u"pv.costEURPerKWp"_qs);
        QDoubleSpinBox *price = panel->field(u"priceEURPerKWh"_qs);
        QVERIFY(selfUse && pvCost && price);
        QCOMPARE(selfUse->value(), 30.0);
        QCOMPARE(pvCost->value(), 1800.0);
        QCOMPARE(panel->field(u"wind.years"_qs)->value(), 20.0);
        QVERIFY(price->toolTip().startsWith(u"ARERA"_qs));
        QVERIFY(panel->sourcesLabel()->text().contains(u"aggiornate al 2026-12-19"_qs));

        auto *card = m_window->findChild<PhysicalResultCard *>();
        const QString before = card->textBox()->text();
        selfUse->setValue(100.0);
        QCOMPARE(m_controller->economicsInputs().selfUseShare, 1.0);
        QTest::keyClick(pvCost, Qt::Key_Down);
        QCOMPARE(m_controller->economicsInputs().pv.costEURPerKW, 1700.0);
        QVERIFY(card->textBox()->text() != before);
        QCOMPARE(card->textBox()->text(), withUnitsKept(m_controller->physicalResultText() + u'\n' +
                                                        m_controller->economicsResultText()));

        // Set from elsewhere (the estimator's way), the fields follow.
        Economics::Inputs inputs = m_controller->economicsInputs();
        inputs.discountRate = 0.05;
        m_controller->setEconomicsInputs(inputs);
        QCOMPARE(panel->field(u"discountRate"_qs)->value(), 5.0);

        panel->resetButton()->click();
        QCOMPARE(m_controller->economicsInputs(), m_data.economicsDefaults()->inputs);
        QCOMPARE(selfUse->value(), 30.0);
        QCOMPARE(card->textBox()->text(), before);
    }

    // The money inputs, the comparison and the card write numbers as the interface's language
    // does ("0.300 €/kWh" and "6,000 €/kW" in English, "0,300" and "6.000" in Italian), and the
    // price field takes "." and "," alike as the decimal mark.
    void moneyFollowsTheLanguage_data()
    {
        QTest::addColumn<QLocale>("language");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("capacityFactor");
        QTest::addColumn<QString>("pvPayback");
        const QLocale italian(QLocale::Italian, QLocale::Italy);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("Italian") << italian
                                 << QStringList{u"0,300 €/kWh"_qs, u"6.000 €/kW"_qs,
                                                u"0,0582 €/kWh"_qs, u"2,0 %"_qs, u"3,0 %"_qs}
                                 << u"^\\d+,\\d %$"_qs
                                 << u"Fotovoltaico — Rientro: \\d+,\\d anni"_qs;
        QTest::newRow("English") << english
                                 << QStringList{u"0.300 €/kWh"_qs, u"6,000 €/kW"_qs,
                                                u"0.0582 €/kWh"_qs, u"2.0 %"_qs, u"3.0 %"_qs}
                                 << u"^\\d+\\.\\d %$"_qs
                                 << u"Fotovoltaico — Rientro: \\d+\\.\\d anni"_qs;
    }

    void moneyFollowsTheLanguage()
    {
        QFETCH(QLocale, language);
        QFETCH(QStringList, fields);
        QFETCH(QString, capacityFactor);
        QFETCH(QString, pvPayback);
        m_window.reset();
        const QLocale saved;
        QLocale::setDefault(language);
        auto *controller =
            new EstimateController(ControllerServices{&m_table, nullptr, nullptr, &m_data});
        controller->setNumberLocale(language);
        m_window = std::make_unique<MainWindow>(controller);
        m_controller = controller;
        m_window->resize(1280, 860);
        m_window->show();
        m_controller->setSelectedCountry(CountryId::Italy);
        m_controller->setSelectedLocationLabel(u"Trapani (TP)"_qs);
        TurbineComparisonView *comparison = openComparison();
        auto *panel = m_window->notebook()->findChild<EconomicsPanel *>();
        QVERIFY(comparison && panel);
        const QStringList keys{u"priceEURPerKWh"_qs, u"wind.costEURPerKW"_qs,
                               u"wind.feedInEURPerKWh"_qs, u"wind.omShare"_qs, u"discountRate"_qs};
        QStringList shown;
        for (const QString &key : keys)
            shown.append(panel->field(key)->text());
        QCOMPARE(shown, fields);

        const QString factor = comparison->table()
                                   ->model()
                                   ->index(0, TurbineComparisonModel::CapacityFactor)
                                   .data()
                                   .toString();
        QVERIFY2(QRegularExpression(capacityFactor).match(factor).hasMatch(), qPrintable(factor));
        const QString money = m_controller->economicsResultText();
        QVERIFY2(QRegularExpression(pvPayback).match(money).hasMatch(), qPrintable(money));

        QDoubleSpinBox *price = panel->field(u"priceEURPerKWh"_qs);
        for (const QString &typed : {u"0.25"_qs, u"0,25"_qs}) {
            price->setFocus();
            price->selectAll();
            QTest::keyClicks(price, typed);
            QTest::keyClick(price, Qt::Key_Return);
            QCOMPARE(m_controller->economicsInputs().priceEURPerKWh, 0.25);
            panel->resetButton()->click();
            QCOMPARE(m_controller->economicsInputs().priceEURPerKWh, 0.3);
        }
        QLocale::setDefault(saved);
    }
};

QTEST_MAIN(TestDecision)
#include "tst_decision.moc"
