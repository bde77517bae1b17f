// The weather service's answer to a place search, and the typed text the search sends.
#include "FuzzSupport.h"
#include "online/meteoblue/MeteoblueParsing.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QUrl base(u"https://127.0.0.1:8443"_qs);
    const QByteArray input = FuzzSupport::bytes(data, size);
    QList<PlaceSearchHit> results = MeteoblueParsing::parseSearchResults(input);
    for (const PlaceSearchHit &result : results) {
        FuzzSupport::check(result.label.startsWith(result.name + u" ("_qs),
                           "a hit's label starts with its name");
        FuzzSupport::check(std::fabs(result.lat) <= 90 && std::fabs(result.lon) <= 180,
                           "a hit lies on the globe");
        const std::optional<QUrl> page = MeteoblueParsing::climatePageUrl(base, result.slug);
        FuzzSupport::check(!page || page->path(QUrl::FullyEncoded).count(u'/') == 5,
                           "a slug stays one segment of the page's path");
    }

    // A click point taken from the input, so that odd coordinates meet odd hits.
    double click[2] = {45.0, 9.0};
    if (size >= sizeof click)
        std::memcpy(click, data, sizeof click);
    const qsizetype count = results.size();
    MeteoblueParsing::sortByDistance(results, click[0], click[1]);
    FuzzSupport::check(results.size() == count, "sorting keeps every hit");

    MeteoblueParsing::searchUrl(base, QString::fromUtf8(input));
    return 0;
}
