#include "geodata/LocationParser.h"

LocationParser &LocationParser::shared()
{
    static LocationParser instance;
    return instance;
}

QMap<QString, Location> LocationParser::loadLocations()
{
    return {};
}

std::optional<GeoMapData> LocationParser::loadGeoJSON(const QString &)
{
    return std::nullopt;
}

QList<GeoRing> LocationParser::loadWorldCountryRings()
{
    return {};
}

void LocationParser::resetWorldRingCacheForTesting()
{
    m_cachedWorldRings.reset();
}
