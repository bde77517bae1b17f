#include "geodata/OutlineFile.h"

#include "geodata/GeodataLog.h"
#include "geodata/ResourceLocator.h"

#include <QFile>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace OutlineFile {
namespace {

constexpr char magic[] = {'V', 'O', 'L', '1'};
enum Kind : std::uint8_t { Number = 0, List = 1, PositionRun = 2 };
constexpr int maxDigits = 9;
// Deeper than any outline: a GeoJSON MultiPolygon position sits four lists down.
constexpr int maxDepth = 32;

constexpr std::array<double, maxDigits + 1> powersOfTen{1e0, 1e1, 1e2, 1e3, 1e4,
                                                        1e5, 1e6, 1e7, 1e8, 1e9};

static_assert(std::endian::native == std::endian::little, "the file is read in place");

struct DecodeError
{
    QString description;
};

class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_data(bytes.data()), m_left(bytes.size()) {}

    bool atEnd() const { return m_left == 0; }

    template <typename T>
    T take()
    {
        T value;
        std::memcpy(&value, bytesFor(sizeof(T)), sizeof(T));
        return value;
    }

    // A count of items each at least `itemSize` bytes long, which the rest must hold.
    qsizetype count(qsizetype itemSize)
    {
        const std::uint32_t n = take<std::uint32_t>();
        if (qsizetype(n) > m_left / itemSize)
            fail(u"a count of %1 is larger than the rest of the file"_qs.arg(n));
        return qsizetype(n);
    }

    QString text()
    {
        const qsizetype size = count(1);
        return QString::fromUtf8(bytesFor(size), size);
    }

    const char *bytesFor(qsizetype size)
    {
        if (size > m_left)
            fail(u"the file ends early"_qs);
        const char *start = m_data;
        m_data += size;
        m_left -= size;
        return start;
    }

    [[noreturn]] static void fail(QString description)
    {
        throw DecodeError{std::move(description)};
    }

private:
    const char *m_data;
    qsizetype m_left;
};

AnyCodable::Array nodeList(Reader &in, int depth);

AnyCodable node(Reader &in, int depth)
{
    switch (in.take<std::uint8_t>()) {
    case Number:
        return AnyCodable(in.take<double>());
    case List:
        return AnyCodable(nodeList(in, depth + 1));
    case PositionRun: {
        const std::uint8_t digits = in.take<std::uint8_t>();
        if (digits > maxDigits)
            Reader::fail(u"%1 decimal digits in a position run"_qs.arg(digits));
        const double scale = powersOfTen[digits];
        const qsizetype n = in.count(2 * sizeof(std::int32_t));
        const char *values = in.bytesFor(n * 2 * qsizetype(sizeof(std::int32_t)));
        AnyCodable::Array positions;
        positions.reserve(n);
        for (qsizetype i = 0; i < n; ++i) {
            std::int32_t pair[2];
            std::memcpy(pair, values + i * qsizetype(sizeof pair), sizeof pair);
            positions.append(AnyCodable(
                AnyCodable::Array{AnyCodable(pair[0] / scale), AnyCodable(pair[1] / scale)}));
        }
        return AnyCodable(std::move(positions));
    }
    default:
        Reader::fail(u"unknown node kind"_qs);
    }
}

AnyCodable::Array nodeList(Reader &in, int depth)
{
    if (depth > maxDepth)
        Reader::fail(u"lists nested deeper than %1"_qs.arg(maxDepth));
    const qsizetype n = in.count(1);
    AnyCodable::Array nodes;
    nodes.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        nodes.append(node(in, depth));
    return nodes;
}

// ---- Writing ----

template <typename T>
void put(QByteArray &out, T value)
{
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

void putText(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    put(out, std::uint32_t(utf8.size()));
    out.append(utf8);
}

// The fewest decimal digits d with value = round(value * 10^d) / 10^d exactly, in range.
std::optional<int> digitsFor(double value)
{
    if (value == 0.0 && std::signbit(value))
        return std::nullopt;
    for (int d = 0; d <= maxDigits; ++d) {
        const double scaled = std::round(value * powersOfTen[std::size_t(d)]);
        if (!(std::fabs(scaled) <= double(std::numeric_limits<std::int32_t>::max())))
            return std::nullopt;
        if (scaled / powersOfTen[std::size_t(d)] == value)
            return d;
    }
    return std::nullopt;
}

// The digits a list of two-number lists needs as a position run, if it can be one.
std::optional<int> runDigits(const AnyCodable::Array &list)
{
    if (list.isEmpty())
        return std::nullopt;
    int digits = 0;
    for (const AnyCodable &element : list) {
        const AnyCodable::Array &pair = element.array();
        if (!element.isArray() || pair.size() != 2 || !pair[0].isNumber() || !pair[1].isNumber())
            return std::nullopt;
        for (const AnyCodable &number : pair) {
            const std::optional<int> d = digitsFor(number.number());
            if (!d)
                return std::nullopt;
            digits = std::max(digits, *d);
        }
    }
    // Every value must still be exact at the run's shared digits.
    for (const AnyCodable &element : list) {
        for (const AnyCodable &number : element.array()) {
            const double scaled = std::round(number.number() * powersOfTen[std::size_t(digits)]);
            if (!(std::fabs(scaled) <= double(std::numeric_limits<std::int32_t>::max())) ||
                scaled / powersOfTen[std::size_t(digits)] != number.number())
                return std::nullopt;
        }
    }
    return digits;
}

void putNodeList(QByteArray &out, const AnyCodable::Array &nodes);

void putNode(QByteArray &out, const AnyCodable &node)
{
    if (node.isNumber()) {
        put(out, std::uint8_t(Number));
        put(out, node.number());
        return;
    }
    const AnyCodable::Array &list = node.array();
    if (const std::optional<int> digits = runDigits(list)) {
        const double scale = powersOfTen[std::size_t(*digits)];
        put(out, std::uint8_t(PositionRun));
        put(out, std::uint8_t(*digits));
        put(out, std::uint32_t(list.size()));
        for (const AnyCodable &element : list) {
            for (const AnyCodable &number : element.array())
                put(out, std::int32_t(std::round(number.number() * scale)));
        }
        return;
    }
    put(out, std::uint8_t(List));
    putNodeList(out, list);
}

void putNodeList(QByteArray &out, const AnyCodable::Array &nodes)
{
    put(out, std::uint32_t(nodes.size()));
    for (const AnyCodable &node : nodes)
        putNode(out, node);
}

} // namespace

std::optional<GeoMapData> decode(QByteArrayView bytes, QString *error)
{
    try {
        Reader in(bytes);
        if (std::memcmp(in.bytesFor(sizeof magic), magic, sizeof magic) != 0)
            Reader::fail(u"not a compact outline file"_qs);
        GeoMapData data;
        // A feature takes at least its three counts and the geometry type's length.
        const qsizetype features = in.count(4 * sizeof(std::uint32_t));
        data.features.reserve(features);
        for (qsizetype f = 0; f < features; ++f) {
            GeoFeature feature;
            const qsizetype properties = in.count(2 * sizeof(std::uint32_t));
            for (qsizetype p = 0; p < properties; ++p) {
                QString key = in.text();
                feature.properties.insert(std::move(key), StringAnyDecodable{in.text()});
            }
            feature.geometry.type = in.text();
            feature.geometry.coordinates = nodeList(in, 0);
            data.features.append(std::move(feature));
        }
        if (!in.atEnd())
            Reader::fail(u"bytes after the last feature"_qs);
        return data;
    } catch (const DecodeError &e) {
        if (error)
            *error = e.description;
        return std::nullopt;
    }
}

QByteArray encode(const GeoMapData &data)
{
    QByteArray out;
    out.append(magic, sizeof magic);
    put(out, std::uint32_t(data.features.size()));
    for (const GeoFeature &feature : data.features) {
        put(out, std::uint32_t(feature.properties.size()));
        for (auto it = feature.properties.cbegin(); it != feature.properties.cend(); ++it) {
            putText(out, it.key());
            putText(out, it.value().value);
        }
        putText(out, feature.geometry.type);
        putNodeList(out, feature.geometry.coordinates);
    }
    return out;
}

std::optional<GeoMapData> load(const QString &name)
{
    const QString fileName = name + u'.' + QStringView(extension);
    const std::optional<QString> path = ResourceLocator::path(name, QString::fromUtf16(extension));
    if (!path)
        return std::nullopt;
    QFile file(*path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    QString error;
    std::optional<GeoMapData> data;
    if (file.error() != QFileDevice::NoError)
        error = file.errorString();
    else
        data = decode(bytes, &error);
    if (!data)
        logGeodataProblem(u"Error reading outlines "_qs + fileName + u": "_qs + error);
    return data;
}

} // namespace OutlineFile
