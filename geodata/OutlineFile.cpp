#include "geodata/OutlineFile.h"

#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

namespace OutlineFile {
namespace {

constexpr char magic[] = {'V', 'O', 'L', '4'};
// Positions start at a multiple of this from the start of the file.
constexpr qsizetype positionAlignment = alignof(QPointF);

static_assert(std::endian::native == std::endian::little, "the file is read in place");
// A position of the file is copied as it is into the model's array.
static_assert(sizeof(QPointF) == 2 * sizeof(double) && std::is_trivially_copyable_v<QPointF>);

struct DecodeError
{
    QString description;
};

class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : m_start(bytes.data()), m_data(bytes.data()), m_left(bytes.size())
    {
    }

    bool atEnd() const { return m_left == 0; }
    qsizetype offset() const { return m_data - m_start; }
    const char *data() const { return m_data; }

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

    QString text() { return QString::fromUtf8(textBytes()); }

    QByteArrayView textBytes()
    {
        const qsizetype size = count(1);
        return QByteArrayView(bytesFor(size), size);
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
    const char *m_start;
    const char *m_data;
    qsizetype m_left;
};

// Property keys and geometry types repeat from feature to feature: each distinct one is made
// into a string once, which the features then share.
class RepeatedTexts
{
public:
    QString take(Reader &in)
    {
        const QByteArrayView utf8 = in.textBytes();
        for (const auto &[bytes, text] : m_seen) {
            if (bytes == utf8)
                return text;
        }
        QString text = QString::fromUtf8(utf8);
        // A file of ever new keys is read all the same, only without sharing.
        if (m_seen.size() < maxSeen)
            m_seen.append({utf8, text});
        return text;
    }

private:
    static constexpr qsizetype maxSeen = 16;
    QList<std::pair<QByteArrayView, QString>> m_seen;
};

// `count` sizes of parts, none zero, as the running ends into `out`; they must add up to
// `total`.
void readPartEnds(Reader &in, qsizetype count, qsizetype total, const char16_t *part,
                  qsizetype *out)
{
    const char *sizes = in.bytesFor(count * qsizetype(sizeof(std::uint32_t)));
    qsizetype end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        std::uint32_t size;
        std::memcpy(&size, sizes + i * qsizetype(sizeof size), sizeof size);
        if (size == 0)
            Reader::fail(u"an empty "_qs + QStringView(part));
        // Each size is below 2^32 and there are fewer than 2^31 of them: no overflow.
        end += qsizetype(size);
        out[i] = end;
    }
    if (end != total)
        Reader::fail(QStringView(part) + u" sizes that do not add up"_qs);
}

QList<qsizetype> partEnds(Reader &in, qsizetype count, qsizetype total, const char16_t *part)
{
    QList<qsizetype> ends;
    ends.resize(count);
    readPartEnds(in, count, total, part, ends.data());
    return ends;
}

// How the rings group into polygons repeats from feature to feature (most are one polygon
// of one ring): each distinct grouping is made into a list once, which the features share.
class RepeatedPolygonEnds
{
public:
    QList<qsizetype> take(Reader &in, qsizetype count, qsizetype total)
    {
        QVarLengthArray<qsizetype, 16> ends(count);
        readPartEnds(in, count, total, u"polygon", ends.data());
        for (const QList<qsizetype> &seen : std::as_const(m_seen)) {
            if (std::equal(seen.cbegin(), seen.cend(), ends.cbegin(), ends.cend()))
                return seen;
        }
        QList<qsizetype> list(ends.cbegin(), ends.cend());
        if (m_seen.size() < maxSeen)
            m_seen.append(list);
        return list;
    }

private:
    static constexpr qsizetype maxSeen = 16;
    QList<QList<qsizetype>> m_seen;
};

// `in` reads `file` from byte `start` on.
GeoOutlines outlines(Reader &in, const QByteArray &file, qsizetype start,
                     RepeatedPolygonEnds &repeatedPolygonEnds)
{
    // Every polygon and ring takes four bytes further on, every position sixteen.
    const qsizetype polygonCount = in.count(sizeof(std::uint32_t));
    const qsizetype ringCount = in.count(sizeof(std::uint32_t));
    const qsizetype positionCount = in.count(sizeof(QPointF));
    QList<qsizetype> polygonEnds = repeatedPolygonEnds.take(in, polygonCount, ringCount);
    QList<qsizetype> ringEnds = partEnds(in, ringCount, positionCount, u"ring");
    const char *padding =
        in.bytesFor((positionAlignment - in.offset() % positionAlignment) % positionAlignment);
    if (std::any_of(padding, in.data(), [](char c) { return c != 0; }))
        Reader::fail(u"padding that is not zero"_qs);
    const qsizetype offset = in.offset();
    in.bytesFor(positionCount * qsizetype(sizeof(QPointF)));
    // The positions stay in the file's bytes.
    return GeoOutlines::fromParts(file, start + offset, positionCount, std::move(ringEnds),
                                  std::move(polygonEnds));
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

void putOutlines(QByteArray &out, const GeoOutlines &outlines)
{
    put(out, std::uint32_t(outlines.polygonCount()));
    put(out, std::uint32_t(outlines.ringCount()));
    put(out, std::uint32_t(outlines.positionCount()));
    for (qsizetype p = 0; p < outlines.polygonCount(); ++p) {
        const auto [first, end] = outlines.polygonRings(p);
        put(out, std::uint32_t(end - first));
    }
    for (qsizetype r = 0; r < outlines.ringCount(); ++r)
        put(out, std::uint32_t(outlines.ring(r).size()));
    out.append((positionAlignment - out.size() % positionAlignment) % positionAlignment, '\0');
    for (const QPointF &point : outlines.positions()) {
        put(out, point.x());
        put(out, point.y());
    }
}

} // namespace

std::optional<GeoMapData> decode(const QByteArray &bytes, QString *error)
{
    // The model keeps the positions in these bytes, so they must lie where the doubles are
    // aligned and be the array's own: a raw-data array (never detached) or one shared with
    // other arrays (which may be raw data too) is copied once.
    const bool inPlace = bytes.isEmpty() || (bytes.isDetached() &&
                                             quintptr(bytes.constData()) % positionAlignment == 0);
    QByteArray file = bytes;
    qsizetype start = 0;
    if (!inPlace) {
        file = QByteArray(bytes.size() + positionAlignment, Qt::Uninitialized);
        start = (positionAlignment - qsizetype(quintptr(file.constData()) % positionAlignment)) %
                positionAlignment;
        std::memcpy(file.data() + start, bytes.constData(), std::size_t(bytes.size()));
    }
    try {
        Reader in(QByteArrayView(file.constData() + start, bytes.size()));
        if (std::memcmp(in.bytesFor(sizeof magic), magic, sizeof magic) != 0)
            Reader::fail(u"not a compact outline file"_qs);
        GeoMapData data;
        // A feature takes at least its five counts and the geometry type's length.
        const qsizetype features = in.count(5 * sizeof(std::uint32_t));
        data.features.reserve(features);
        RepeatedTexts repeated;
        RepeatedPolygonEnds repeatedPolygonEnds;
        for (qsizetype f = 0; f < features; ++f) {
            GeoFeature feature;
            const qsizetype properties = in.count(2 * sizeof(std::uint32_t));
            for (qsizetype p = 0; p < properties; ++p) {
                QString key = repeated.take(in);
                feature.properties.insert(key, StringAnyDecodable{in.text()});
            }
            feature.geometry.type = repeated.take(in);
            feature.geometry.outlines = outlines(in, file, start, repeatedPolygonEnds);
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
        putOutlines(out, feature.geometry.outlines);
    }
    return out;
}

} // namespace OutlineFile
