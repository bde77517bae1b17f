// The weather service's answer to a place search, and the typed text the search sends.
#include "FuzzSupport.h"
#include "online/meteoblue/MeteoblueParsing.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    QList<PlaceSearchHit> results = MeteoblueParsing::parseSearchResults(input);
    for (const PlaceSearchHit &result : results)
        FuzzSupport::check(result.label.startsWith(result.name + u" ("_qs),
                           "a hit's label starts with its name");

    // A click point taken from the input, so that odd coordinates meet odd hits.
    double click[2] = {45.0, 9.0};
    if (size >= sizeof click)
        std::memcpy(click, data, sizeof click);
    const qsizetype count = results.size();
    MeteoblueParsing::sortByDistance(results, click[0], click[1]);
    FuzzSupport::check(results.size() == count, "sorting keeps every hit");

    static const QUrl base(u"https://127.0.0.1:8443"_qs);
    MeteoblueParsing::searchUrl(base, QString::fromUtf8(input));
    return 0;
}
