// GeoJSON outlines: decoding, the globe's world rings and the maps' bounds and polygons.
#include "FuzzSupport.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/ResourceRoot.h"
#include "geodata/GeoJson.h"
#include "globe_maps/MapLayout.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <memory>

namespace {

// The world rings are read from "world_countries.json" of the resource directory.
QTemporaryDir &resourceDir()
{
    static QTemporaryDir dir;
    return dir;
}

void checkWorldRings(const QByteArray &input)
{
    QFile file(resourceDir().filePath(u"world_countries.json"_qs));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(input);
    file.close();
    const QList<GeoRing> rings =
        OfflineDataStore(ResourceRoot(resourceDir().path())).loadWorldCountryRings();
    for (const GeoRing &ring : rings)
        FuzzSupport::check(ring.size() >= 3 && ring.size() <= 79,
                           "a world ring keeps 3 to 79 points");
}

// The decoder's promises about the model, and its JSON form reading back as the same model.
void checkOutlines(const GeoMapData &document)
{
    for (const GeoFeature &feature : document.features) {
        const GeoOutlines &outlines = feature.geometry.outlines;
        for (qsizetype r = 0; r < outlines.ringCount(); ++r)
            FuzzSupport::check(!outlines.ring(r).empty(), "no ring is empty");
        for (qsizetype p = 0; p < outlines.polygonCount(); ++p) {
            const auto [first, end] = outlines.polygonRings(p);
            FuzzSupport::check(first < end, "no polygon is empty");
        }
    }
    FuzzSupport::check(GeoMapData::decode(document.encode()) == document,
                       "the written form decodes to the same model");
}

void checkMap(const GeoMapData &document)
{
    const MapBounds bounds = calculateBounds(document.features);
    FuzzSupport::check(bounds.minLon <= bounds.maxLon && bounds.minLat <= bounds.maxLat,
                       "the bounds are a box");
    for (const QSizeF size : {QSizeF(600, 400), QSizeF(20, 20), QSizeF(0, 0)}) {
        const MapLayout layout = MapLayout::make(bounds, size);
        FuzzSupport::check(std::isfinite(layout.scale), "the projection factor is finite");
        for (const GeoFeature &feature : document.features) {
            const GeoOutlines &outlines = feature.geometry.outlines;
            const QList<QPolygonF> rings = projectedRings(outlines, layout);
            FuzzSupport::check(rings.size() <= outlines.ringCount(), "one point list per ring");
            geometryPaths(feature.geometry, layout);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::silenceStandardOutput();
    if (!resourceDir().isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    QString error;
    const std::optional<GeoMapData> document = GeoMapData::decode(input, &error);
    if (document) {
        checkOutlines(*document);
        checkMap(*document);
    } else {
        FuzzSupport::check(!error.isEmpty(), "a failed decoding says why");
    }
    checkWorldRings(input);
    return 0;
}
