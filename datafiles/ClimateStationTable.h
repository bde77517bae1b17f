#pragma once

#include "datafiles/ResourceRoot.h"
#include "engine/ClimateStation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The shipped station climatology, climate_stations.bin: CRU CL 2.0 monthly wind, sunshine and
// temperature at 22,026 stations, in fixed point (tools/build_resources.py writes it and
// describes the layout).
namespace ClimateStationTable {

// The stations of a whole file; nothing, with the reason in `error`, for a fault of its form.
// A station whose values lie outside what the Earth has (elevation, monthly temperature,
// wind or sunshine) is left out, with one line for it in `leftOut`. The result keeps the
// bytes (shared, not copied) and decodes each station when asked.
std::optional<ClimateStations> parse(QByteArray bytes, QString *error,
                                     QStringList *leftOut = nullptr);

// The file under `root`, read now; an empty list, after a diagnostic, when it cannot be read.
ClimateStations load(const ResourceRoot &root);

} // namespace ClimateStationTable
