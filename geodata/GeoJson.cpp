#include "geodata/GeoJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

std::span<const QPointF> GeoOutlines::positions() const
{
    if (m_sharedCount > 0) {
        // The decoder checked the alignment; the bytes were written as these doubles.
        return {reinterpret_cast<const QPointF *>(m_shared.constData() + m_sharedOffset),
                std::size_t(m_sharedCount)};
    }
    return {m_positions.constData(), std::size_t(m_positions.size())};
}

std::span<const QPointF> GeoOutlines::ring(qsizetype index) const
{
    const qsizetype begin = index == 0 ? 0 : m_ringEnds[index - 1];
    return positions().subspan(std::size_t(begin), std::size_t(m_ringEnds[index] - begin));
}

bool operator==(const GeoOutlines &a, const GeoOutlines &b)
{
    const std::span<const QPointF> p = a.positions();
    const std::span<const QPointF> q = b.positions();
    return a.m_ringEnds == b.m_ringEnds && a.m_polygonEnds == b.m_polygonEnds &&
           std::equal(
               p.begin(), p.end(), q.begin(), q.end(),
               [](const QPointF &x, const QPointF &y) { return x.x() == y.x() && x.y() == y.y(); });
}

void GeoOutlines::reserve(qsizetype positions, qsizetype rings, qsizetype polygons)
{
    m_positions.reserve(positions);
    m_ringEnds.reserve(rings);
    m_polygonEnds.reserve(polygons);
}

void GeoOutlines::appendPosition(QPointF lonLat)
{
    if (m_sharedCount > 0) {
        const std::span<const QPointF> shared = positions();
        m_positions = QList<QPointF>(shared.begin(), shared.end());
        m_shared.clear();
        m_sharedCount = 0;
    }
    m_positions.append(lonLat);
}

void GeoOutlines::closeRing()
{
    if (positionCount() > (m_ringEnds.isEmpty() ? 0 : m_ringEnds.last()))
        m_ringEnds.append(positionCount());
}

void GeoOutlines::closePolygon()
{
    if (m_ringEnds.size() > (m_polygonEnds.isEmpty() ? 0 : m_polygonEnds.last()))
        m_polygonEnds.append(m_ringEnds.size());
}

void GeoOutlines::appendPolygon(const QList<QList<QPointF>> &rings)
{
    for (const QList<QPointF> &ring : rings) {
        for (const QPointF &position : ring)
            appendPosition(position);
        closeRing();
    }
    closePolygon();
}

GeoOutlines GeoOutlines::fromParts(const QByteArray &bytes, qsizetype offset, qsizetype count,
                                   QList<qsizetype> ringEnds, QList<qsizetype> polygonEnds)
{
    Q_ASSERT(offset >= 0 && count >= 0 &&
             offset + count * qsizetype(sizeof(QPointF)) <= bytes.size());
    Q_ASSERT(quintptr(bytes.constData() + offset) % alignof(QPointF) == 0);
    Q_ASSERT(ringEnds.isEmpty() ? count == 0 : ringEnds.last() == count);
    Q_ASSERT(polygonEnds.isEmpty() ? ringEnds.isEmpty() : polygonEnds.last() == ringEnds.size());
    GeoOutlines outlines;
    if (count > 0) {
        outlines.m_shared = bytes;
        outlines.m_sharedOffset = offset;
        outlines.m_sharedCount = count;
    }
    outlines.m_ringEnds = std::move(ringEnds);
    outlines.m_polygonEnds = std::move(polygonEnds);
    return outlines;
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

// Refuses anything at or below `value` that is neither a number nor a list.
void checkNode(QJsonValueConstRef value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return;
    case QJsonValue::Array:
        for (const QJsonValueConstRef element : value.toArray())
            checkNode(element);
        return;
    default:
        fail(u"Invalid geometry element"_qs);
    }
}

bool startsWithNumber(const QJsonArray &list)
{
    return !list.isEmpty() && list.first().isDouble();
}

bool isRing(const QJsonArray &list)
{
    return !list.isEmpty() && list.first().isArray() && startsWithNumber(list.first().toArray());
}

void appendRing(const QJsonArray &ring, GeoOutlines &outlines)
{
    for (const QJsonValueConstRef element : ring) {
        checkNode(element);
        if (!element.isArray())
            continue;
        const QJsonArray position = element.toArray();
        if (position.size() >= 2 && position[0].isDouble() && position[1].isDouble())
            outlines.appendPosition(QPointF(position[0].toDouble(), position[1].toDouble()));
    }
    outlines.closeRing();
}

// The rings among the elements of `list` and, below the others, at any depth; rings next to
// each other form one polygon. Takes the elements by reference: converting every element to
// a QJsonValue first costs a noticeable share of decoding a large outline file.
void collectRings(const QJsonArray &list, GeoOutlines &outlines)
{
    for (const QJsonValueConstRef element : list) {
        if (element.isDouble())
            continue;
        if (!element.isArray())
            fail(u"Invalid geometry element"_qs);
        const QJsonArray child = element.toArray();
        if (isRing(child)) {
            appendRing(child, outlines);
        } else {
            outlines.closePolygon();
            collectRings(child, outlines);
        }
    }
    outlines.closePolygon();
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
    collectRings(requiredArray(object, QLatin1StringView("coordinates"), path), geometry.outlines);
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
    const auto escape = [&out](char16_t unit) {
        out.append("\\u");
        for (int shift = 12; shift >= 0; shift -= 4)
            out.append(hex[(unit >> shift) & 15]);
    };
    out.append('"');
    // Runs of ordinary text go out as UTF-8 at once; a surrogate without its partner, which a
    // JSON text may hold as an escape and the reader keeps, has no UTF-8 and is escaped too.
    qsizetype runStart = 0;
    const auto flush = [&](qsizetype end) {
        out.append(QStringView(text).sliced(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (unit == u'"' || unit == u'\\') {
            flush(i);
            out.append('\\');
            out.append(char(unit));
        } else if (unit < 0x20 || QChar::isSurrogate(unit)) {
            flush(i);
            escape(unit);
        } else {
            continue;
        }
        runStart = i + 1;
    }
    flush(text.size());
    out.append('"');
}

void appendNumber(QByteArray &out, double number)
{
    // JSON has no text for infinities or NaN; they can only come from code, never from a
    // decoded document.
    if (std::isfinite(number))
        out.append(shortestText(number, std::chars_format::general).toLatin1());
    else
        out.append("null");
}

void appendRings(QByteArray &out, const GeoOutlines &outlines,
                 std::pair<qsizetype, qsizetype> rings)
{
    out.append('[');
    for (qsizetype r = rings.first; r < rings.second; ++r) {
        if (r != rings.first)
            out.append(',');
        out.append('[');
        bool first = true;
        for (const QPointF &position : outlines.ring(r)) {
            out.append(first ? "[" : ",[");
            first = false;
            appendNumber(out, position.x());
            out.append(',');
            appendNumber(out, position.y());
            out.append(']');
        }
        out.append(']');
    }
    out.append(']');
}

// One polygon as a Polygon's coordinates, any other count as a MultiPolygon's.
void appendCoordinates(QByteArray &out, const GeoOutlines &outlines)
{
    if (outlines.polygonCount() == 1) {
        appendRings(out, outlines, outlines.polygonRings(0));
        return;
    }
    out.append('[');
    for (qsizetype p = 0; p < outlines.polygonCount(); ++p) {
        if (p != 0)
            out.append(',');
        appendRings(out, outlines, outlines.polygonRings(p));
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
        appendCoordinates(out, feature.geometry.outlines);
        out.append("}}");
    }
    out.append("]}");
    return out;
}
