// The application's window for app_bench's whole-process figures: it starts exactly as the
// application's entry does (icon, controller, window, menus, sheet, show), then measures.
//
//   ventoria_probe startup                exits at once after the window's first paint
//   ventoria_probe memory                 resident memory after choosing "Italia" and opening
//                                         every map and details tab ("Stima Fisica" included)
//   ventoria_probe idle-cpu MILLISECONDS  CPU time of the idle window over that wall time
#include "ProbeSupport.h"

#include "controller/EstimateController.h"
#include "globe_maps/GlobeView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MapAreaView.h"
#include "mainwindow/WindowViewState.h"
#include "shell/Application.h"

#include <QElapsedTimer>

#include <cstring>

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Lets the window handle everything that a change caused, and paints all of it.
void settle(QWidget *window)
{
    QCoreApplication::processEvents();
    window->repaint();
    QCoreApplication::processEvents();
}

void chooseItaliaAndOpenEveryTab(MainWindow *window)
{
    EstimateController *controller = window->controller();
    controller->setSelectedCountry(CountryId::Italy);
    settle(window);
    using MapTab = WindowViewState::MapTab;
    using DetailsTab = WindowViewState::DetailsTab;
    for (MapTab tab : {MapTab::Regions, MapTab::Provinces, MapTab::Wind}) {
        window->viewState()->setMapTab(tab);
        settle(window);
    }
    // The solar tab, the physical estimate's tab ("Stima Fisica") and back to the wind tab.
    for (DetailsTab tab : {DetailsTab::Solar, DetailsTab::Physical, DetailsTab::Wind}) {
        window->viewState()->setDetailsTab(tab);
        settle(window);
    }
}

char line[256];

void reportMemory(MainWindow *window)
{
    chooseItaliaAndOpenEveryTab(window);
    std::snprintf(line, sizeof line, "rss_bytes %.0f\n", probe::residentBytes());
    probe::report(line);
}

// One second for what the start left behind, then the CPU time over `milliseconds` of wall time.
void reportIdleCpu(MainWindow *window, int milliseconds)
{
    GlobeView *globe = window->mapArea()->globe();
    if (!globe)
        probe::report("error no-globe-on-screen\n");
    auto *frames = new PaintCounter(globe);
    QTimer::singleShot(1000, [frames, milliseconds] {
        frames->count = 0;
        const double cpuStart = probe::cpuSeconds();
        auto *wall = new QElapsedTimer;
        wall->start();
        QTimer::singleShot(milliseconds, Qt::PreciseTimer, [frames, cpuStart, wall] {
            const double cpu = probe::cpuSeconds() - cpuStart;
            const double seconds = double(wall->nsecsElapsed()) / 1e9;
            std::snprintf(line, sizeof line,
                          "cpu_seconds %.6f\nwall_seconds %.6f\nglobe_frames %d\n", cpu, seconds,
                          frames->count);
            probe::report(line);
        });
    });
}

} // namespace

int main(int argc, char *argv[])
{
    const char *mode = argc >= 2 ? argv[1] : "";
    const bool startup = argc == 2 && std::strcmp(mode, "startup") == 0;
    const bool memory = argc == 2 && std::strcmp(mode, "memory") == 0;
    const bool idleCpu = argc == 3 && std::strcmp(mode, "idle-cpu") == 0;
    if (!startup && !memory && !idleCpu) {
        std::fputs("usage: ventoria_probe startup|memory|idle-cpu MILLISECONDS\n", stderr);
        return 2;
    }
    const int milliseconds = idleCpu ? std::atoi(argv[2]) : 0;

    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QApplication::setApplicationName(u"Orvane Ventoria"_qs);
    Application application(Application::defaultServices());
    MainWindow *window = application.openWindow();

    probe::FirstPaint firstPaint(window, [=] {
        if (memory)
            reportMemory(window);
        else if (idleCpu)
            reportIdleCpu(window, milliseconds);
        else
            probe::report("");
    });
    return QApplication::exec();
}
