#include "globe_maps/GlobeOutlines.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Short enough that most runs of a turning globe lie wholly on one side of the horizon, long
// enough that the simplification has points to drop.
constexpr qsizetype maxRunPoints = 32;

// Rounding room for the caps, on the unit sphere.
constexpr double capMargin = 1e-9;

// A segment of an outline, the same whichever way a ring runs along it.
struct EdgeKey
{
    GeoPoint a;
    GeoPoint b;

    friend bool operator==(const EdgeKey &, const EdgeKey &) = default;
};

bool precedes(const GeoPoint &p, const GeoPoint &q)
{
    return p.lat < q.lat || (p.lat == q.lat && p.lon < q.lon);
}

EdgeKey edgeKey(const GeoPoint &p, const GeoPoint &q)
{
    return precedes(p, q) ? EdgeKey{p, q} : EdgeKey{q, p};
}

// The segments met so far: open addressing over a table of twice the outlines' segments, which
// costs a small part of what a hash set allocating node by node does on the globe's first frame.
class EdgeSet
{
public:
    explicit EdgeSet(qsizetype edges)
    {
        std::size_t size = 64;
        while (size < std::size_t(edges) * 2)
            size *= 2;
        m_mask = size - 1;
        m_keys.resize(size);
        m_used.assign(size, 0);
    }

    // Adds the segment; false when it was there already.
    bool insert(const EdgeKey &key)
    {
        std::size_t slot = hash(key) & m_mask;
        while (m_used[slot]) {
            if (m_keys[slot] == key)
                return false;
            slot = (slot + 1) & m_mask;
        }
        m_used[slot] = 1;
        m_keys[slot] = key;
        return true;
    }

private:
    static std::size_t hash(const EdgeKey &key)
    {
        // Adding 0.0 makes -0.0 into 0.0, which compares equal to it.
        quint64 h = 0;
        for (const double value : {key.a.lat, key.a.lon, key.b.lat, key.b.lon})
            h = (h ^ std::bit_cast<quint64>(value + 0.0)) * 0x9e3779b97f4a7c15ull;
        return std::size_t(h ^ (h >> 29));
    }

    std::size_t m_mask = 0;
    std::vector<EdgeKey> m_keys;
    std::vector<quint8> m_used;
};

double dot(const GlobeVector &a, const GlobeVector &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The distance from `p` to the straight segment between `a` and `b`, all on the unit sphere.
// The orthographic projection shortens every distance, so this bounds the distance in the
// picture too.
double distanceToChord(const GlobeVector &p, const GlobeVector &a, const GlobeVector &b)
{
    const GlobeVector ab{b.x - a.x, b.y - a.y, b.z - a.z};
    const GlobeVector ap{p.x - a.x, p.y - a.y, p.z - a.z};
    const double lengthSquared = dot(ab, ab);
    const double t = lengthSquared > 0.0 ? std::clamp(dot(ap, ab) / lengthSquared, 0.0, 1.0) : 0.0;
    const GlobeVector off{ap.x - t * ab.x, ap.y - t * ab.y, ap.z - t * ab.z};
    return std::sqrt(dot(off, off));
}

// Douglas-Peucker, once for every tolerance: each point keeps the smallest deviation of the
// splits that lead to it, so that the points above a tolerance are its simplification.
void rankPoints(std::span<const GlobeVector> points, double *keepBelow, qsizetype from,
                qsizetype to, double parent)
{
    if (to - from < 2)
        return;
    qsizetype farthest = from + 1;
    double deviation = -1.0;
    for (qsizetype i = from + 1; i < to; ++i) {
        const double d = distanceToChord(points[std::size_t(i)], points[std::size_t(from)],
                                         points[std::size_t(to)]);
        if (d > deviation) {
            deviation = d;
            farthest = i;
        }
    }
    const double rank = std::min(deviation, parent);
    keepBelow[farthest] = rank;
    rankPoints(points, keepBelow, from, farthest, rank);
    rankPoints(points, keepBelow, farthest, to, rank);
}

} // namespace

GlobeOutlines::GlobeOutlines(const QList<GeoRing> &rings)
{
    qsizetype total = 0;
    for (const GeoRing &ring : rings)
        total += ring.size();
    // Runs share their ends, hence some room over the rings' points.
    m_points.reserve(total + total / 8 + 2 * rings.size());
    m_keepBelow.reserve(m_points.capacity());
    EdgeSet seen(total);
    QList<GlobeVector> line;
    const auto flush = [&] {
        for (qsizetype start = 0; start + 1 < line.size(); start += maxRunPoints - 1) {
            const qsizetype count = std::min(maxRunPoints, line.size() - start);
            addRun(std::span<const GlobeVector>(line.constData() + start, std::size_t(count)));
        }
        line.clear();
    };
    for (const GeoRing &ring : rings) {
        for (qsizetype i = 0; i < ring.size(); ++i) {
            const GeoPoint &point = ring[i];
            const GlobeVector vector = GlobeVector::fromDegrees(point.lat, point.lon);
            if (i == 0) {
                line.append(vector);
                continue;
            }
            const GeoPoint &previous = ring[i - 1];
            if (point == previous)
                continue;
            // A border drawn already by a neighbour breaks the line here.
            if (!seen.insert(edgeKey(previous, point))) {
                flush();
                line.append(vector);
                continue;
            }
            line.append(vector);
        }
        flush();
    }
}

void GlobeOutlines::addRun(std::span<const GlobeVector> points)
{
    Run run;
    run.first = m_points.size();
    run.count = qsizetype(points.size());

    GlobeVector sum;
    for (const GlobeVector &point : points) {
        sum.x += point.x;
        sum.y += point.y;
        sum.z += point.z;
    }
    const double length = std::sqrt(dot(sum, sum));
    run.centre = length > 1e-6 ? GlobeVector{sum.x / length, sum.y / length, sum.z / length}
                               : points.front();
    double nearest = 1.0;
    for (const GlobeVector &point : points)
        nearest = std::min(nearest, dot(point, run.centre));
    const double radius = std::acos(std::clamp(nearest, -1.0, 1.0)) + capMargin;
    // The angle from the centre of view at which a line point is still drawn.
    const double reach = std::acos(lineVisibilityCosine);
    if (reach + radius < std::numbers::pi)
        run.hiddenBelow = std::cos(reach + radius) - capMargin;
    if (radius < reach)
        run.wholeFrom = std::cos(reach - radius) + capMargin;

    for (const GlobeVector &point : points) {
        m_points.append(point);
        m_keepBelow.append(std::numeric_limits<double>::infinity());
    }
    double *keepBelow = m_keepBelow.data() + run.first;
    rankPoints(points, keepBelow, 0, run.count - 1, std::numeric_limits<double>::infinity());
    m_runs.append(run);
}
