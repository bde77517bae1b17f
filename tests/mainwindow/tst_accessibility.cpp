#include "charts/WindTableView.h"
#include "controller/EstimateController.h"
#include "datafiles/ResourceRoot.h"
#include "engine/RuleEstimate.h"
#include "mainwindow/DetailsNotebookView.h"
#include "mainwindow/FocusRing.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/WindowViewState.h"
#include "style/Theme.h"
#include "support/OfflineServices.h"
#include "support/ShippedPhysicalData.h"
#include "support/WidgetLookup.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Every widget a Tab press reaches in `window`, in the order of the chain.
QList<QWidget *> tabStops(QWidget *window)
{
    QList<QWidget *> stops;
    for (QWidget *w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            !qobject_cast<FocusRing *>(w))
            stops.append(w);
    }
    return stops;
}

QString describe(const QWidget *w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName() + u' ' +
           w->accessibleName();
}

// Counts the pixels of `image` within `band` that are (nearly) `colour`.
int pixelsOf(const QImage &image, const QRect &band, const QColor &colour)
{
    int count = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <
                40)
                ++count;
        }
    }
    return count;
}

} // namespace

// The window as keyboard and screen-reader users meet it.
class TestAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> m_window;
    EstimateController *m_controller = nullptr;

    void open(QSize size)
    {
        m_window = std::make_unique<MainWindow>(new EstimateController(fixtureServices()));
        m_controller = m_window->controller();
        m_window->resize(size);
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_controller->setSelectedCountry(CountryId::Italy);
        // Twice: the first pass lays out what the new texts asked for.
        QApplication::processEvents();
        QApplication::processEvents();
    }

private Q_SLOTS:
    void cleanup() { m_window.reset(); }

    void tableShowsEveryMonthSideBySide_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280 x 860") << QSize(1280, 860);
        QTest::newRow("1600 x 980") << QSize(1600, 980);
        QTest::newRow("1024 x 700 (stacked)") << QSize(1024, 700);
    }

    void tableShowsEveryMonthSideBySide()
    {
        QFETCH(QSize, size);
        open(size);
        const bool wide = size.width() >= 1280;
        QCOMPARE(m_window->notebook()->arrangement() ==
                     DetailsNotebookView::Arrangement::SideBySide,
                 wide);
        auto *table = m_window->notebook()->findChild<WindTableView *>();
        QVERIFY(table);
        QCOMPARE(table->visibleMonths().size(), 12);
    }

    void speedClassesStayWhileTheMonthsScroll()
    {
        WindTableView table(
            RuleEstimate::calculateMonthlyWindDistribution(2800, {}, {}, QString()));
        table.resize(250, 300);
        table.show();
        QApplication::processEvents();
        QScrollBar *bar = table.scrollArea()->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const QStringList first = table.visibleMonths();
        QVERIFY(first.size() < 12);
        bar->setValue(bar->maximum());
        QApplication::processEvents();
        QVERIFY(table.visibleMonths().contains(table.visibleMonths().constLast()));
        QVERIFY(!table.visibleMonths().contains(first.constFirst()));
        // The classes stay at the left edge, in full.
        QCOMPARE(table.labelColumn()->mapTo(&table, QPoint(0, 0)).x(), 0);
        QVERIFY(table.labelColumn()->isVisible());
        QVERIFY(table.labelColumn()->width() >= table.labelColumn()->sizeHint().width());
    }

    // Every Tab stop gets a ring of the focus colour that is drawn on screen (WCAG 2.4.7).
    void everyTabStopShowsItsFocus()
    {
        open({1280, 860});
        const QList<QWidget *> stops = tabStops(m_window.get());
        QVERIFY(stops.size() >= 12);
        const QColor ringColour = Theme::color(Theme::ColorName::FocusRing);
        // Tab through the whole chain once, as a keyboard user does.
        QSet<QWidget *> reached;
        for (qsizetype press = 0; press <= stops.size(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *stop = QApplication::focusWidget();
            QVERIFY(stop);
            reached.insert(stop);
            FocusRing *ring = FocusRing::current();
            QVERIFY2(ring && ring->target() == stop, qPrintable(describe(stop)));
            const QImage image = m_window->grab().toImage();
            const QRect around(ring->mapTo(m_window.get(), QPoint(0, 0)), ring->size());
            // The ring's top and bottom lines, without the rounded corners.
            const QRect top(around.left() + 6, around.top(), around.width() - 12,
                            FocusRing::thickness);
            const QRect bottom(around.left() + 6, around.bottom() - FocusRing::thickness + 1,
                               around.width() - 12, FocusRing::thickness);
            const int expected = top.width() * top.height();
            QVERIFY2(pixelsOf(image, top, ringColour) > expected * 0.8, qPrintable(describe(stop)));
            QVERIFY2(pixelsOf(image, bottom, ringColour) > expected * 0.8,
                     qPrintable(describe(stop)));
        }
        for (QWidget *stop : stops)
            QVERIFY2(reached.contains(stop), qPrintable(describe(stop)));
        // A click does not draw it.
        auto *calculate = child<QPushButton>(*m_window, "calculateButton");
        QTest::mouseClick(calculate, Qt::LeftButton);
        QVERIFY(!FocusRing::current());
    }

    // A screen reader names every control and chart; the charts summarise what they show.
    void everyControlAndChartIsNamed()
    {
        open({1280, 860});
        QStringList unnamed;
        int charts = 0;
        std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            QWidget *widget = qobject_cast<QWidget *>(node->object());
            const bool shown = widget && widget->isVisible();
            const bool control = widget && (widget->focusPolicy() & Qt::TabFocus);
            const bool chart = node->role() == QAccessible::Chart;
            if (shown && (control || chart) && node->text(QAccessible::Name).trimmed().isEmpty())
                unnamed.append(describe(widget));
            if (shown && chart) {
                ++charts;
                if (node->text(QAccessible::Description).trimmed().isEmpty())
                    unnamed.append(describe(widget) + u" (no summary)"_qs);
            }
            for (int i = 0; i < node->childCount(); ++i) {
                if (QAccessibleInterface *child = node->child(i))
                    walk(child);
            }
        };
        walk(QAccessible::queryAccessibleInterface(m_window.get()));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_qs)));
        // The table, the monthly chart and the rose of the wind tab.
        QCOMPARE(charts, 3);
    }

    // A screen reader gets each result box's figures, not only its name.
    void resultsAreReadWithTheirFigures_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("figuresStart");
        QTest::newRow("wind") << u"resultBox"_qs << u"Produzione Lorda: "_qs;
        QTest::newRow("photovoltaic") << u"pvResultBox"_qs << u"Produzione Solare Lorda: "_qs;
        QTest::newRow("physical card") << u"physicalResultBox"_qs << u"Eolico: "_qs;
    }

    void resultsAreReadWithTheirFigures()
    {
        QFETCH(QString, box);
        QFETCH(QString, figuresStart);
        MainWindow window(new EstimateController(withShippedPhysicalData(fixtureServices())));
        window.show();
        window.controller()->setSelectedCountry(CountryId::Italy);
        window.controller()->setSelectedLocationLabel(u"Roma (RM)"_qs);
        auto *widget = window.findChild<QWidget *>(box);
        QVERIFY(widget);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(reader);
        QVERIFY(!reader->text(QAccessible::Name).isEmpty());
        const QString figures = reader->text(QAccessible::Description);
        QVERIFY2(figures.startsWith(figuresStart), qPrintable(figures));
        QVERIFY(figures.contains(u" kWh/anno"_qs));
        // The figures follow the estimate.
        window.controller()->setQuantityString(u"3"_qs);
        QVERIFY(reader->text(QAccessible::Description) != figures);
    }

    // Every picker and field is announced with the caption beside it.
    void controlsAreAnnouncedWithTheirLabels_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("label");
        QTest::newRow("country") << u"countryPicker"_qs << u"Nazione"_qs;
        QTest::newRow("place") << u"placePicker"_qs << u"Località Selezionata"_qs;
        QTest::newRow("quantity") << u"quantityField"_qs << u"Quantità Turbine"_qs;
        QTest::newRow("search") << u"searchField"_qs << u"Cerca Località"_qs;
        QTest::newRow("turbine setting") << u"turbineSetting"_qs << u"Turbina"_qs;
        QTest::newRow("site setting") << u"siteSetting"_qs << u"Tipo di sito"_qs;
    }

    void controlsAreAnnouncedWithTheirLabels()
    {
        QFETCH(QString, control);
        QFETCH(QString, label);
        open(QSize(1280, 860));
        m_window->viewState()->setDetailsTab(WindowViewState::DetailsTab::Physical);
        QApplication::processEvents();
        auto *widget = m_window->findChild<QWidget *>(control);
        QVERIFY(widget);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(reader);
        QStringList labels;
        for (const auto &[other, relation] : reader->relations(QAccessible::Label))
            labels.append(other->text(QAccessible::Name));
        QVERIFY2(labels.contains(label), qPrintable(labels.join(u" | "_qs)));
    }

    // The buttons below the results stay where they are whatever the result says.
    void resultButtonsStayPut()
    {
        open({1280, 860});
        auto *calculate = child<QPushButton>(*m_window, "calculateButton");
        const auto top = [&] { return calculate->mapTo(m_window.get(), QPoint(0, 0)).y(); };
        const int placed = top();
        m_controller->setQuantityString(u"0"_qs); // a one-line refusal
        QApplication::processEvents();
        QCOMPARE(top(), placed);
        m_controller->setQuantityString(u"2"_qs);
        m_controller->setSelectedCountry(CountryId::Vatican);
        QApplication::processEvents();
        QCOMPARE(top(), placed);
    }

    void copyResultSaysCopied()
    {
        open({1280, 860});
        auto *copy = child<QPushButton>(*m_window, "copyButton");
        const QString label = copy->text();
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(copy->text(), u"Copiato!"_qs);
        QCOMPARE(QGuiApplication::clipboard()->text(), m_controller->copyText());
        // The notice ends with its timer (stepped here instead of waiting two seconds).
        auto *timer = child<QTimer>(*m_window, "copiedNoticeTimer");
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 2000);
        timer->start(0);
        QTRY_COMPARE(copy->text(), label);
    }

    void longPickerEntriesHaveTheirWholeTextAsTooltip()
    {
        open({1280, 860});
        m_controller->setSelectedCountry(CountryId::Online);
        QApplication::processEvents();
        auto *places = child<QComboBox>(*m_window, "placePicker");
        QCOMPARE(places->toolTip(), CountryCatalogue::onlinePlaceholder());
        m_controller->setSelectedCountry(CountryId::Italy);
        QApplication::processEvents();
        QCOMPARE(places->toolTip(), m_controller->selectedLocationLabel());
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
