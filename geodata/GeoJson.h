#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

// The decoded GeoJSON model: a feature collection whose property values are texts and whose
// coordinates are an uninterpreted tree of numbers and lists.

// One node of a coordinate tree: a number or a list of nodes.
class AnyCodable
{
public:
    using Array = QList<AnyCodable>;

    AnyCodable() : m_value(0.0) {}
    AnyCodable(double number) : m_value(number) {}
    AnyCodable(Array array) : m_value(std::move(array)) {}

    bool isNumber() const { return std::holds_alternative<double>(m_value); }
    bool isArray() const { return std::holds_alternative<Array>(m_value); }
    // 0.0 for an array.
    double number() const { return isNumber() ? std::get<double>(m_value) : 0.0; }
    // Empty for a number.
    const Array &array() const;

    friend bool operator==(const AnyCodable &, const AnyCodable &) = default;

private:
    std::variant<double, Array> m_value;
};

// One property value, coerced to text.
struct StringAnyDecodable
{
    QString value;

    friend bool operator==(const StringAnyDecodable &, const StringAnyDecodable &) = default;
};

struct GeoGeometry
{
    QString type;
    QList<AnyCodable> coordinates;

    friend bool operator==(const GeoGeometry &, const GeoGeometry &) = default;
};

struct GeoFeature
{
    QMap<QString, StringAnyDecodable> properties;
    GeoGeometry geometry;

    friend bool operator==(const GeoFeature &, const GeoFeature &) = default;
};

struct GeoMapData
{
    QList<GeoFeature> features;

    friend bool operator==(const GeoMapData &, const GeoMapData &) = default;

    // Decodes a document from its JSON bytes. On failure returns nothing and, when `error`
    // is given, stores a description there ("Invalid geometry element" for a bad coordinate).
    static std::optional<GeoMapData> decode(const QByteArray &json, QString *error = nullptr);
    // Writes the same shape back as compact UTF-8 JSON: property values as strings,
    // coordinates as numbers and arrays. A number JSON cannot hold (infinite or NaN, which no
    // decoded document contains) is written as null.
    QByteArray encode() const;
};
