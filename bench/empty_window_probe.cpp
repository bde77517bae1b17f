// The floor of app_bench's whole-process figures: an empty Qt main window of the application
// window's size, in a program that links nothing but Qt Widgets.
//
//   ventoria_empty_probe startup   exits at once after the window's first paint
//   ventoria_empty_probe memory    reports its resident memory after the first paint
#include "ProbeSupport.h"

#include <QMainWindow>

#include <cstring>

int main(int argc, char *argv[])
{
    const bool memory = argc == 2 && std::strcmp(argv[1], "memory") == 0;
    if (argc != 2 || (!memory && std::strcmp(argv[1], "startup") != 0)) {
        std::fputs("usage: ventoria_empty_probe startup|memory\n", stderr);
        return 2;
    }
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    QMainWindow window;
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
