#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// Address building and answer parsing of the reverse-geocoding service. Pure functions, no
// network: NominatimGeocoder only sends what these build and hands back what arrived.
namespace NominatimParsing {

// A tap's coordinate as the reverse look-up sends it: three decimals, about 100 m, enough to
// name the town and no more of where the user tapped.
double reverseGeocodePrecision(double degrees);

// base + "/reverse?lat=..&lon=..&format=json&accept-language=it&zoom=10", the position to three
// decimals; absent when not valid.
std::optional<QUrl> reverseGeocodeUrl(const QUrl &geocoderBase, double lat, double lon);

// The place name of a reverse-geocoding answer (city, town, village, hamlet, else state), or
// absent when the answer has none; when it is no JSON object at all, why in `problem`.
std::optional<QString> parseReverseGeocodeName(const QByteArray &body, QString *problem = nullptr);

} // namespace NominatimParsing
