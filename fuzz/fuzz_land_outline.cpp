// The land outlines: any bytes a user may put in place of land_50m.bin.
#include "FuzzSupport.h"
#include "datafiles/LandOutline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const std::optional<LandOutline> land =
        LandOutline::parse(FuzzSupport::bytes(data, size), &error);
    FuzzSupport::check(land.has_value() == error.isEmpty(), "a refusal says why, only then");
    if (!land)
        return 0;
    // Points near the poles, on the antimeridian and anywhere between: each is answered, and
    // what lies on land lies within any distance of it.
    for (const auto &[lat, lon] :
         {std::pair{0.0, 0.0}, {89.9, 180.0}, {-89.9, -180.0}, {45.0, 9.0}, {-16.5, 179.99}}) {
        if (land->isWithinKm(lat, lon, 0.0))
            FuzzSupport::check(land->isWithinKm(lat, lon, 5.0), "land is near land");
    }
    return 0;
}
