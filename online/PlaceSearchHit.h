#pragma once

#include <QHashFunctions>
#include <QString>

// One hit of the weather service's place search.
struct PlaceSearchHit
{
    QString name;
    QString country;
    double lat = 0.0;
    double lon = 0.0;
    QString slug;
    QString iso2;
    QString label;

    const QString &id() const { return label; }

    friend bool operator==(const PlaceSearchHit &, const PlaceSearchHit &) = default;
};

size_t qHash(const PlaceSearchHit &result, size_t seed = 0) noexcept;

// The label of a hit: name (country) [lat: 45.0, lon: 9.19].
QString searchResultLabel(const QString &name, const QString &country, double lat, double lon);

// The shortest decimal text that reads back to the same double, always with a fractional
// part (45.0), in exponent form below 0.0001 (1e-05); -0.0 keeps its sign.
QString coordinateText(double value);

// The same without exponent form (0.00001): the reverse-geocoding service refuses exponents.
QString positionalCoordinateText(double value);
