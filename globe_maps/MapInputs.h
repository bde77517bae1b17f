#pragma once

#include "geodata/GeoJson.h"

#include <QMap>
#include <QString>

#include <optional>

enum class MapType { region, province, wind };

// What one drawing of the map shows: the kind of map, the document, the selection, the
// provinces' yields and the target in degrees.
struct MapInputs
{
    MapType mapType = MapType::region;
    std::optional<GeoMapData> geoData;
    std::optional<QString> selectedRegion;
    std::optional<QString> selectedProvince;
    QMap<QString, double> provinceWindMap;
    std::optional<double> targetLat;
    std::optional<double> targetLon;
};
