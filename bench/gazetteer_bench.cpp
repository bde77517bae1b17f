// The gazetteer's search and reverse look-up, each beside the linear scan it saves, and the
// estimator's batch beside the physical estimates its rows must compute at least.
#include "BenchSupport.h"

#include "cli/EstimateCommand.h"
#include "cli/OfflineServices.h"
#include "datafiles/Gazetteer.h"
#include "datafiles/PhysicalData.h"
#include "engine/ClimateStation.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>
#include <random>

namespace {

double residentMB()
{
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0.0;
}

const GazetteerFile::Index &index()
{
    static Gazetteer gazetteer;
    return gazetteer.index();
}

// What loading costs, each time anew.
void load(benchmark::State &state)
{
    for (auto _ : state) {
        const double start = threadSeconds();
        Gazetteer gazetteer;
        benchmark::DoNotOptimize(gazetteer.index().size());
        state.SetIterationTime(threadSeconds() - start);
    }
}

// The memory the gazetteer holds resident, measured once in the process before anything else
// loaded it: after loading (the file is read where it lies, its pages handed back once
// checked), and after a round of searches and look-ups brought back the pages they read.
void residentMemory(benchmark::State &state)
{
    static const auto [loaded, used] = [] {
        const double before = residentMB();
        static Gazetteer gazetteer;
        benchmark::DoNotOptimize(gazetteer.index().size());
        const double afterLoad = residentMB();
        for (const QString &query : {u"s"_qs, u"Londra"_qs, u"new york"_qs, u"San"_qs, u"a"_qs})
            benchmark::DoNotOptimize(gazetteer.index().search(query).size());
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(gazetteer.index().nearest(-60.0 + i * 1.3, i * 3.0 - 150.0));
        return std::pair{afterLoad - before, residentMB() - before};
    }();
    for (auto _ : state)
        benchmark::DoNotOptimize(loaded);
    state.counters["loaded_MB"] = loaded;
    state.counters["used_MB"] = used;
}
BENCHMARK(residentMemory)->Iterations(1);
BENCHMARK(load)->UseManualTime()->Unit(benchmark::kMillisecond);

// What a user types, key by key: short prefixes touch the most postings.
const QStringList queries{u"s"_qs,      u"sa"_qs,     u"san"_qs,          u"san g"_qs,
                          u"Londra"_qs, u"Parigi"_qs, u"Sao Paulo"_qs,    u"new york"_qs,
                          u"Roma"_qs,   u"Mün"_qs,    u"frankfurt am"_qs, u"Łódź"_qs};

// One search per query in turn, against a scan of every place's name for the same start.
void search(benchmark::State &state)
{
    if (index().empty()) {
        state.SkipWithError("gazetteer.bin not available");
        return;
    }
    qsizetype next = 0;
    interleaved(
        state,
        [&] { benchmark::DoNotOptimize(index().search(queries.at(next % queries.size())).size()); },
        [&] {
            const QByteArray start = queries.at(next++ % queries.size()).toUtf8();
            benchmark::DoNotOptimize(index().countNamesStartingWith(start));
        });
    state.counters["places"] = double(index().size());
}
BENCHMARK(search)->UseManualTime()->Unit(benchmark::kMillisecond);

// The slowest keystroke: one letter, which matches a word of nearly every second place.
void searchOneLetter(benchmark::State &state)
{
    interleaved(
        state, [&] { benchmark::DoNotOptimize(index().search(u"s"_qs).size()); },
        [&] { benchmark::DoNotOptimize(index().countNamesStartingWith("s")); });
}
BENCHMARK(searchOneLetter)->UseManualTime()->Unit(benchmark::kMillisecond);

// Points near the places themselves (where taps land), some far out at sea.
std::vector<std::pair<double, double>> tapPoints()
{
    std::mt19937 random(29);
    std::uniform_int_distribution<std::size_t> place(0, index().size() - 1);
    std::uniform_real_distribution<double> offset(-0.3, 0.3);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 256; ++i) {
        const GazetteerFile::Place near = index().place(place(random));
        points.emplace_back(std::clamp(near.latitude + offset(random), -90.0, 90.0),
                            std::clamp(near.longitude + offset(random), -180.0, 180.0));
    }
    for (int i = 0; i < 32; ++i)
        points.emplace_back(-40.0 + i, -30.0); // the South Atlantic
    return points;
}

// The nearest place within 25 km against the distance to every place.
void reverseLookup(benchmark::State &state)
{
    const std::vector<std::pair<double, double>> points = tapPoints();
    std::size_t next = 0;
    interleaved(
        state,
        [&] {
            const auto &[lat, lon] = points[next % points.size()];
            benchmark::DoNotOptimize(index().nearest(lat, lon).has_value());
        },
        [&] {
            const auto &[lat, lon] = points[next++ % points.size()];
            double best = 1e9;
            for (std::size_t i = 0; i < index().size(); ++i) {
                const auto [placeLat, placeLon] = index().position(i);
                best = std::min(best, greatCircleKm(lat, lon, placeLat, placeLon));
            }
            benchmark::DoNotOptimize(best);
        });
}
// The scan takes some 500 times as long as the path, whose manual time alone would decide
// how often both run: a fixed count keeps the run short.
BENCHMARK(reverseLookup)->UseManualTime()->Iterations(400)->Unit(benchmark::kMillisecond);

// A batch file of `rows` rows: table places, or points on a 0.1-degree grid over Italy.
QString batchFile(const QTemporaryDir &folder, int rows, bool points)
{
    static const QStringList places{u"Roma (RM)"_qs,    u"Milano (MI)"_qs,  u"Napoli (NA)"_qs,
                                    u"Torino (TO)"_qs,  u"Palermo (PA)"_qs, u"Trapani (TP)"_qs,
                                    u"Bolzano (BZ)"_qs, u"Bari (BA)"_qs,    u"Cagliari (CA)"_qs,
                                    u"Agliè (TO)"_qs,   u"Aosta (AO)"_qs,   u"Lecce (LE)"_qs};
    QFile file(folder.filePath(u"batch_%1_%2.csv"_qs.arg(rows).arg(points)));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QTextStream out(&file);
    out << "place,lat,lon,kw\n";
    for (int i = 0; i < rows; ++i) {
        if (points)
            out << ',' << 37.0 + (i % 80) * 0.1 << ',' << 7.0 + (i / 80 % 110) * 0.1 << ",2\n";
        else
            out << places.at(i % places.size()) << ",,,2\n";
    }
    return file.fileName();
}

// Rows estimated per second by one process on one core, and its resident memory after the
// run: the same for ten times the rows when memory stays flat. The floor is each row's
// physical estimate alone.
void batch(benchmark::State &state, bool points)
{
    const int rows = int(state.range(0));
    QTemporaryDir folder;
    const QString path = batchFile(folder, rows, points);
    OfflineServices offline;
    PhysicalData data;
    Gazetteer gazetteer;
    const ClimateStations &stations = data.stations();
    const Turbine *turbine = data.presetTurbine(2);
    if (!turbine || stations.empty()) {
        state.SkipWithError("shipped data not available");
        return;
    }
    PhysicalEstimate::Options options;
    options.turbine = *turbine;
    options.kWp = 2;
    QFile sink(u"/dev/null"_qs);
    if (!sink.open(QIODevice::WriteOnly))
        return;
    QTextStream out(&sink);
    QString messages;
    QTextStream err(&messages);
    interleaved(
        state,
        [&] {
            const EstimateCommand::Invocation invocation({u"--batch"_qs, path});
            EstimateCommand::run(invocation, out, err, offline, offline,
                                 EstimateCommand::ReportWriters{});
        },
        [&] {
            for (int i = 0; i < rows; ++i) {
                PhysicalEstimate::Place place;
                place.latitude = 37.0 + (i % 80) * 0.1;
                place.longitude = 7.0 + (i / 80 % 110) * 0.1;
                benchmark::DoNotOptimize(PhysicalEstimate::estimate(stations, place, options));
            }
        });
    state.counters["rows_per_s"] = rows / (state.counters["path_ms"] / 1e3);
    state.counters["resident_MB"] = residentMB();
}
BENCHMARK_CAPTURE(batch, places, false)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(batch, points, true)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QCoreApplication>(argc, argv);
}
