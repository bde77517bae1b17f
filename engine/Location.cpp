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

size_t qHash(const Location &location, size_t seed) noexcept
{
    (void)location;
    return seed;
}
