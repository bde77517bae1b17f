#pragma once

#include "engine/ClimateStation.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// The shipped station climatology, climate_stations.bin: CRU CL 2.0 monthly wind, sunshine and
// temperature at 22,026 stations, in fixed point (tools/build_resources.py writes it and
// describes the layout).
namespace ClimateStationTable {

// The stations of a whole file; nothing, with the reason in `error`, for any fault.
std::optional<ClimateStations> parse(QByteArrayView bytes, QString *error);

// The embedded (or ResourceLocator-chosen) file, read now; an empty list, after a diagnostic,
// when it cannot be read.
ClimateStations load();

} // namespace ClimateStationTable
