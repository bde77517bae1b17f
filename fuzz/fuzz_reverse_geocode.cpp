// The reverse-geocoding service's answer.
#include "FuzzSupport.h"
#include "online/meteoblue/MeteoblueParsing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MeteoblueParsing::parseReverseGeocodeName(FuzzSupport::bytes(data, size));
    return 0;
}
