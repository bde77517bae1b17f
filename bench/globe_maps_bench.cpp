#include "datafiles/OfflineDataStore.h"
#include "globe_maps/FeatureStyle.h"
#include "globe_maps/GlobeMotion.h"
#include "globe_maps/GlobePainter.h"
#include "globe_maps/MapInputs.h"
#include "globe_maps/MapPainter.h"
#include "globe_maps/MapViewState.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

// The province document with a yield for every province, spread over the whole colour ramp.
MapInputs provinceWindInputs()
{
    MapInputs inputs;
    inputs.mapType = MapType::wind;
    inputs.geoData = OfflineDataStore::shared().loadGeoJSON(u"province.json"_qs);
    if (inputs.geoData) {
        int index = 0;
        for (const GeoFeature &feature : inputs.geoData->features) {
            const QString code = feature.properties.value(u"sigla"_qs).value.toUpper();
            inputs.provinceWindMap.insert(code, 2800.0 + (index++ * 37) % 3300);
        }
    }
    inputs.targetLat = 41.9;
    inputs.targetLon = 12.5;
    return inputs;
}

// One frame of the turning globe with the world's outlines.
void globeFrame(benchmark::State &state)
{
    const QList<GeoRing> rings = OfflineDataStore::shared().loadWorldCountryRings();
    if (rings.isEmpty()) {
        state.SkipWithError("world_countries.json not available");
        return;
    }
    QImage image(800, 600, QImage::Format_ARGB32_Premultiplied);
    GlobePainter globe;
    GlobeInputs inputs;
    inputs.centerLat = 0.73;
    inputs.targetLat = 41.9;
    inputs.targetLon = 12.5;
    inputs.targetName = u"Roma"_qs;
    for (auto _ : state) {
        inputs.centerLon += GlobeMotion::rotationPerTick;
        image.fill(Qt::black);
        QPainter painter(&image);
        globe.paint(painter, image.size(), inputs,
                    OfflineDataStore::shared().loadWorldCountryRings());
    }
    state.counters["rings"] = double(rings.size());
}
BENCHMARK(globeFrame)->Unit(benchmark::kMillisecond);

void windMapFrames(benchmark::State &state, bool warmCache, double zoom)
{
    const MapInputs inputs = provinceWindInputs();
    if (!inputs.geoData) {
        state.SkipWithError("province.json not available");
        return;
    }
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    MapPainter map;
    MapViewState view;
    view.pinchChanged(zoom);
    for (auto _ : state) {
        if (!warmCache)
            map = MapPainter();
        QPainter painter(&image);
        map.paint(painter, image.size(), inputs, view);
    }
}

// The first frame of a document or size: bounds, projection and drawing.
void windMapFirstFrame(benchmark::State &state)
{
    windMapFrames(state, false, 1.0);
}
BENCHMARK(windMapFirstFrame)->Unit(benchmark::kMillisecond);

// A redraw in the middle of a pinch, where the outlines are stroked wider than a pixel.
void windMapZoomedFrame(benchmark::State &state)
{
    windMapFrames(state, true, 1.3);
}
BENCHMARK(windMapZoomedFrame)->Unit(benchmark::kMillisecond);

// A redraw while zooming or panning, the outlines already projected, and in turn on every
// iteration its floor: filling and stroking the same province paths, built before the timing,
// in the same colours.
void windMapFrame(benchmark::State &state)
{
    const MapInputs inputs = provinceWindInputs();
    if (!inputs.geoData) {
        state.SkipWithError("province.json not available");
        return;
    }
    const QSize size(1280, 800);
    MapPainter builder;
    struct Prepared
    {
        QList<QPainterPath> paths;
        FeatureStyle style;
    };
    QList<Prepared> prepared;
    for (const MapPainter::FeaturePaths &feature : builder.featurePaths(*inputs.geoData, size)) {
        Prepared entry{{}, featureStyle(inputs, feature.keys)};
        for (const QPolygonF &points : feature.polygons)
            entry.paths.append(closedPath(points));
        prepared.append(std::move(entry));
    }
    const MapViewState view;
    QImage mapImage(size, QImage::Format_ARGB32_Premultiplied);
    QImage floorImage(size, QImage::Format_ARGB32_Premultiplied);
    MapPainter map;
    {
        // The first frame projects the outlines; the timed ones reuse them.
        QPainter painter(&mapImage);
        map.paint(painter, size, inputs, view);
    }

    interleaved(
        state,
        [&] {
            QPainter painter(&mapImage);
            map.paint(painter, size, inputs, view);
        },
        [&] {
            QPainter painter(&floorImage);
            painter.fillRect(floorImage.rect(), Qt::white);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setTransform(view.transform(size));
            for (const Prepared &feature : prepared) {
                const QPen pen(feature.style.stroke, feature.style.lineWidth);
                for (const QPainterPath &path : feature.paths) {
                    painter.fillPath(path, feature.style.fill);
                    painter.strokePath(path, pen);
                }
            }
        });
}
BENCHMARK(windMapFrame)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks<QGuiApplication>(argc, argv);
}
