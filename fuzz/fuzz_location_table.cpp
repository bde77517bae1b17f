// The municipality table: any bytes a user may put in place of the shipped file.
#include "FuzzSupport.h"
#include "datafiles/OfflineDataStore.h"

#include <QStringDecoder>

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder(input);
    // The loader refuses text that is not UTF-8 before parsing it.
    if (decoder.hasError())
        return 0;
    const QMap<QString, Location> table = OfflineDataStore::parseLocations(text);
    // A run asking for one place reads only the lines that can hold its row, from the bytes.
    qsizetype asked = 0;
    for (auto it = table.cbegin(); it != table.cend() && asked < 8; ++it, ++asked)
        FuzzSupport::check(OfflineDataStore::parseLocation(input, it.key()) == *it,
                           "one row read alone is the row the whole table keeps");
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        FuzzSupport::check(it.key() == it->label, "a row is stored under its own label");
        FuzzSupport::check(it->label.startsWith(it->city + u" ("_qs),
                           "the label starts with the city");
        FuzzSupport::check(it->source == u"comuni_italia.csv"_qs, "the source is the table");
        FuzzSupport::check(it->stationOwner.isEmpty(), "offline rows have no station owner");
        for (const std::optional<double> &yield : {it->kwh1kw, it->kwh2kw, it->kwh3kw})
            FuzzSupport::check(!yield || (std::isfinite(*yield) && *yield >= 0),
                               "a kept yield is finite and not negative");
        FuzzSupport::check(!it->latitude || std::fabs(*it->latitude) <= 90,
                           "a kept latitude lies on the globe");
        FuzzSupport::check(!it->longitude || std::fabs(*it->longitude) <= 180,
                           "a kept longitude lies on the globe");
    }
    return 0;
}
