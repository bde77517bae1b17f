// A bench-only program that opens a window the way the application does (or an empty Qt main
// window, the floor) and reports one measurement on standard output as "name value" lines.
// app_bench starts it once per measurement, so every figure comes from a fresh process.
//
//   ventoria_probe startup app|empty        exits at once after the window's first paint
//   ventoria_probe memory app|empty         resident memory after the first paint; for the app
//                                           after choosing "Italia" and opening every tab
//   ventoria_probe idle-cpu app MILLISECONDS  CPU time of the idle window over that wall time
#include "globe_maps/GlobeView.h"
#include "mainwindow/ContentView.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MapAreaView.h"
#include "shell/Orvane_VentoriaApp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>

namespace {

// Calls `then` once, from the event loop, after the first paint pass of `window` is over.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *window, std::function<void()> then)
        : m_window(window), m_then(std::move(then))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched == m_window) {
            m_seen = true;
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { m_then(); });
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_then;
    bool m_seen = false;
};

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

double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Ends the process without tearing the window down, which neither measurement includes.
[[noreturn]] void report(const char *lines)
{
    std::fputs(lines, stdout);
    std::fflush(stdout);
    std::_Exit(0);
}

// Lets the window handle everything that a change caused, paint included.
void settle(QWidget *window)
{
    QCoreApplication::processEvents();
    window->repaint();
    QCoreApplication::processEvents();
}

void chooseItaliaAndOpenEveryTab(MainWindow *window)
{
    ContentView *controller = window->controller();
    controller->setSelectedCountry(u"Italia"_qs);
    settle(window);
    for (qint64 tab : {0, 1, 2}) {
        controller->setActiveTab(tab);
        settle(window);
    }
    for (qint64 tab : {1, 0}) {
        controller->setActiveDetailsTab(tab);
        settle(window);
    }
}

int usage()
{
    std::fputs("usage: ventoria_probe startup|memory app|empty\n"
               "       ventoria_probe idle-cpu app MILLISECONDS\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return usage();
    const QByteArray mode = argv[1];
    const bool app = std::strcmp(argv[2], "app") == 0;
    if (!app && std::strcmp(argv[2], "empty") != 0)
        return usage();
    if (mode != "startup" && mode != "memory" && !(mode == "idle-cpu" && app && argc == 4))
        return usage();

    int qtArgc = 1;
    QApplication qtApp(qtArgc, argv);
    QWidget *window = nullptr;
    // The application's own start, as its entry does it.
    std::unique_ptr<Orvane_VentoriaApp> application;
    std::unique_ptr<QMainWindow> emptyWindow;
    if (app) {
        QApplication::setApplicationName(u"Orvane Ventoria"_qs);
        application = std::make_unique<Orvane_VentoriaApp>();
        window = application->openWindow();
    } else {
        emptyWindow = std::make_unique<QMainWindow>();
        emptyWindow->resize(1280, 860);
        emptyWindow->show();
        window = emptyWindow.get();
    }

    static char line[256];
    std::function<void()> measure;
    if (mode == "startup") {
        measure = [] { report(""); };
    } else if (mode == "memory") {
        measure = [window, app] {
            if (app)
                chooseItaliaAndOpenEveryTab(static_cast<MainWindow *>(window));
            std::snprintf(line, sizeof line, "rss_bytes %.0f\n", residentBytes());
            report(line);
        };
    } else {
        const int milliseconds = std::atoi(argv[3]);
        measure = [window, milliseconds] {
            auto *main = static_cast<MainWindow *>(window);
            GlobeView *globe = main->mapArea()->globe();
            if (!globe)
                report("error no globe on screen\n");
            auto *frames = new PaintCounter(globe);
            // One second for what the start left behind, then the measured span.
            QTimer::singleShot(1000, [frames, milliseconds] {
                frames->count = 0;
                const double cpuStart = cpuSeconds();
                auto *wall = new QElapsedTimer;
                wall->start();
                QTimer::singleShot(milliseconds, Qt::PreciseTimer, [frames, cpuStart, wall] {
                    const double cpu = cpuSeconds() - cpuStart;
                    const double seconds = double(wall->nsecsElapsed()) / 1e9;
                    std::snprintf(line, sizeof line,
                                  "cpu_seconds %.6f\nwall_seconds %.6f\nglobe_frames %d\n", cpu,
                                  seconds, frames->count);
                    report(line);
                });
            });
        };
    }
    FirstPaint firstPaint(window, measure);
    return QApplication::exec();
}
