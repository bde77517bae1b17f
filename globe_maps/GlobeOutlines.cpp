#include "globe_maps/GlobeOutlines.h"

#include <QSet>

#include <algorithm>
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

size_t qHash(const EdgeKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.a.lat, key.a.lon, key.b.lat, key.b.lon);
}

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
    QSet<EdgeKey> seen;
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
            const EdgeKey key = edgeKey(previous, point);
            if (seen.contains(key)) {
                flush();
                line.append(vector);
                continue;
            }
            seen.insert(key);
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
    double radius = 0.0;
    for (const GlobeVector &point : points)
        radius = std::max(radius, std::acos(std::clamp(dot(point, run.centre), -1.0, 1.0)));
    radius += capMargin;
    // The angle from the centre of view at which a line point is still drawn.
    const double reach = std::acos(lineVisibilityCosine);
    if (reach + radius < std::numbers::pi)
        run.hiddenBelow = std::cos(reach + radius) - capMargin;
    if (radius < reach)
        run.wholeFrom = std::cos(reach - radius) + capMargin;

    for (const GlobeVector &point : points)
        m_points.append(point);
    m_keepBelow.resize(m_points.size(), 0.0);
    double *keepBelow = m_keepBelow.data() + run.first;
    keepBelow[0] = std::numeric_limits<double>::infinity();
    keepBelow[run.count - 1] = std::numeric_limits<double>::infinity();
    rankPoints(points, keepBelow, 0, run.count - 1, std::numeric_limits<double>::infinity());
    m_runs.append(run);
}
