#include "datafiles/OfflineDataStore.h"
#include "datafiles/ResourceRoot.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QJsonDocument>
#include <QString>

// Every case reads the resources embedded in the application, exactly as the app does.
namespace {

QByteArray readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The whole municipality table, as loaded at start-up.
void loadLocations(benchmark::State &state)
{
    qsizetype rows = 0;
    for (auto _ : state) {
        const QMap<QString, Location> locations = OfflineDataStore::shared().loadLocations();
        rows = locations.size();
        benchmark::DoNotOptimize(rows);
    }
    if (rows == 0)
        state.SkipWithError("comuni_italia.csv not available");
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(loadLocations)->Unit(benchmark::kMillisecond);

// The floor under the table: reading the same bytes and decoding them as UTF-8.
void locationTableReadFloor(benchmark::State &state)
{
    const QString path = ResourceRoot().path(u"comuni_italia"_qs, u"csv"_qs).value_or(QString());
    for (auto _ : state) {
        const QString text = QString::fromUtf8(readResource(path));
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(locationTableReadFloor)->Unit(benchmark::kMillisecond);

// Decoding a shipped GeoJSON document into the model.
void loadGeoJSON(benchmark::State &state, const QString &name)
{
    qsizetype features = 0;
    for (auto _ : state) {
        const std::optional<GeoMapData> data = OfflineDataStore::shared().loadGeoJSON(name);
        features = data ? data->features.size() : 0;
        benchmark::DoNotOptimize(features);
    }
    if (features == 0)
        state.SkipWithError("document not available");
    state.counters["features"] = static_cast<double>(features);
}
BENCHMARK_CAPTURE(loadGeoJSON, province, u"province.json"_qs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(loadGeoJSON, world, u"world_countries.json"_qs)->Unit(benchmark::kMillisecond);

// The floor under the decoder: reading the same bytes and parsing them with QJsonDocument.
void geoJsonParseFloor(benchmark::State &state, const QString &name)
{
    const QString path = ResourceRoot().path(name, u"json"_qs).value_or(QString());
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(readResource(path));
        benchmark::DoNotOptimize(document.isObject());
    }
}
BENCHMARK_CAPTURE(geoJsonParseFloor, province, u"province"_qs)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(geoJsonParseFloor, world, u"world_countries"_qs)->Unit(benchmark::kMillisecond);

// The first, uncached load of the world outlines.
void loadWorldCountryRings(benchmark::State &state)
{
    qsizetype rings = 0;
    for (auto _ : state) {
        rings = OfflineDataStore().loadWorldCountryRings().size();
        benchmark::DoNotOptimize(rings);
    }
    state.counters["rings"] = static_cast<double>(rings);
}
BENCHMARK(loadWorldCountryRings)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
