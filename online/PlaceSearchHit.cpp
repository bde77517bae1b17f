#include "online/PlaceSearchHit.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

size_t qHash(const PlaceSearchHit &result, size_t seed) noexcept
{
    // Adding 0.0 turns -0.0 into 0.0, so that values equal as numbers hash alike.
    return qHashMulti(seed, result.name, result.country, result.lat + 0.0, result.lon + 0.0,
                      result.slug, result.iso2, result.label);
}

namespace {

QString shortestCoordinateText(double value, bool exponentForTinyValues)
{
    if (std::isnan(value))
        return u"nan"_qs;
    if (std::isinf(value))
        return value < 0 ? u"-inf"_qs : u"inf"_qs;

    const double magnitude = std::fabs(value);
    const bool exponent = exponentForTinyValues && magnitude != 0.0 && magnitude < 1e-4;
    // Room for the 309 integer digits of the largest double, or the 324 decimals of the
    // smallest one.
    char buffer[2 * std::numeric_limits<double>::max_exponent10 + 64];
    const std::to_chars_result written =
        std::to_chars(buffer, buffer + sizeof buffer, value,
                      exponent ? std::chars_format::scientific : std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    if (!exponent && !text.contains(u'.'))
        text += u".0"_qs;
    return text;
}

} // namespace

QString coordinateText(double value)
{
    // Tiny magnitudes read better in exponent form (1e-05); every other value is positional.
    return shortestCoordinateText(value, true);
}

QString positionalCoordinateText(double value)
{
    return shortestCoordinateText(value, false);
}

QString searchResultLabel(const QString &name, const QString &country, double lat, double lon)
{
    return name + u" ("_qs + country + u") [lat: "_qs + coordinateText(lat) + u", lon: "_qs +
           coordinateText(lon) + u']';
}
