// Whole-process measurements: each iteration starts the application's probe and its floors
// one after the other (interleaved pairs, so that all of them see the same load) and reads
// what they report. ventoria_probe opens the window exactly as the application does; the
// floors are ventoria_empty_probe (an empty main window, or one with a menu bar and a label)
// and ventoria_core_probe (a QCoreApplication that does nothing), the estimator's floor.
// The windows run on the offscreen platform with a 1920 × 1080 screen unless
// QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

// A probe that fails is a fault, not a slow figure: the program then exits with an error, so
// that the smoke run in the test suite reports it.
bool probeFailed = false;

std::string besideThis(const std::string &name)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

struct Run
{
    std::vector<std::string> argv;
    // Replaces QT_QPA_PLATFORM for this run when not empty.
    std::string platform;
    // Further "NAME=value" entries of this run's environment.
    std::vector<std::string> environment = {};
};

Run probe(const std::string &name, std::vector<std::string> arguments)
{
    Run run{{besideThis(name)}, {}};
    run.argv.insert(run.argv.end(), arguments.begin(), arguments.end());
    return run;
}

struct Result
{
    double milliseconds = 0.0;
    std::map<std::string, double> values;
};

// Runs to the end; the wall time from spawn to exit and the probe's "name value" lines (the
// estimator's JSON is read and dropped). A failure is reported in `error`.
Result execute(const Run &run, std::string *error)
{
    std::vector<char *> argv;
    for (const std::string &argument : run.argv)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> replaced = run.environment;
    if (!run.platform.empty())
        replaced.push_back("QT_QPA_PLATFORM=" + run.platform);
    const auto isReplaced = [&replaced](const char *entry) {
        for (const std::string &given : replaced) {
            const std::size_t name = given.find('=') + 1;
            if (std::strncmp(entry, given.c_str(), name) == 0)
                return true;
        }
        return false;
    };
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        if (!isReplaced(*entry))
            environment.emplace_back(*entry);
    }
    environment.insert(environment.end(), replaced.begin(), replaced.end());
    std::vector<char *> envp;
    envp.reserve(environment.size() + 1);
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        *error = "pipe failed";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        *error = "cannot start " + run.argv[0];
        probeFailed = true;
        return {};
    }
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Result result;
    result.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = run.argv[0] + " failed";
        probeFailed = true;
        return {};
    }
    if (output.starts_with('{'))
        return result;
    std::istringstream lines(output);
    std::string name;
    std::string value;
    while (lines >> name >> value) {
        if (name == "error") {
            *error = value;
            probeFailed = true;
            return {};
        }
        result.values[name] = std::strtod(value.c_str(), nullptr);
    }
    return result;
}

// Runs the path and its floors in turn on every iteration. The path's figure (its wall time,
// or the reported value `value` when given) is the benchmark's time in milliseconds; each
// run's figure, averaged, is a counter of its name.
void pairs(benchmark::State &state, const std::vector<std::pair<std::string, Run>> &runs,
           const std::string &value = {})
{
    std::map<std::string, double> sums;
    std::string error;
    for (auto _ : state) {
        for (const auto &[name, run] : runs) {
            const Result result = execute(run, &error);
            if (!error.empty()) {
                state.SkipWithError(error.c_str());
                return;
            }
            const double figure = value.empty() ? result.milliseconds : result.values.at(value);
            sums[name] += figure;
            if (&run == &runs.front().second)
                state.SetIterationTime(result.milliseconds / 1e3);
        }
    }
    for (const auto &[name, sum] : sums)
        state.counters[name] = sum / double(state.iterations());
    const double path = sums[runs.front().first];
    for (auto it = runs.begin() + 1; it != runs.end(); ++it)
        state.counters["ratio_" + it->first] = sums[it->first] > 0 ? path / sums[it->first] : 0.0;
}

// Start of the process to the end of the window's first paint, the teardown left out.
void startup(benchmark::State &state)
{
    pairs(state, {{"app_ms", probe("ventoria_probe", {"startup"})},
                  {"empty_ms", probe("ventoria_empty_probe", {"startup"})},
                  {"text_ms", probe("ventoria_empty_probe", {"startup-text"})}});
}
BENCHMARK(startup)->Unit(benchmark::kMillisecond)->UseManualTime();

// Resident memory: the app after choosing "Italia" and opening every map and details tab,
// against the window with a menu bar and a label after its first paint.
void residentMemory(benchmark::State &state)
{
    pairs(state,
          {{"app_bytes", probe("ventoria_probe", {"memory"})},
           {"text_bytes", probe("ventoria_empty_probe", {"memory-text"})},
           {"empty_bytes", probe("ventoria_empty_probe", {"memory"})}},
          "rss_bytes");
}
BENCHMARK(residentMemory)->Unit(benchmark::kMillisecond)->UseManualTime();

// The headless estimator for one shipped place, start to exit, against a QCoreApplication
// that does nothing; beside them the full program doing the same run, which is what one
// program for every run would cost (the figure that keeps the estimator two programs).
void estimator(benchmark::State &state)
{
    pairs(state, {{"estimate_ms", Run{{VENTORIA_ESTIMATOR, "--place", "Roma (RM)"}, {}}},
                  {"full_ms", Run{{VENTORIA_FULL_ESTIMATOR, "--place", "Roma (RM)"}, {}}},
                  {"core_ms", probe("ventoria_core_probe", {})}});
}
BENCHMARK(estimator)->Unit(benchmark::kMillisecond)->UseManualTime();

// The estimator for a point on land (Rome's position, not its row), against the same floor.
void pointEstimator(benchmark::State &state)
{
    pairs(state, {{"estimate_ms", Run{{VENTORIA_ESTIMATOR, "--point", "41.9", "12.5"}, {}}},
                  {"core_ms", probe("ventoria_core_probe", {})}});
}
BENCHMARK(pointEstimator)->Unit(benchmark::kMillisecond)->UseManualTime();

// CPU time of the idle window while the globe turns, over three seconds of wall time, at one
// and two device pixels per point.
void measureIdleCpu(benchmark::State &state, const Run &run)
{
    double cpu = 0.0;
    double wall = 0.0;
    double frames = 0.0;
    std::string error;
    for (auto _ : state) {
        const Result result = execute(run, &error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        cpu += result.values.at("cpu_seconds");
        wall += result.values.at("wall_seconds");
        frames += result.values.at("globe_frames");
        state.SetIterationTime(result.milliseconds / 1e3);
    }
    state.counters["cpu_percent"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    state.counters["globe_fps"] = wall > 0.0 ? frames / wall : 0.0;
}

// On the offscreen platform (the screen given, unless QT_QPA_PLATFORM names another).
void idleCpu(benchmark::State &state, const char *screen)
{
    Run run = probe("ventoria_probe", {"idle-cpu", "3000"});
    const char *given = std::getenv("QT_QPA_PLATFORM");
    if (!given || std::strcmp(given, VENTORIA_BENCH_PLATFORM_1X) == 0)
        run.platform = screen;
    measureIdleCpu(state, run);
}
BENCHMARK_CAPTURE(idleCpu, 1x, VENTORIA_BENCH_PLATFORM_1X)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(idleCpu, 2x, VENTORIA_BENCH_PLATFORM_2X)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// On the X server of VENTORIA_BENCH_DISPLAY (an Xvfb of at least 2560 × 1720, for instance),
// where the window's frames also travel to the server as a desktop shows them; at two device
// pixels per point through Qt's scale factor.
void idleCpuOnX(benchmark::State &state, const char *scale)
{
    const char *display = std::getenv("VENTORIA_BENCH_DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no X server: set VENTORIA_BENCH_DISPLAY");
        return;
    }
    Run run = probe("ventoria_probe", {"idle-cpu", "3000"});
    run.platform = "xcb";
    run.environment = {std::string("DISPLAY=") + display, std::string("QT_SCALE_FACTOR=") + scale};
    measureIdleCpu(state, run);
}
BENCHMARK_CAPTURE(idleCpuOnX, 1x, "1")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(idleCpuOnX, 2x, "2")->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", VENTORIA_BENCH_PLATFORM_1X, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return probeFailed ? 1 : 0;
}
