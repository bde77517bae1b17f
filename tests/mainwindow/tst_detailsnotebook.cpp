#include "charts/SolarChartView.h"
#include "charts/WindChartView.h"
#include "charts/WindRoseChartView.h"
#include "charts/WindTableView.h"
#include "engine/RuleEstimate.h"
#include "mainwindow/DetailsNotebookView.h"
#include "mainwindow/PhysicalDetailsView.h"
#include "support/ManualTimers.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

} // namespace

// The details notebook: which tab shows what, how it arranges itself and how it takes data.
class TestDetailsNotebook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tabChoosesContent_data();
    void tabChoosesContent();
    void arrangementFollowsWidth_data();
    void arrangementFollowsWidth();
    void dataChangesUpdateInPlace();
    void physicalTab();
};

void TestDetailsNotebook::tabChoosesContent_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("wind");
    QTest::addColumn<bool>("physical");
    QTest::newRow("0: wind") << 0 << true << false;
    QTest::newRow("1: solar") << 1 << false << false;
    QTest::newRow("2: physical") << 2 << false << true;
    QTest::newRow("3: solar") << 3 << false << false;
    QTest::newRow("-1: solar") << -1 << false << false;
}

void TestDetailsNotebook::tabChoosesContent()
{
    QFETCH(int, tab);
    QFETCH(bool, wind);
    QFETCH(bool, physical);
    const bool solar = !wind && !physical;
    DetailsNotebookView view(tab, {}, {}, {}, u"Dettagli FV"_qs, u"Risultato FV"_qs);
    view.resize(1000, 400);
    view.show();
    QCOMPARE(view.showsWindTab(), wind);
    QCOMPARE(view.showsPhysicalTab(), physical);
    QCOMPARE(view.findChild<WindTableView *>() != nullptr, wind);
    QCOMPARE(view.findChild<WindChartView *>() != nullptr, wind);
    QCOMPARE(view.findChild<WindRoseChartView *>() != nullptr, wind);
    QCOMPARE(view.findChild<SolarChartView *>() != nullptr, solar);
    QCOMPARE(view.findChild<PhysicalDetailsView *>() != nullptr, physical);
    const QStringList texts = labelTexts(view);
    QCOMPARE(texts.contains(u"Risultato FV"_qs), solar);
    QCOMPARE(texts.contains(u"Rosa dei Venti"_qs), wind);

    // Switching the tab rebuilds the content.
    view.setActiveDetailsTab(wind ? 1 : 0);
    QCOMPARE(view.findChild<SolarChartView *>() != nullptr, wind);
    QCOMPARE(view.findChild<WindTableView *>() != nullptr, !wind);
    QVERIFY(!view.findChild<PhysicalDetailsView *>());
}

void TestDetailsNotebook::arrangementFollowsWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("windChartHeight");
    QTest::addColumn<int>("roseHeight");
    QTest::addColumn<int>("solarHeight");
    const int threshold = DetailsNotebookView::compactWidthThreshold;
    QTest::newRow("narrow") << 500 << true << 200 << 220 << 220;
    QTest::newRow("just below") << threshold - 1 << true << 200 << 220 << 220;
    QTest::newRow("at the threshold") << threshold << false << 160 << 160 << 180;
    QTest::newRow("wide") << 1200 << false << 160 << 160 << 180;
}

void TestDetailsNotebook::arrangementFollowsWidth()
{
    QFETCH(int, width);
    QFETCH(bool, compact);
    QFETCH(int, windChartHeight);
    QFETCH(int, roseHeight);
    QFETCH(int, solarHeight);
    const auto expected = compact ? DetailsNotebookView::Arrangement::Compact
                                  : DetailsNotebookView::Arrangement::SideBySide;
    QCOMPARE(DetailsNotebookView::arrangementForWidth(width), expected);

    // Built wide or narrow first, then resized across the threshold and back.
    DetailsNotebookView view(0, {}, {}, {}, QString(), QString());
    view.resize(compact ? 1200 : 400, 900);
    view.show();
    view.resize(width, 900);
    QApplication::processEvents();
    QCOMPARE(view.arrangement(), expected);

    const auto *chart = view.findChild<WindChartView *>();
    const auto *rose = view.findChild<WindRoseChartView *>();
    const auto *table = view.findChild<WindTableView *>();
    QVERIFY(chart && rose && table);
    QCOMPARE(chart->height(), windChartHeight);
    QCOMPARE(rose->height(), roseHeight);
    const QPoint chartAt = chart->mapTo(&view, QPoint(0, 0));
    const QPoint roseAt = rose->mapTo(&view, QPoint(0, 0));
    const QPoint tableAt = table->mapTo(&view, QPoint(0, 0));
    if (compact) {
        QVERIFY(tableAt.y() < chartAt.y() && chartAt.y() < roseAt.y());
        QCOMPARE(chartAt.x(), roseAt.x());
    } else {
        QVERIFY(tableAt.x() < chartAt.x() && chartAt.x() < roseAt.x());
        // The table shows its twelve months; the chart gets twice the rose's share of the rest.
        QCOMPARE(table->visibleMonths().size(), 12);
        QVERIFY(std::abs(chart->width() - 2 * rose->width()) <= 2);
    }

    view.setActiveDetailsTab(1);
    QApplication::processEvents();
    const auto *solar = view.findChild<SolarChartView *>();
    QVERIFY(solar);
    QCOMPARE(solar->height(), solarHeight);
}

void TestDetailsNotebook::dataChangesUpdateInPlace()
{
    DetailsNotebookView view(0, {}, {}, {}, QString(), QString());
    view.resize(1000, 400);
    view.show();
    auto *table = view.findChild<WindTableView *>();
    QVERIFY(table);
    // The notice's timer never runs here.
    ManualTimers timers;
    table->setSingleShot(timers.singleShot());
    QTest::mouseClick(table->copyButton(), Qt::LeftButton);

    // New data reach the same views, so the table keeps its copy notice.
    const WindDistribution distribution =
        RuleEstimate::calculateMonthlyWindDistribution(3000, {}, {}, QString());
    const WindRoseData rose =
        RuleEstimate::calculateWindRoseData(u"Roma (RM)"_qs, 3000, {}, {}, QString());
    view.setCurrentDistribution(distribution);
    view.setCurrentRoseData(rose);
    QCOMPARE(view.findChild<WindTableView *>(), table);
    QVERIFY(table->copiedNotice());
    QCOMPARE(table->distribution(), distribution);
    QCOMPARE(view.findChild<WindChartView *>()->distribution(), distribution);
    QCOMPARE(view.findChild<WindRoseChartView *>()->roseData(), rose);

    // Values set while the other tab shows are there when it is built.
    const SolarData solar = RuleEstimate::calculateOfflineSolarData({}, {}, QString());
    view.setCurrentSolarData(solar);
    view.setPvResultText(u"Produzione Solare Lorda: 1 kWh/anno"_qs);
    view.setActiveDetailsTab(1);
    QCOMPARE(view.findChild<SolarChartView *>()->solarData(), solar);
    QVERIFY(labelTexts(view).contains(u"Produzione Solare Lorda: 1 kWh/anno"_qs));
    view.setPvDetailsText(u"Stima produzione solare"_qs);
    QVERIFY(labelTexts(view).contains(u"Stima produzione solare"_qs));
}

// The physical tab builds the window's settings afresh with its content, and takes new details
// into the same views, so a change of settings never rebuilds the widget being edited.
void TestDetailsNotebook::physicalTab()
{
    DetailsNotebookView view(DetailsNotebookView::physicalTab, {}, {}, {}, QString(), QString());
    view.resize(1200, 400);
    view.show();
    int made = 0;
    // Given to a tab already built, the factory builds it again.
    view.setPhysicalSettingsFactory([&made] {
        ++made;
        auto *settings = new QLabel(u"Impostazioni di prova"_qs);
        settings->setObjectName(u"settings"_qs);
        return settings;
    });
    QCOMPARE(made, 1);
    auto *details = view.findChild<PhysicalDetailsView *>();
    QVERIFY(details);
    auto *settings = details->findChild<QLabel *>(u"settings"_qs);
    QVERIFY(settings);

    PhysicalDetails next;
    next.monthlyEnergy = MonthlyEnergyChart::Data{};
    next.monthlyEnergy->windKWh.fill(10.0);
    next.turbineSite = PowerCurveChart::Data{};
    next.turbineSite->turbine.name = u"Prova"_qs;
    next.method = u"Metodo: prova.\nFonti: prova."_qs;
    view.setPhysicalDetails(next);
    QCOMPARE(view.findChild<PhysicalDetailsView *>(), details);
    QCOMPARE(details->findChild<QLabel *>(u"settings"_qs), settings);
    QCOMPARE(made, 1);
    QCOMPARE(details->curveChart()->data(), next.turbineSite);
    QCOMPARE(details->methodLabel()->text(), next.method);

    // Side by side the settings and both charts share a row; narrow, they are stacked.
    const auto at = [&](QWidget *w) { return w->mapTo(&view, QPoint()); };
    QVERIFY(at(settings).x() < at(details->energyChart()).x());
    QVERIFY(at(details->energyChart()).x() < at(details->curveChart()).x());
    QVERIFY(at(details->methodLabel()).y() > at(details->curveChart()).y());
    view.resize(600, 900);
    QApplication::processEvents();
    details = view.findChild<PhysicalDetailsView *>();
    QCOMPARE(made, 2);
    settings = details->findChild<QLabel *>(u"settings"_qs);
    QVERIFY(at(settings).y() < at(details->energyChart()).y());
    QVERIFY(at(details->energyChart()).y() < at(details->curveChart()).y());
    // The details given while built wide are there in the rebuilt tab.
    QCOMPARE(details->curveChart()->data(), next.turbineSite);

    // Another tab drops the physical one; coming back makes fresh settings.
    view.setActiveDetailsTab(0);
    QVERIFY(!view.findChild<PhysicalDetailsView *>());
    view.setActiveDetailsTab(DetailsNotebookView::physicalTab);
    QCOMPARE(made, 3);
}

QTEST_MAIN(TestDetailsNotebook)
#include "tst_detailsnotebook.moc"
