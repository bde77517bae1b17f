#pragma once

// What every in-process benchmark program shares: its entry point.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

// Runs the benchmarks named on the command line inside an `Application` (QGuiApplication for
// painting into images, QApplication for widgets), on the offscreen platform unless another
// one is chosen.
template <typename Application>
int runBenchmarks(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
