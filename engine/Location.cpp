#include "engine/Location.h"

Location::Location(QString label, QString city, QString province, QString region,
                   std::optional<double> kwh1kw, std::optional<double> kwh2kw,
                   std::optional<double> kwh3kw, std::optional<double> latitude,
                   std::optional<double> longitude, QString station, QString stationOwner,
                   QString source)
    : label(std::move(label)), city(std::move(city)), province(std::move(province)),
      region(std::move(region)), kwh1kw(kwh1kw), kwh2kw(kwh2kw), kwh3kw(kwh3kw), latitude(latitude),
      longitude(longitude), station(std::move(station)), stationOwner(std::move(stationOwner)),
      source(std::move(source))
{
}

namespace {

// 0.0 and -0.0 compare equal, so they must hash alike; an absent value hashes apart from 0.
double hashableValue(std::optional<double> value)
{
    return value && *value != 0.0 ? *value : 0.0;
}

} // namespace

size_t qHash(const Location &location, size_t seed) noexcept
{
    return qHashMulti(
        seed, location.label, location.city, location.province, location.region,
        location.kwh1kw.has_value(), hashableValue(location.kwh1kw), location.kwh2kw.has_value(),
        hashableValue(location.kwh2kw), location.kwh3kw.has_value(), hashableValue(location.kwh3kw),
        location.latitude.has_value(), hashableValue(location.latitude),
        location.longitude.has_value(), hashableValue(location.longitude), location.station,
        location.stationOwner, location.source, location.country, location.countryCode);
}
