#include "geodata/GeoJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <array>
#include <charconv>
#include <cmath>

const AnyCodable::Array &AnyCodable::array() const
{
    static const Array empty;
    return isArray() ? std::get<Array>(m_value) : empty;
}

namespace {

// Decoding stops at the first fault; the description travels up in this exception and is
// turned into the failed result at the top. Nothing outside this file sees it.
struct DecodeError
{
    QString description;
};

[[noreturn]] void fail(QString description)
{
    throw DecodeError{std::move(description)};
}

QJsonValue requiredMember(const QJsonObject &object, QLatin1StringView key, const QString &path)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        fail(u"missing key \""_qs + key + u"\" in "_qs + path);
    return it.value();
}

QJsonObject requiredObject(const QJsonObject &object, QLatin1StringView key, const QString &path)
{
    const QJsonValue value = requiredMember(object, key, path);
    if (!value.isObject())
        fail(u"\""_qs + key + u"\" in "_qs + path + u" is not an object"_qs);
    return value.toObject();
}

QJsonArray requiredArray(const QJsonObject &object, QLatin1StringView key, const QString &path)
{
    const QJsonValue value = requiredMember(object, key, path);
    if (!value.isArray())
        fail(u"\""_qs + key + u"\" in "_qs + path + u" is not an array"_qs);
    return value.toArray();
}

// Takes the array element by reference: converting every element to a QJsonValue first
// costs a noticeable share of decoding a large outline file.
AnyCodable decodeNode(QJsonValueConstRef value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return AnyCodable(value.toDouble());
    case QJsonValue::Array: {
        const QJsonArray elements = value.toArray();
        AnyCodable::Array nodes;
        nodes.reserve(elements.size());
        for (const QJsonValueConstRef element : elements)
            nodes.append(decodeNode(element));
        return AnyCodable(std::move(nodes));
    }
    default:
        fail(u"Invalid geometry element"_qs);
    }
}

// Shortest text that reads back as the same double. `fixed` asks for plain positional digits.
QString shortestText(double number, std::chars_format format)
{
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, format);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

// A property number as text, always with a fractional part: 12 -> "12.0", 1.5 -> "1.5",
// 1e20 -> "1.0e+20". Positional digits are used for everyday magnitudes only, so that a huge
// or tiny value does not turn into hundreds of zeros.
QString propertyNumberText(double number)
{
    const double magnitude = std::fabs(number);
    const bool positional = magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16);
    QString text =
        shortestText(number, positional ? std::chars_format::fixed : std::chars_format::scientific);
    if (!text.contains(u'.')) {
        const qsizetype exponent = text.indexOf(u'e');
        text.insert(exponent < 0 ? text.size() : exponent, u".0"_qs);
    }
    return text;
}

StringAnyDecodable decodeProperty(const QJsonValue &value)
{
    if (value.isString())
        return {value.toString()};
    if (value.isDouble())
        return {propertyNumberText(value.toDouble())};
    return {};
}

GeoGeometry decodeGeometry(const QJsonObject &object, const QString &path)
{
    GeoGeometry geometry;
    const QJsonValue type = requiredMember(object, QLatin1StringView("type"), path);
    if (!type.isString())
        fail(u"\"type\" in "_qs + path + u" is not a string"_qs);
    geometry.type = type.toString();
    const QJsonArray coordinates = requiredArray(object, QLatin1StringView("coordinates"), path);
    geometry.coordinates.reserve(coordinates.size());
    for (const QJsonValueConstRef element : coordinates)
        geometry.coordinates.append(decodeNode(element));
    return geometry;
}

GeoFeature decodeFeature(const QJsonValue &value, qsizetype index)
{
    const QString path = u"feature "_qs + QString::number(index);
    if (!value.isObject())
        fail(path + u" is not an object"_qs);
    const QJsonObject object = value.toObject();
    GeoFeature feature;
    const QJsonObject properties = requiredObject(object, QLatin1StringView("properties"), path);
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        feature.properties.insert(it.key(), decodeProperty(it.value()));
    feature.geometry = decodeGeometry(requiredObject(object, QLatin1StringView("geometry"), path),
                                      u"geometry of "_qs + path);
    return feature;
}

void appendJsonString(QByteArray &out, const QString &text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out.append('"');
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '"' || c == '\\') {
            out.append('\\');
            out.append(byte);
        } else if (c < 0x20) {
            out.append("\\u00");
            out.append(hex[c >> 4]);
            out.append(hex[c & 15]);
        } else {
            out.append(byte);
        }
    }
    out.append('"');
}

void appendNode(QByteArray &out, const AnyCodable &node)
{
    if (node.isNumber()) {
        // JSON has no text for infinities or NaN; they can only come from code, never
        // from a decoded document.
        if (std::isfinite(node.number()))
            out.append(shortestText(node.number(), std::chars_format::general).toLatin1());
        else
            out.append("null");
        return;
    }
    out.append('[');
    bool first = true;
    for (const AnyCodable &element : node.array()) {
        if (!first)
            out.append(',');
        first = false;
        appendNode(out, element);
    }
    out.append(']');
}

} // namespace

std::optional<GeoMapData> GeoMapData::decode(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    try {
        if (parseError.error != QJsonParseError::NoError)
            fail(parseError.errorString() + u" at offset "_qs + QString::number(parseError.offset));
        if (!document.isObject())
            fail(u"the document is not an object"_qs);
        const QJsonArray features =
            requiredArray(document.object(), QLatin1StringView("features"), u"the document"_qs);
        GeoMapData data;
        data.features.reserve(features.size());
        for (qsizetype i = 0; i < features.size(); ++i)
            data.features.append(decodeFeature(features.at(i), i));
        return data;
    } catch (const DecodeError &e) {
        if (error)
            *error = e.description;
        return std::nullopt;
    }
}

QByteArray GeoMapData::encode() const
{
    QByteArray out;
    out.append("{\"features\":[");
    bool firstFeature = true;
    for (const GeoFeature &feature : features) {
        if (!firstFeature)
            out.append(',');
        firstFeature = false;
        out.append("{\"properties\":{");
        bool firstProperty = true;
        for (auto it = feature.properties.constBegin(); it != feature.properties.constEnd(); ++it) {
            if (!firstProperty)
                out.append(',');
            firstProperty = false;
            appendJsonString(out, it.key());
            out.append(':');
            appendJsonString(out, it.value().value);
        }
        out.append("},\"geometry\":{\"type\":");
        appendJsonString(out, feature.geometry.type);
        out.append(",\"coordinates\":");
        appendNode(out, AnyCodable(feature.geometry.coordinates));
        out.append("}}");
    }
    out.append("]}");
    return out;
}
