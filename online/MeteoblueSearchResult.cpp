#include "online/MeteoblueSearchResult.h"

size_t qHash(const MeteoblueSearchResult &result, size_t seed) noexcept
{
    return qHashMulti(seed, result.name, result.label);
}

QString coordinateText(double value)
{
    return QString::number(value);
}

QString searchResultLabel(const QString &name, const QString &country, double lat, double lon)
{
    return name + u" ("_qs + country + u") [lat: "_qs + coordinateText(lat) + u", lon: "_qs +
           coordinateText(lon) + u']';
}
