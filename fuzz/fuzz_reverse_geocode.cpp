// The reverse-geocoding service's answer.
#include "FuzzSupport.h"
#include "online/nominatim/NominatimParsing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    NominatimParsing::parseReverseGeocodeName(FuzzSupport::bytes(data, size));
    return 0;
}
