#pragma once

// What every in-process benchmark program shares: its entry point and the timing of a path
// beside its floor.

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

#include <time.h> // NOLINT(modernize-deprecated-headers): clock_gettime is POSIX, not C++

// Runs the benchmarks named on the command line inside an `Application` (QGuiApplication for
// painting into images, QApplication for widgets), on the offscreen platform with a
// 1920 × 1080 screen unless another platform is chosen.
template <typename Application>
int runBenchmarks(int &argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", VENTORIA_BENCH_PLATFORM);
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Runs `path` and `floor` in turn on every iteration, so that both see the same machine load
// (interleaved pairs), timed by the thread's CPU time; the path's time is the benchmark's
// (use UseManualTime), and both means and their ratio are counters.
template <typename Path, typename Floor>
void interleaved(benchmark::State &state, Path path, Floor floor)
{
    double pathSeconds = 0.0;
    double floorSeconds = 0.0;
    for (auto _ : state) {
        const double start = threadSeconds();
        path();
        const double middle = threadSeconds();
        floor();
        const double end = threadSeconds();
        pathSeconds += middle - start;
        floorSeconds += end - middle;
        state.SetIterationTime(middle - start);
    }
    const double n = double(state.iterations());
    state.counters["path_ms"] = pathSeconds / n * 1e3;
    state.counters["floor_ms"] = floorSeconds / n * 1e3;
    state.counters["ratio"] = floorSeconds > 0.0 ? pathSeconds / floorSeconds : 0.0;
}
