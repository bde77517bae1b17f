// The compact outline form: decoding any bytes, and what a decoded document writes back.
#include "FuzzSupport.h"
#include "geodata/OutlineFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    QString error;
    const std::optional<GeoMapData> document = OutlineFile::decode(input, &error);
    if (!document) {
        FuzzSupport::check(!error.isEmpty(), "a failed decoding says why");
        return 0;
    }
    // Compared as bytes: a NaN read from the file equals nothing, not even itself.
    const QByteArray written = OutlineFile::encode(*document);
    const std::optional<GeoMapData> again = OutlineFile::decode(written);
    FuzzSupport::check(again.has_value(), "what the encoder writes decodes");
    FuzzSupport::check(OutlineFile::encode(*again) == written, "a second round trip is the same");
    return 0;
}
