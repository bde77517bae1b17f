#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <numeric>
#include <optional>
#include <span>
#include <vector>

// Twelve monthly values, January first.
using MonthlyValues = std::array<double, 12>;

inline double yearTotal(const MonthlyValues &values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

// The station climatology keeps its one decimal in single precision: a third of the memory of
// doubles for 22,000 stations.
using MonthlyClimate = std::array<float, 12>;

// A weather station with its long-term monthly climate (CRU CL 2.0, 1961-1990).
struct ClimateStation
{
    QString id;
    QString name;
    double latitude = 0.0;
    double longitude = 0.0;
    std::optional<double> elevationM;
    MonthlyClimate windMs{};          // mean wind 10 m above ground
    MonthlyClimate sunshinePercent{}; // sunshine, % of the day length possible
    MonthlyClimate temperatureC{};    // mean air temperature

    friend bool operator==(const ClimateStation &, const ClimateStation &) = default;
};

// A position as a point of the unit sphere: the nearest point by great-circle distance is the
// one of largest dot product, which needs no trigonometry per station.
struct SpherePoint
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

constexpr double earthRadiusKm = 6371.0;
// Beyond this distance a station says too little about a place's climate.
constexpr double maxStationDistanceKm = 300.0;

SpherePoint spherePoint(double latitudeDeg, double longitudeDeg);

// Haversine distance on a sphere of radius earthRadiusKm.
double greatCircleKm(double latitude1Deg, double longitude1Deg, double latitude2Deg,
                     double longitude2Deg);

struct StationMatch
{
    std::size_t index = 0;
    double distanceKm = 0.0;
};

// The point of `points` nearest to the position by great-circle distance; of equally near
// points the first. Nothing for an empty list or a position that is not finite.
std::optional<StationMatch> nearestStation(std::span<const SpherePoint> points, double latitudeDeg,
                                           double longitudeDeg);

// Stations ordered by id, each with its point on the sphere, for look-ups by id and position.
class ClimateStations
{
public:
    ClimateStations() = default;
    explicit ClimateStations(std::vector<ClimateStation> stations);

    const std::vector<ClimateStation> &stations() const { return m_stations; }
    std::span<const SpherePoint> points() const { return m_points; }
    std::size_t size() const { return m_stations.size(); }
    bool empty() const { return m_stations.empty(); }

    std::optional<std::size_t> indexOf(QStringView id) const;

private:
    std::vector<ClimateStation> m_stations;
    std::vector<SpherePoint> m_points;
};
