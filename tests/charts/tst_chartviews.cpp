#include "charts/ChartLayerCache.h"
#include "charts/DetailsNotebookView.h"
#include "charts/PhysicalDetailsView.h"
#include "charts/SolarChartView.h"
#include "charts/WindChartView.h"
#include "charts/WindRoseChartView.h"
#include "charts/WindTableView.h"
#include "engine/RuleEstimate.h"
#include "engine/WindRange.h"
#include "style/WindColors.h"

#include <QApplication>
#include <QClipboard>
#include <QHideEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace std::chrono_literals;

namespace {

const QString header = u"Velocità\tGen\tFeb\tMar\tApr\tMag\tGiu\tLug\tAgo\tSet\tOtt\tNov\tDic"_qs;

QString zerosLine(const QString &label)
{
    return label + u"\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0"_qs;
}

QStringList labelTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// Single-shot timers on a clock that only the test moves.
class ManualTimers
{
public:
    WindTableView::SingleShot singleShot()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> action) {
            m_pending.append(Pending{m_now + delay, std::move(action)});
        };
    }

    // Moves the clock on by `step`, running what falls due on the way in the order it does.
    void advance(std::chrono::milliseconds step)
    {
        const std::chrono::milliseconds until = m_now + step;
        for (;;) {
            const auto next =
                std::min_element(m_pending.begin(), m_pending.end(),
                                 [](const Pending &a, const Pending &b) { return a.due < b.due; });
            if (next == m_pending.end() || next->due > until)
                break;
            m_now = next->due;
            const std::function<void()> action = std::move(next->action);
            m_pending.erase(next);
            action();
        }
        m_now = until;
    }

private:
    struct Pending
    {
        std::chrono::milliseconds due;
        std::function<void()> action;
    };
    std::chrono::milliseconds m_now{0};
    QList<Pending> m_pending;
};

// The view as shown, and its painter drawn straight onto the same background.
bool drawsLikeThePainter(QWidget &view,
                         const std::function<void(QPainter &, const QRectF &)> &paint)
{
    const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage expected(shown.size(), QImage::Format_ARGB32);
    expected.fill(view.palette().color(QPalette::Window));
    {
        QPainter painter(&expected);
        paint(painter, QRectF(view.rect()));
    }
    // The kept layer's anti-aliased corners are blended once more, a unit or two apart.
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 ||
                std::abs(qBlue(a) - qBlue(b)) > 2) {
                qWarning("pixel %d,%d differs: %08x shown, %08x painted", x, y, a, b);
                return false;
            }
        }
    }
    return true;
}

} // namespace

class TestChartViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyText_data();
    void copyText();
    void gridRowsFollowClassOrder();
    void gridFollowsFontAndData();

    void copyButtonReplacesClipboard();
    void copiedNoticeEndsAfterTheFirstPress();

    void tabChoosesContent_data();
    void tabChoosesContent();
    void arrangementFollowsWidth_data();
    void arrangementFollowsWidth();
    void dataChangesUpdateInPlace();
    void physicalTab();

    void keptLayerDrawsWhatThePainterDraws_data();
    void keptLayerDrawsWhatThePainterDraws();
    void keptLayerIsDroppedWhenTakenOffScreen_data();
    void keptLayerIsDroppedWhenTakenOffScreen();
};

void TestChartViews::copyText_data()
{
    QTest::addColumn<WindDistribution>("distribution");
    QTest::addColumn<QString>("expected");

    QStringList empty{header};
    for (const QString &label : WindRange::labels())
        empty.append(zerosLine(label));
    QTest::newRow("empty: zeros") << WindDistribution{} << empty.join(u'\n');

    QTest::newRow("missing months and classes are 0")
        << WindDistribution{{u"Gen"_qs, {1, 2, 3, 4, 5, 6, 7}},
                            {u"Lug"_qs, {31}},
                            {u"Dic"_qs, {0, 0, 0, 0, 0, 0, 123456}}}
        << header + u"\n"
                    u"< 2 km/h\t1\t0\t0\t0\t0\t0\t31\t0\t0\t0\t0\t0\n"
                    u"2-5 km/h\t2\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"
                    u"5-10 km/h\t3\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"
                    u"10-20 km/h\t4\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"
                    u"20-30 km/h\t5\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"
                    u"30-40 km/h\t6\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\n"
                    u"40-50 km/h\t7\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t123456"_qs;

    const WindDistribution offline =
        RuleEstimate::calculateMonthlyWindDistribution(2800, {}, {}, QString());
    QStringList lines = WindTable::copyText(offline).split(u'\n');
    QTest::newRow("offline 2800 kWh")
        << offline
        << QStringList{header,         u"< 2 km/h\t1\t1\t1\t1\t2\t2\t2\t2\t2\t1\t1\t1"_qs,
                       lines.value(2), lines.value(3),
                       lines.value(4), lines.value(5),
                       lines.value(6), zerosLine(u"40-50 km/h"_qs)}
               .join(u'\n');
}

void TestChartViews::copyText()
{
    QFETCH(WindDistribution, distribution);
    QFETCH(QString, expected);
    const QString text = WindTable::copyText(distribution);
    QCOMPARE(text, expected);
    QVERIFY(!text.endsWith(u'\n'));
    QCOMPARE(text.count(u'\n'), 7);
}

void TestChartViews::gridRowsFollowClassOrder()
{
    const QSizeF size = WindTable::gridSize({});
    QImage image(size.toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    WindTable::paint(painter, QRectF(QPointF(0, 0), size), {}, Qt::black);
    painter.end();
    // The dots of the first column, from top to bottom, are the seven class colours in order.
    QList<int> order;
    const int dotCentreX = 8 + 4;
    for (int y = 0; y < image.height(); ++y) {
        const QColor c = image.pixelColor(dotCentreX, y);
        const int k = WindColors::classes().indexOf(c);
        if (k >= 0 && (order.isEmpty() || order.last() != k))
            order.append(k);
    }
    QCOMPARE(order, (QList<int>{0, 1, 2, 3, 4, 5, 6}));
}

// The grid's measures are kept between calls; each change of what they come from (the
// numbers, the application's font) is measured afresh.
void TestChartViews::gridFollowsFontAndData()
{
    const WindDistribution few = {{RuleEstimate::months().value(0), {1, 1, 1, 1, 1, 1, 1}}};
    const WindDistribution many = {{RuleEstimate::months().value(0), {1, 1, 1, 1, 1, 1, 100000}}};
    const QSizeF small = WindTable::gridSize(few);
    QVERIFY(WindTable::gridSize(many).width() > small.width());
    QCOMPARE(WindTable::gridSize(few), small);
    QCOMPARE(WindTable::monthColumnsSize(few).width() + WindTable::labelColumnSize().width(),
             small.width());

    const QFont original = QGuiApplication::font();
    QFont larger = original;
    larger.setPointSizeF(QFontInfo(original).pointSizeF() * 2);
    QGuiApplication::setFont(larger);
    const QSizeF grown = WindTable::gridSize(few);
    QGuiApplication::setFont(original);
    QVERIFY(grown.width() > small.width() && grown.height() > small.height());
    QCOMPARE(WindTable::gridSize(few), small);
}

void TestChartViews::copyButtonReplacesClipboard()
{
    auto *html = new QMimeData;
    html->setHtml(u"<b>old</b>"_qs);
    html->setText(u"old"_qs);
    QGuiApplication::clipboard()->setMimeData(html);

    const WindDistribution distribution{{u"Feb"_qs, {3, 4, 5, 6, 7, 2, 1}}};
    WindTableView table(distribution);
    QCOMPARE(table.copyButton()->text(), u"Copia Dati Tabella"_qs);
    QTest::mouseClick(table.copyButton(), Qt::LeftButton);

    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->text(), WindTable::copyText(distribution));
    QVERIFY(!data->hasHtml());
    QVERIFY(table.copiedNotice());
    QCOMPARE(table.copyButton()->text(), u"Copiato!"_qs);
}

void TestChartViews::copiedNoticeEndsAfterTheFirstPress()
{
    ManualTimers timers;
    WindTableView table;
    table.setSingleShot(timers.singleShot());
    QSignalSpy spy(&table, &WindTableView::copiedNoticeChanged);

    QTest::mouseClick(table.copyButton(), Qt::LeftButton);
    timers.advance(1500ms);
    QVERIFY(table.copiedNotice());
    QTest::mouseClick(table.copyButton(), Qt::LeftButton);

    // The reset of the first press is not cancelled by the second one: the notice ends two
    // seconds after the first press.
    timers.advance(499ms);
    QVERIFY(table.copiedNotice());
    QCOMPARE(table.copyButton()->text(), u"Copiato!"_qs);
    timers.advance(1ms);
    QVERIFY(!table.copiedNotice());
    QCOMPARE(table.copyButton()->text(), u"Copia Dati Tabella"_qs);
    // The second press's reset finds the notice ended already.
    timers.advance(2000ms);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void TestChartViews::tabChoosesContent_data()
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

void TestChartViews::tabChoosesContent()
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

void TestChartViews::arrangementFollowsWidth_data()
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

void TestChartViews::arrangementFollowsWidth()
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

void TestChartViews::dataChangesUpdateInPlace()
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

// The wind charts keep the part that does not follow the data as an image; after any change
// they still show what their painter draws in one pass.
void TestChartViews::keptLayerDrawsWhatThePainterDraws_data()
{
    QTest::addColumn<bool>("newData");
    QTest::addColumn<QSize>("size");
    QTest::newRow("first paint") << false << QSize(317, 160);
    QTest::newRow("new data") << true << QSize(317, 160);
    QTest::newRow("other size") << false << QSize(260, 150);
    QTest::newRow("hidden and shown again") << false << QSize();
}

void TestChartViews::keptLayerDrawsWhatThePainterDraws()
{
    QFETCH(bool, newData);
    QFETCH(QSize, size);

    WindDistribution distribution =
        RuleEstimate::calculateMonthlyWindDistribution(2800, 41.9, 12.5, u"Lazio"_qs);
    WindRoseData rose =
        RuleEstimate::calculateWindRoseData(u"Roma (RM)"_qs, 2800, 41.9, 12.5, u"Lazio"_qs);
    WindChartView windChart(distribution);
    WindRoseChartView windRose(rose);
    for (QWidget *view : {static_cast<QWidget *>(&windChart), static_cast<QWidget *>(&windRose)})
        view->resize(317, 160);
    // Painted once before the change, so that a stale layer would show.
    windChart.grab();
    windRose.grab();

    if (size.isEmpty()) {
        // Taken off screen, as by another tab: the kept layer goes and comes back the same.
        for (QWidget *view :
             {static_cast<QWidget *>(&windChart), static_cast<QWidget *>(&windRose)}) {
            view->show();
            view->grab();
            view->hide();
            view->show();
        }
    } else {
        windChart.resize(size);
        windRose.resize(size);
    }
    if (newData) {
        distribution =
            RuleEstimate::calculateMonthlyWindDistribution(900, 45.5, 9.2, u"Lombardia"_qs);
        // Onto other rings as well.
        const int total = WindRoseChart::scaleFor(rose).fullRadiusValue == 400 ? 1200 : 300;
        rose.clear();
        for (int sector = 0; sector < 16; ++sector)
            rose.insert(sector, {total / 2 - sector * 5, total / 4, total / 8, sector * 5});
        windChart.setDistribution(distribution);
        windRose.setRoseData(rose);
    }
    QVERIFY(drawsLikeThePainter(
        windChart, [&](QPainter &p, const QRectF &r) { WindChart::paint(p, r, distribution); }));
    QVERIFY(drawsLikeThePainter(
        windRose, [&](QPainter &p, const QRectF &r) { WindRoseChart::paint(p, r, rose); }));
}

// A view taken off screen by the program keeps no layer; one merely minimised keeps it.
void TestChartViews::keptLayerIsDroppedWhenTakenOffScreen_data()
{
    QTest::addColumn<bool>("spontaneous");
    QTest::addColumn<int>("paintsAfterShowing");
    QTest::newRow("another tab shown") << false << 2;
    QTest::newRow("window minimised") << true << 1;
}

void TestChartViews::keptLayerIsDroppedWhenTakenOffScreen()
{
    QFETCH(bool, spontaneous);
    QFETCH(int, paintsAfterShowing);
    QWidget view;
    view.resize(40, 30);
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    ChartLayerCache cache;
    int paints = 0;
    const auto drawOnce = [&] {
        QPainter painter(&target);
        cache.draw(painter, view, 0, [&](QPainter &layer, const QRectF &area) {
            ++paints;
            layer.fillRect(area, Qt::red);
        });
    };
    drawOnce();
    drawOnce();
    QCOMPARE(paints, 1);
    QHideEvent hide;
    if (spontaneous)
        QSpontaneKeyEvent::setSpontaneous(&hide);
    ChartLayerCache::releaseOnHide(hide, cache);
    drawOnce();
    QCOMPARE(paints, paintsAfterShowing);
    QCOMPARE(target.pixel(20, 15), QColor(Qt::red).rgba());
}

// The physical tab builds the window's settings afresh with its content, and takes new details
// into the same views, so a change of settings never rebuilds the widget being edited.
void TestChartViews::physicalTab()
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

QTEST_MAIN(TestChartViews)
#include "tst_chartviews.moc"
