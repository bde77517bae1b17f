// Whole-process measurements of the window: each iteration starts a probe built beside this
// program and reads what it reports. ventoria_probe opens the window exactly as the
// application does; ventoria_empty_probe, the floor, shows an empty Qt main window and links
// nothing but Qt Widgets. Both run on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

const std::string appProbe = "ventoria_probe";
// A probe that fails is a fault of the window, not a slow figure: the program then exits with
// an error, so that the smoke run in the test suite reports it.
bool probeFailed = false;
const std::string emptyProbe = "ventoria_empty_probe";

std::string probePath(const std::string &name)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Runs a probe with `arguments`; its "name value" lines. A failure is reported in `error`.
std::map<std::string, double>
runProbe(const std::string &probe, const std::vector<std::string> &arguments, std::string *error)
{
    const std::string path = probePath(probe);
    std::vector<char *> argv{const_cast<char *>(path.c_str())};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        *error = "pipe failed";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        *error = "cannot start " + path;
        probeFailed = true;
        return {};
    }

    std::string output;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = path + " failed";
        probeFailed = true;
        return {};
    }

    std::map<std::string, double> values;
    std::istringstream lines(output);
    std::string name;
    std::string value;
    while (lines >> name >> value) {
        if (name == "error") {
            *error = value;
            probeFailed = true;
            return {};
        }
        values[name] = std::strtod(value.c_str(), nullptr);
    }
    return values;
}

// Start of the process to the end of the window's first paint, the process's teardown left out.
void startup(benchmark::State &state, const std::string &probe)
{
    std::string error;
    for (auto _ : state) {
        runProbe(probe, {"startup"}, &error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
    }
}
BENCHMARK_CAPTURE(startup, app, appProbe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(startup, emptyWindow, emptyProbe)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory: the app after choosing "Italia" and opening every map and details tab, or
// an empty main window after its first paint.
void residentMemory(benchmark::State &state, const std::string &probe)
{
    std::string error;
    std::map<std::string, double> values;
    double sum = 0.0;
    for (auto _ : state) {
        values = runProbe(probe, {"memory"}, &error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        sum += values["rss_bytes"];
    }
    state.counters["rss_MB"] = sum / double(state.iterations()) / 1e6;
}
BENCHMARK_CAPTURE(residentMemory, app, appProbe)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(residentMemory, emptyWindow, emptyProbe)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// CPU time of the idle window while the globe turns, over three seconds of wall time.
void idleCpu(benchmark::State &state)
{
    std::string error;
    double cpu = 0.0;
    double wall = 0.0;
    double frames = 0.0;
    for (auto _ : state) {
        std::map<std::string, double> values = runProbe(appProbe, {"idle-cpu", "3000"}, &error);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        cpu += values["cpu_seconds"];
        wall += values["wall_seconds"];
        frames += values["globe_frames"];
    }
    state.counters["cpu_percent"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    state.counters["globe_fps"] = wall > 0.0 ? frames / wall : 0.0;
}
BENCHMARK(idleCpu)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return probeFailed ? 1 : 0;
}
