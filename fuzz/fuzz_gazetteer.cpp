// The gazetteer: any bytes a user may put in place of gazetteer.bin, then searched and asked
// for the places near a few points.
#include "FuzzSupport.h"
#include "datafiles/Gazetteer.h"
#include "engine/ClimateStation.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const std::optional<GazetteerFile::Index> index =
        GazetteerFile::parse(FuzzSupport::bytes(data, size), &error);
    FuzzSupport::check(index.has_value() == error.isEmpty(), "a refusal says why, only then");
    if (!index)
        return 0;
    for (std::size_t i = 0; i < index->size(); ++i) {
        const GazetteerFile::Place place = index->place(i);
        FuzzSupport::check(!place.name.isEmpty() && !place.countryCode.isEmpty(),
                           "every place has a name and a country");
        FuzzSupport::check(std::abs(place.latitude) <= 90.0 && std::abs(place.longitude) <= 180.0,
                           "positions lie on the globe");
    }
    for (const QString &query : {u"roma"_qs, u"s"_qs, u"sao p"_qs, u"z"_qs, u"9"_qs}) {
        const QList<GazetteerFile::Place> hits = index->search(query);
        FuzzSupport::check(hits.size() <= 20, "at most the limit");
    }
    for (const auto &[lat, lon] :
         {std::pair{41.9, 12.5}, {-23.5, -46.6}, {89.99, 0.0}, {0.0, 179.99}, {0.0, -180.0}}) {
        if (const std::optional<GazetteerFile::Place> near = index->nearest(lat, lon))
            FuzzSupport::check(greatCircleKm(lat, lon, near->latitude, near->longitude) <= 25.0,
                               "the nearest place lies within reach");
        index->elevationNear(lat, lon);
    }
    return 0;
}
