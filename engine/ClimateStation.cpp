#include "engine/ClimateStation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

SpherePoint spherePoint(double latitudeDeg, double longitudeDeg)
{
    const double lat = radians(latitudeDeg);
    const double lon = radians(longitudeDeg);
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

double greatCircleKm(double latitude1Deg, double longitude1Deg, double latitude2Deg,
                     double longitude2Deg)
{
    const double lat1 = radians(latitude1Deg);
    const double lat2 = radians(latitude2Deg);
    const double halfLat = std::sin((lat2 - lat1) / 2.0);
    const double halfLon = std::sin(radians(longitude2Deg - longitude1Deg) / 2.0);
    const double h = halfLat * halfLat + std::cos(lat1) * std::cos(lat2) * halfLon * halfLon;
    return 2.0 * earthRadiusKm * std::asin(std::min(1.0, std::sqrt(h)));
}

namespace {

// The chord between the two points gives the arc without the cancellation of acos near 1.
double arcKm(const SpherePoint &a, const SpherePoint &b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    const double chord = std::sqrt(dx * dx + dy * dy + dz * dz);
    return 2.0 * earthRadiusKm * std::asin(std::min(1.0, chord / 2.0));
}

} // namespace

std::vector<StationMatch> stationsWithin(std::span<const SpherePoint> points, double latitudeDeg,
                                         double longitudeDeg, double radiusKm)
{
    std::vector<StationMatch> matches;
    if (!std::isfinite(latitudeDeg) || !std::isfinite(longitudeDeg))
        return matches;
    const SpherePoint p = spherePoint(latitudeDeg, longitudeDeg);
    // A little wider than the radius by dot product, then the exact arc decides.
    const double minDot = std::cos(std::min(std::numbers::pi, radiusKm / earthRadiusKm * 1.001));
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double dot = points[i].x * p.x + points[i].y * p.y + points[i].z * p.z;
        if (dot < minDot)
            continue;
        const double km = arcKm(points[i], p);
        if (km <= radiusKm)
            matches.push_back({i, km});
    }
    std::stable_sort(
        matches.begin(), matches.end(),
        [](const StationMatch &a, const StationMatch &b) { return a.distanceKm < b.distanceKm; });
    return matches;
}

std::optional<StationMatch> nearestStation(std::span<const SpherePoint> points, double latitudeDeg,
                                           double longitudeDeg)
{
    if (points.empty() || !std::isfinite(latitudeDeg) || !std::isfinite(longitudeDeg))
        return std::nullopt;
    const SpherePoint p = spherePoint(latitudeDeg, longitudeDeg);
    std::size_t best = 0;
    double bestDot = -2.0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double dot = points[i].x * p.x + points[i].y * p.y + points[i].z * p.z;
        if (dot > bestDot) {
            bestDot = dot;
            best = i;
        }
    }
    return StationMatch{best, arcKm(points[best], p)};
}

namespace {

// Records made by hand (tests, tools), kept as they are.
class RecordSource final : public ClimateStationSource
{
public:
    explicit RecordSource(std::vector<ClimateStation> stations) : m_stations(std::move(stations)) {}

    std::size_t size() const override { return m_stations.size(); }
    ClimateStation station(std::size_t index) const override { return m_stations[index]; }
    QString id(std::size_t index) const override { return m_stations[index].id; }
    double latitude(std::size_t index) const override { return m_stations[index].latitude; }
    double longitude(std::size_t index) const override { return m_stations[index].longitude; }

private:
    std::vector<ClimateStation> m_stations;
};

} // namespace

ClimateStations::ClimateStations(std::vector<ClimateStation> stations)
{
    const auto byId = [](const ClimateStation &a, const ClimateStation &b) { return a.id < b.id; };
    if (!std::is_sorted(stations.begin(), stations.end(), byId))
        std::stable_sort(stations.begin(), stations.end(), byId);
    m_source = std::make_shared<RecordSource>(std::move(stations));
}

ClimateStations::ClimateStations(std::shared_ptr<const ClimateStationSource> source)
    : m_source(std::move(source))
{
}

std::span<const SpherePoint> ClimateStations::points() const
{
    std::call_once(m_points->once, [this] {
        const std::size_t count = size();
        m_points->points.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            m_points->points.push_back(spherePoint(m_source->latitude(i), m_source->longitude(i)));
    });
    return m_points->points;
}

std::optional<std::size_t> ClimateStations::indexOf(QStringView id) const
{
    std::size_t low = 0;
    std::size_t high = size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (QStringView(m_source->id(middle)) < id)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == size() || m_source->id(low) != id)
        return std::nullopt;
    return low;
}
