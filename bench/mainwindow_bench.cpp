// The controller's flows on the shipped table and outlines, alone and with the main window
// attached (shown on the offscreen platform, so every change repaints what it touches), each
// beside the floor that the same work cannot go below.
#include "controller/EstimateController.h"
#include "controller/TextOrder.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceRoot.h"
#include "geodata/GeoJson.h"
#include "mainwindow/DetailsNotebookView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/PhysicalDetailsView.h"
#include "mainwindow/PhysicalResultCard.h"
#include "mainwindow/WindowViewState.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

const CountryId italy = CountryId::Italy;

QByteArray readResource(const QString &name, const QString &extension)
{
    QFile file(ResourceRoot().path(name, extension).value_or(QString()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A controller as the shown window leaves it: table loaded, "Altre località online" chosen.
std::unique_ptr<EstimateController> startedController()
{
    auto controller =
        std::make_unique<EstimateController>(ControllerServices{&OfflineDataStore::shared()});
    controller->loadPlaceTable();
    return controller;
}

std::unique_ptr<EstimateController> italyController()
{
    auto controller = startedController();
    controller->setSelectedCountry(italy);
    return controller;
}

// Lets the window handle what a change posted, its repaint of what changed included.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The main window on `controller`, shown, with what showing it posted handled.
std::unique_ptr<MainWindow> shownWindow(std::unique_ptr<EstimateController> controller)
{
    auto window = std::make_unique<MainWindow>(controller.release());
    window->show();
    settle();
    return window;
}

// Two shipped places to choose in turn, so that every choice is a change.
const QString places[2] = {u"Roma (RM)"_qs, u"Milano (MI)"_qs};

// False, with the benchmark skipped, when the table does not hold both places.
bool placesLoaded(benchmark::State &state, const EstimateController &controller)
{
    if (controller.allLocations().contains(places[0]) &&
        controller.allLocations().contains(places[1]))
        return true;
    state.SkipWithError("comuni_italia.csv not available");
    return false;
}

// Typing the third letter and deleting it again.
const QString keystrokeTexts[2] = {u"ro"_qs, u"rom"_qs};

// Lets the window handle what a change posted until nothing is left: the layout passes and
// the repaints they cause, however many rounds of posted events they take.
void settleFully()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int round = 0; round < 16 && dispatcher->processEvents(QEventLoop::AllEvents); ++round) {
    }
}

// Records the areas the widgets paint while it is on, so that a floor can paint the same areas
// again with nothing changed: no new data, no layout pass.
class RepaintRecorder : public QObject
{
public:
    RepaintRecorder() { QCoreApplication::instance()->installEventFilter(this); }
    ~RepaintRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }

    void start()
    {
        m_painted.clear();
        m_recording = true;
    }
    // Keeps the areas of the widgets painted on their own account: those with no painted
    // widget inside. Their parents painted behind them, as they will again.
    void stop()
    {
        m_recording = false;
        m_own.clear();
        for (const auto &painted : m_painted) {
            const auto &widget = painted.first;
            const auto &region = painted.second;
            const bool holdsAnother =
                std::any_of(m_painted.cbegin(), m_painted.cend(), [&](const auto &other) {
                    return other.first && other.first != widget &&
                           widget->isAncestorOf(other.first);
                });
            if (widget && widget->isVisible() && !holdsAnother)
                m_own.append({widget, region});
        }
    }
    qsizetype paintEvents() const { return m_painted.size(); }

    // Asks for those areas again and lets the window paint them, parents behind included.
    void repaintRecorded() const
    {
        for (const auto &[widget, region] : m_own) {
            if (widget)
                widget->update(region);
        }
        settleFully();
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (m_recording && event->type() == QEvent::Paint && object->isWidgetType())
            m_painted.append(
                {static_cast<QWidget *>(object), static_cast<QPaintEvent *>(event)->region()});
        return false;
    }

private:
    bool m_recording = false;
    QList<std::pair<QPointer<QWidget>, QRegion>> m_painted;
    QList<std::pair<QPointer<QWidget>, QRegion>> m_own;
};

// A change in the shown window beside its floor, in turn on every iteration and timed by the
// thread's CPU time: `prepare` (untimed) sets the state the change starts from, `path` makes
// the change until it is painted, and the floor does `least`, the least data work the change
// needs, then paints what the path painted once more, with nothing changed.
template <typename Prepare, typename Path, typename Least>
void pairedWithItsRepaint(benchmark::State &state, Prepare prepare, Path path, Least least)
{
    RepaintRecorder recorder;
    double pathSeconds = 0.0;
    double floorSeconds = 0.0;
    double paintEvents = 0.0;
    for (auto _ : state) {
        prepare();
        recorder.start();
        const double start = threadSeconds();
        path();
        const double middle = threadSeconds();
        recorder.stop();
        least();
        recorder.repaintRecorded();
        const double end = threadSeconds();
        pathSeconds += middle - start;
        floorSeconds += end - middle;
        paintEvents += double(recorder.paintEvents());
        state.SetIterationTime(middle - start);
    }
    const double n = double(state.iterations());
    state.counters["path_ms"] = pathSeconds / n * 1e3;
    state.counters["floor_ms"] = floorSeconds / n * 1e3;
    state.counters["ratio"] = floorSeconds > 0.0 ? pathSeconds / floorSeconds : 0.0;
    state.counters["paint_events"] = paintEvents / n;
}

// ---- Opening a window in a running program ----

// A new main window until its first paint: controller, widgets, the table load on show and
// the first frame. Unlike the whole-process start-up of app_bench, the libraries, fonts,
// plugins and world outlines are already loaded.
void openWindow(benchmark::State &state)
{
    for (auto _ : state) {
        auto window = std::make_unique<MainWindow>(
            new EstimateController(ControllerServices{&OfflineDataStore::shared()}));
        window->show();
        window->repaint();
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(openWindow)->Unit(benchmark::kMillisecond);

// ---- Choosing "Italia": place list, both outline files, wind map, calculation ----

// The choice with both outline files read (as the region and province maps read them); the
// floor, timed in turn on every iteration, reads the same bytes of the compact outline files.
void chooseItalia(benchmark::State &state)
{
    std::size_t places = 0;
    double pathSeconds = 0.0;
    double floorSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<EstimateController> controller = startedController();
        state.ResumeTiming();
        const double start = threadSeconds();
        controller->setSelectedCountry(italy);
        benchmark::DoNotOptimize(controller->regionMapData().has_value());
        benchmark::DoNotOptimize(controller->provinceMapData().has_value());
        const double middle = threadSeconds();
        benchmark::DoNotOptimize(readResource(u"regioni"_qs, u"outlines"_qs).size());
        benchmark::DoNotOptimize(readResource(u"province"_qs, u"outlines"_qs).size());
        const double end = threadSeconds();
        pathSeconds += middle - start;
        floorSeconds += end - middle;
        state.SetIterationTime(middle - start);
        state.PauseTiming();
        places = std::size_t(controller->filteredLocationNames().size());
        controller.reset();
        state.ResumeTiming();
    }
    if (places == 0)
        state.SkipWithError("comuni_italia.csv not available");
    const double n = double(state.iterations());
    state.counters["path_ms"] = pathSeconds / n * 1e3;
    state.counters["floor_ms"] = floorSeconds / n * 1e3;
    state.counters["ratio"] = floorSeconds > 0.0 ? pathSeconds / floorSeconds : 0.0;
    state.counters["places"] = double(places);
}
BENCHMARK(chooseItalia)->Unit(benchmark::kMillisecond)->UseManualTime();

// Reading the two GeoJSON files and decoding them into the outline model, as the choice did
// before the compact form.
void chooseItaliaDecode(benchmark::State &state)
{
    for (auto _ : state) {
        const auto regions = GeoMapData::decode(readResource(u"regioni"_qs, u"json"_qs));
        const auto provinces = GeoMapData::decode(readResource(u"province"_qs, u"json"_qs));
        benchmark::DoNotOptimize(regions);
        benchmark::DoNotOptimize(provinces);
    }
}
BENCHMARK(chooseItaliaDecode)->Unit(benchmark::kMillisecond);

// The same choice in the shown window, painted, coming from the globe each time; the floor
// reads the bytes of the compact outline files and paints the same areas again.
void chooseItaliaInWindow(benchmark::State &state)
{
    const std::unique_ptr<MainWindow> window = shownWindow(startedController());
    EstimateController *controller = window->controller();
    pairedWithItsRepaint(
        state,
        [&] {
            controller->setSelectedCountry(CountryId::Online);
            settleFully();
        },
        [&] {
            controller->setSelectedCountry(italy);
            settle();
        },
        [] {
            benchmark::DoNotOptimize(readResource(u"regioni"_qs, u"outlines"_qs).size());
            benchmark::DoNotOptimize(readResource(u"province"_qs, u"outlines"_qs).size());
        });
}
BENCHMARK(chooseItaliaInWindow)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- Choosing an offline place until its texts and chart data are written ----

void choosePlace(benchmark::State &state)
{
    std::unique_ptr<EstimateController> controller = italyController();
    if (!placesLoaded(state, *controller))
        return;
    int next = 0;
    for (auto _ : state) {
        controller->setSelectedLocationLabel(places[next]);
        next = 1 - next;
        benchmark::DoNotOptimize(controller->resultText().constData());
    }
}
BENCHMARK(choosePlace)->Unit(benchmark::kMicrosecond);

// The same in the shown window, with the sidebar, map and charts repainted; the floor paints
// the same areas again.
void choosePlaceInWindow(benchmark::State &state)
{
    const std::unique_ptr<MainWindow> window = shownWindow(italyController());
    EstimateController *controller = window->controller();
    if (!placesLoaded(state, *controller))
        return;
    int next = 0;
    pairedWithItsRepaint(
        state, [] {},
        [&] {
            controller->setSelectedLocationLabel(places[next]);
            next = 1 - next;
            settle();
        },
        [] {});
}
BENCHMARK(choosePlaceInWindow)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- One keystroke in the search field with "Italia" chosen ----

// The least a filter must do: one pass over the labels' precomputed search forms, keeping the
// labels that hold the typed text.
void leastFilter(const QStringList &labels, const QStringList &forms, const QString &typed)
{
    const QString needle = TextOrder::searchForm(typed);
    QStringList kept;
    for (qsizetype i = 0; i < forms.size(); ++i) {
        if (forms[i].contains(needle))
            kept.append(labels[i]);
    }
    benchmark::DoNotOptimize(kept.constData());
}

// One keystroke per iteration; each one filters the whole table and calculates the first
// match. The floor, timed in turn, is the least a filter must do: one pass over Italy's
// precomputed search forms, keeping the labels that hold the typed text.
void keystroke(benchmark::State &state)
{
    std::unique_ptr<EstimateController> controller = italyController();
    const QStringList labels = controller->filteredLocationNames();
    QStringList forms;
    for (const QString &label : labels)
        forms.append(TextOrder::searchForm(label));
    int next = 0;
    interleaved(
        state,
        [&] {
            controller->setSearchText(keystrokeTexts[next]);
            benchmark::DoNotOptimize(controller->filteredLocationNames().constData());
        },
        [&] {
            leastFilter(labels, forms, keystrokeTexts[next]);
            next = 1 - next;
        });
    state.counters["labels"] = double(labels.size());
}
BENCHMARK(keystroke)->Unit(benchmark::kMicrosecond)->UseManualTime();

void sendKey(QWidget *widget, Qt::Key key, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// The same keystroke typed into the search field of the shown window (the third letter, then
// Backspace), until the place picker is refilled, the results are laid out and everything
// that changed is repainted. The floor is the window without the relayout: the least filter
// (as the keystroke's floor above), then the same areas painted again.
void keystrokeInWindow(benchmark::State &state)
{
    const std::unique_ptr<MainWindow> window = shownWindow(italyController());
    auto *field = window->findChild<QLineEdit *>(u"searchField"_qs);
    if (!field) {
        state.SkipWithError("search field not found");
        return;
    }
    const QStringList labels = window->controller()->filteredLocationNames();
    QStringList forms;
    for (const QString &label : labels)
        forms.append(TextOrder::searchForm(label));
    field->setFocus();
    field->setText(keystrokeTexts[0]);
    settleFully();
    int next = 1;
    pairedWithItsRepaint(
        state, [] {},
        [&] {
            if (next == 1)
                sendKey(field, Qt::Key_M, u"m"_qs);
            else
                sendKey(field, Qt::Key_Backspace, QString());
            settleFully();
        },
        [&] {
            leastFilter(labels, forms, keystrokeTexts[next]);
            next = 1 - next;
        });
    if (window->controller()->searchText() != keystrokeTexts[1 - next])
        state.SkipWithError("the keystrokes did not reach the controller");
}
BENCHMARK(keystrokeInWindow)->Unit(benchmark::kMillisecond)->UseManualTime();

// ---- A change of the physical estimate's settings, to the redrawn tab ----

// The shown window on the physical estimate's tab for Roma, with the shipped climate and
// turbines. Each iteration moves the hub a metre up or down as the settings panel does
// (estimate, card, both charts and the panel redrawn); the floor, timed right after it,
// repaints the same tab and card without any change.
void physicalSettingsInWindow(benchmark::State &state)
{
    auto controller = std::make_unique<EstimateController>(
        ControllerServices{&OfflineDataStore::shared(), nullptr, nullptr, &PhysicalData::shared()});
    controller->loadPlaceTable();
    controller->setSelectedCountry(italy);
    const std::unique_ptr<MainWindow> window = shownWindow(std::move(controller));
    EstimateController *view = window->controller();
    if (!placesLoaded(state, *view))
        return;
    view->setSelectedLocationLabel(places[0]);
    window->viewState()->setDetailsTab(WindowViewState::DetailsTab::Physical);
    settle();
    auto *details = window->notebook()->findChild<PhysicalDetailsView *>();
    auto *card = window->findChild<PhysicalResultCard *>();
    if (!view->physicalEstimate() || !details || !card) {
        state.SkipWithError("physical estimate or its tab not available");
        return;
    }
    int next = 0;
    interleaved(
        state,
        [&] {
            PhysicalSettings settings = view->physicalSettings();
            settings.hubHeightM = next == 0 ? 16.0 : 15.0;
            next = 1 - next;
            view->setPhysicalSettings(settings);
            settle();
        },
        [&] {
            details->update();
            card->update();
            settle();
        });
}
BENCHMARK(physicalSettingsInWindow)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QApplication>(argc, argv);
}
