#pragma once

#include "datafiles/ResourceRoot.h"
#include "engine/ClimateStation.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The shipped station climatology, climate_stations.bin: CRU CL 2.0 monthly wind, sunshine and
// temperature at 22,026 stations, in fixed point (tools/build_resources.py writes it and
// describes the layout).
namespace ClimateStationTable {

// The stations of a whole file; nothing, with the reason in `error`, for any fault. The result
// keeps the bytes (shared, not copied) and decodes each station when asked.
std::optional<ClimateStations> parse(QByteArray bytes, QString *error);

// The file under `root`, read now; an empty list, after a diagnostic, when it cannot be read.
ClimateStations load(const ResourceRoot &root);

} // namespace ClimateStationTable
