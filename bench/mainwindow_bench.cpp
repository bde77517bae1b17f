#include "geodata/GeoJson.h"
#include "geodata/ResourceLocator.h"
#include "mainwindow/ContentView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>

// The controller's flows on the resources embedded in the application, as the window runs them.
namespace {

const QString online = u"Altre località online"_qs;
const QString italy = u"Italia"_qs;

QByteArray readResource(const QString &name, const QString &extension)
{
    QFile file(ResourceLocator::path(name, extension).value_or(QString()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A keystroke in the search field with Italy's full list: filter, sort, list, selection and
// the calculations it triggers.
void searchKeystroke(benchmark::State &state)
{
    ContentView view;
    view.initializeDatabase();
    view.setSelectedCountry(italy);
    if (view.filteredLocationNames().isEmpty()) {
        state.SkipWithError("comuni_italia.csv not available");
        return;
    }
    const QString texts[] = {u"ro"_qs, u"rom"_qs};
    std::size_t i = 0;
    for (auto _ : state) {
        view.setSearchText(texts[i++ % 2]);
        benchmark::DoNotOptimize(view.filteredLocationNames().size());
    }
    state.counters["places"] = double(view.allLocations().size());
}
BENCHMARK(searchKeystroke)->Unit(benchmark::kMillisecond);

// Choosing "Italia" from the online entry: place list, outlines, wind map and calculation.
void chooseItalyFromOnline(benchmark::State &state)
{
    ContentView view;
    view.initializeDatabase();
    for (auto _ : state) {
        view.setSelectedCountry(italy);
        state.PauseTiming();
        view.setSelectedCountry(online);
        state.ResumeTiming();
    }
    if (!view.provinceMapData())
        state.SkipWithError("outlines not available");
}
BENCHMARK(chooseItalyFromOnline)->Unit(benchmark::kMillisecond);

// The floor under choosing "Italia": reading and decoding the same two outline files.
void chooseItalyFloor(benchmark::State &state)
{
    for (auto _ : state) {
        const auto regions = GeoMapData::decode(readResource(u"regioni"_qs, u"json"_qs));
        const auto provinces = GeoMapData::decode(readResource(u"province"_qs, u"json"_qs));
        benchmark::DoNotOptimize(regions);
        benchmark::DoNotOptimize(provinces);
    }
}
BENCHMARK(chooseItalyFloor)->Unit(benchmark::kMillisecond);

// Choosing an offline place until every text and chart data set is written.
void chooseOfflinePlace(benchmark::State &state)
{
    ContentView view;
    view.initializeDatabase();
    view.setSelectedCountry(italy);
    const QString labels[] = {u"Roma (RM)"_qs, u"Milano (MI)"_qs};
    if (!view.allLocations().contains(labels[0]) || !view.allLocations().contains(labels[1])) {
        state.SkipWithError("comuni_italia.csv not available");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        view.setSelectedLocationLabel(labels[i++ % 2]);
        benchmark::DoNotOptimize(view.resultText().size());
    }
}
BENCHMARK(chooseOfflinePlace)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
