// The floors of app_bench's window figures, in a program that links nothing but Qt Widgets:
// an empty main window of the application window's size, or the same window with a menu bar
// and a label (text laid out, so the font database is loaded as in any window with text).
//
//   ventoria_empty_probe startup|startup-text   exits at once after the window's first paint
//   ventoria_empty_probe memory|memory-text     reports its resident memory after that paint
#include "ProbeSupport.h"

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

#include <cstring>

int main(int argc, char *argv[])
{
    const char *mode = argc == 2 ? argv[1] : "";
    const bool memory = std::strncmp(mode, "memory", 6) == 0;
    const bool text =
        std::strcmp(mode, "startup-text") == 0 || std::strcmp(mode, "memory-text") == 0;
    if (!text && std::strcmp(mode, "startup") != 0 && std::strcmp(mode, "memory") != 0) {
        std::fputs("usage: ventoria_empty_probe startup|startup-text|memory|memory-text\n", stderr);
        return 2;
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QMainWindow window;
    if (text) {
        window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("Esci"));
        window.setCentralWidget(new QLabel(QStringLiteral("Orvane Ventoria"), &window));
    }
    window.resize(1280, 860);
    window.show();
    probe::FirstPaint firstPaint(&window, [memory] {
        static char line[64];
        if (memory)
            std::snprintf(line, sizeof line, "rss_bytes %.0f\n", probe::residentBytes());
        probe::report(memory ? line : "");
    });
    return QApplication::exec();
}
