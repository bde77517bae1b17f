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
    // The chord between the two points gives the arc without the cancellation of acos near 1.
    const double dx = points[best].x - p.x;
    const double dy = points[best].y - p.y;
    const double dz = points[best].z - p.z;
    const double chord = std::sqrt(dx * dx + dy * dy + dz * dz);
    return StationMatch{best, 2.0 * earthRadiusKm * std::asin(std::min(1.0, chord / 2.0))};
}

ClimateStations::ClimateStations(std::vector<ClimateStation> stations)
    : m_stations(std::move(stations))
{
    const auto byId = [](const ClimateStation &a, const ClimateStation &b) { return a.id < b.id; };
    // The shipped table is in id order already; checking costs a tenth of sorting.
    if (!std::is_sorted(m_stations.begin(), m_stations.end(), byId))
        std::stable_sort(m_stations.begin(), m_stations.end(), byId);
    m_points.reserve(m_stations.size());
    for (const ClimateStation &station : m_stations)
        m_points.push_back(spherePoint(station.latitude, station.longitude));
}

std::optional<std::size_t> ClimateStations::indexOf(QStringView id) const
{
    const auto it = std::lower_bound(m_stations.begin(), m_stations.end(), id,
                                     [](const ClimateStation &station, QStringView key) {
                                         return QStringView(station.id) < key;
                                     });
    if (it == m_stations.end() || it->id != id)
        return std::nullopt;
    return std::size_t(it - m_stations.begin());
}
