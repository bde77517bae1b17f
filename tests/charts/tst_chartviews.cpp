#include "charts/ChartLayerCache.h"
#include "charts/SolarChartView.h"
#include "charts/WindChartView.h"
#include "charts/WindRoseChartView.h"
#include "charts/WindTableView.h"
#include "engine/RuleEstimate.h"
#include "engine/WindRange.h"
#include "style/WindColors.h"
#include "support/ManualTimers.h"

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
        const int k = int(WindColors::classes().indexOf(c));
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
    QCOMPARE(WindTable::Layout(few).monthColumnsSize().width() +
                 WindTable::Layout({}).labelColumnSize().width(),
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

QTEST_MAIN(TestChartViews)
#include "tst_chartviews.moc"
