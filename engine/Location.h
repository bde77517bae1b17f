#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

// One selectable place: a row of the municipality table or an online search hit.
// Its identity is `label`; equality and hashing cover every field.
struct Location
{
    Location() = default;
    Location(QString label, QString city, QString province, QString region,
             std::optional<double> kwh1kw, std::optional<double> kwh2kw,
             std::optional<double> kwh3kw, std::optional<double> latitude,
             std::optional<double> longitude, QString station, QString stationOwner,
             QString source);

    const QString &id() const { return label; }

    QString label;
    QString city;
    QString province;
    QString region;
    std::optional<double> kwh1kw;
    std::optional<double> kwh2kw;
    std::optional<double> kwh3kw;
    std::optional<double> latitude;
    std::optional<double> longitude;
    QString station;
    QString stationOwner;
    QString source;
    // A search hit's country and its ISO 3166 code; empty for a row of the place table, whose
    // province and region say where it lies.
    QString country;
    QString countryCode;

    friend bool operator==(const Location &, const Location &) = default;
};

size_t qHash(const Location &location, size_t seed = 0) noexcept;

template <>
struct std::hash<Location>
{
    size_t operator()(const Location &location) const noexcept { return qHash(location); }
};
