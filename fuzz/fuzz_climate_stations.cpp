// The station climatology: any bytes a user may put in place of climate_stations.bin.
#include "FuzzSupport.h"
#include "datafiles/ClimateStationTable.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const std::optional<ClimateStations> stations =
        ClimateStationTable::parse(FuzzSupport::bytes(data, size), &error);
    FuzzSupport::check(stations.has_value() == error.isEmpty(), "a refusal says why, only then");
    if (!stations)
        return 0;
    FuzzSupport::check(stations->points().size() == stations->size(), "a point per station");
    for (std::size_t i = 0; i < stations->size(); ++i) {
        const ClimateStation station = stations->station(i);
        FuzzSupport::check(!station.id.isEmpty(), "every station has an id");
        FuzzSupport::check(std::abs(station.latitude) <= 90.0 &&
                               std::abs(station.longitude) <= 180.0,
                           "positions lie on the globe");
        FuzzSupport::check(stations->indexOf(station.id).has_value(), "every id is found again");
        if (i > 0)
            FuzzSupport::check(stations->station(i - 1).id <= station.id, "in id order");
    }
    if (!stations->empty())
        FuzzSupport::check(nearestStation(stations->points(), 45.0, 9.0).has_value(),
                           "a non-empty list has a nearest station");
    return 0;
}
