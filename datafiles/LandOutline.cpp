#include "datafiles/LandOutline.h"

#include "datafiles/DataFilesLog.h"
#include "datafiles/ResourceFile.h"
#include "datafiles/SafeFileRead.h"
#include "engine/ClimateStation.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

namespace {

constexpr char magic[4] = {'O', 'V', 'L', 'D'};
constexpr quint32 version = 1;
constexpr double kmPerDegree = earthRadiusKm * std::numbers::pi / 180.0;
// Near the poles a degree of longitude shrinks to nothing; the tangent plane's scale keeps this
// much of it so that the margin in degrees stays finite.
constexpr double minLongitudeScale = 0.01;

class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool has(qsizetype count) const { return m_bytes.size() - m_position >= count; }
    qsizetype left() const { return m_bytes.size() - m_position; }

    template <typename T>
    T value()
    {
        T v = qFromLittleEndian<T>(m_bytes.data() + m_position);
        m_position += qsizetype(sizeof(T));
        return v;
    }

    double float64()
    {
        const quint64 bits = value<quint64>();
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    QByteArrayView take(qsizetype count)
    {
        const QByteArrayView part = m_bytes.sliced(m_position, count);
        m_position += count;
        return part;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

double wrappedDegrees(double degrees)
{
    return degrees - 360.0 * std::round(degrees / 360.0);
}

} // namespace

std::optional<LandOutline> LandOutline::parse(QByteArrayView bytes, QString *error)
{
    Reader reader(bytes);
    constexpr qsizetype headerSize = 4 + 4 + 4 * 8 + 4;
    if (!reader.has(headerSize) || std::memcmp(bytes.data(), magic, sizeof magic) != 0) {
        *error = u"not a land outline file"_qs;
        return std::nullopt;
    }
    reader.take(4);
    if (reader.value<quint32>() != version) {
        *error = u"unknown land outline version"_qs;
        return std::nullopt;
    }
    const double scaleLon = reader.float64();
    const double scaleLat = reader.float64();
    const double translateLon = reader.float64();
    const double translateLat = reader.float64();
    if (!(scaleLon > 0.0) || !(scaleLat > 0.0) || !std::isfinite(translateLon) ||
        !std::isfinite(translateLat)) {
        *error = u"the grid's transform is not usable"_qs;
        return std::nullopt;
    }
    const quint32 ringCount = reader.value<quint32>();
    LandOutline outline;
    for (quint32 r = 0; r < ringCount; ++r) {
        if (!reader.has(4)) {
            *error = u"the file ends inside a ring"_qs;
            return std::nullopt;
        }
        const quint32 count = reader.value<quint32>();
        if (count < 3 || qint64(count) * 8 > reader.left()) {
            *error = count < 3 ? u"a ring of fewer than three points"_qs
                               : u"the file ends inside a ring"_qs;
            return std::nullopt;
        }
        Ring ring;
        ring.first = outline.m_lon.size();
        ring.count = count;
        ring.minLon = ring.minLat = std::numeric_limits<double>::infinity();
        ring.maxLon = ring.maxLat = -std::numeric_limits<double>::infinity();
        for (quint32 i = 0; i < count; ++i) {
            const double lon = reader.value<qint32>() * scaleLon + translateLon;
            const double lat = reader.value<qint32>() * scaleLat + translateLat;
            if (std::abs(lat) > 90.0 || std::abs(lon) > 180.0) {
                *error = u"a position beyond the globe"_qs;
                return std::nullopt;
            }
            outline.m_lon.push_back(lon);
            outline.m_lat.push_back(lat);
            ring.minLon = std::min(ring.minLon, lon);
            ring.maxLon = std::max(ring.maxLon, lon);
            ring.minLat = std::min(ring.minLat, lat);
            ring.maxLat = std::max(ring.maxLat, lat);
        }
        outline.m_rings.push_back(ring);
    }
    if (reader.left() != 0) {
        *error = u"bytes after the last ring"_qs;
        return std::nullopt;
    }
    return outline;
}

LandOutline LandOutline::load(const ResourceRoot &root)
{
    const std::optional<QByteArray> bytes =
        ResourceFile::read(root, u"land_50m"_qs, u"bin"_qs, DataFileLimits::landOutline);
    if (!bytes)
        return {};
    QString error;
    std::optional<LandOutline> outline = parse(*bytes, &error);
    if (!outline) {
        logDataFileProblem(u"land_50m.bin: "_qs + error);
        return {};
    }
    return std::move(*outline);
}

bool LandOutline::isInside(double lat, double lon) const
{
    // Even-odd rule over every ring: a ray to the east crosses the outline an odd number of
    // times from inside, holes included.
    bool inside = false;
    for (const Ring &ring : m_rings) {
        if (lat < ring.minLat || lat > ring.maxLat || lon > ring.maxLon)
            continue;
        for (std::size_t i = 0, j = ring.count - 1; i < ring.count; j = i++) {
            const double yi = m_lat[ring.first + i];
            const double yj = m_lat[ring.first + j];
            if ((yi > lat) == (yj > lat))
                continue;
            const double xi = m_lon[ring.first + i];
            const double xj = m_lon[ring.first + j];
            if (lon < xi + (lat - yi) / (yj - yi) * (xj - xi))
                inside = !inside;
        }
    }
    return inside;
}

double LandOutline::distanceKm(const Ring &ring, double lat, double lon, double latMargin) const
{
    const double xScale =
        kmPerDegree * std::max(minLongitudeScale, std::cos(lat * std::numbers::pi / 180.0));
    const auto lonAt = [&](std::size_t i) { return m_lon[ring.first + i]; };
    const auto latAt = [&](std::size_t i) { return m_lat[ring.first + i]; };
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0, j = ring.count - 1; i < ring.count; j = i++) {
        // Most segments lie wholly north or south of the band that matters.
        const double northJ = latAt(j) - lat;
        const double northI = latAt(i) - lat;
        if ((northJ > latMargin && northI > latMargin) ||
            (northJ < -latMargin && northI < -latMargin))
            continue;
        // The segment's own step, so that one ending on the antimeridian stays short seen
        // from the other side of the globe.
        const double ax = wrappedDegrees(lonAt(j) - lon) * xScale;
        const double ay = northJ * kmPerDegree;
        const double dx = wrappedDegrees(lonAt(i) - lonAt(j)) * xScale;
        const double dy = (northI - northJ) * kmPerDegree;
        const double length2 = dx * dx + dy * dy;
        const double t = length2 > 0.0 ? std::clamp(-(ax * dx + ay * dy) / length2, 0.0, 1.0) : 0.0;
        const double px = ax + t * dx;
        const double py = ay + t * dy;
        best = std::min(best, px * px + py * py);
    }
    return std::sqrt(best);
}

bool LandOutline::isWithinKm(double latitudeDeg, double longitudeDeg, double km) const
{
    if (!std::isfinite(latitudeDeg) || !std::isfinite(longitudeDeg))
        return false;
    const double lon = wrappedDegrees(longitudeDeg);
    if (isInside(latitudeDeg, lon))
        return true;
    const double latMargin = km / kmPerDegree;
    const double lonMargin =
        latMargin / std::max(minLongitudeScale, std::cos(latitudeDeg * std::numbers::pi / 180.0));
    for (const Ring &ring : m_rings) {
        if (latitudeDeg < ring.minLat - latMargin || latitudeDeg > ring.maxLat + latMargin)
            continue;
        // Rings end at the antimeridian: a point near it may lie near a ring on the other side.
        const bool acrossAntimeridian = 180.0 - std::abs(lon) < lonMargin;
        if (!acrossAntimeridian && (lon < ring.minLon - lonMargin || lon > ring.maxLon + lonMargin))
            continue;
        if (distanceKm(ring, latitudeDeg, lon, latMargin) <= km)
            return true;
    }
    return false;
}
