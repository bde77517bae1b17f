#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>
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

// Every point of `points` within `radiusKm` of the position, nearest first (of equally near
// ones the first). Nothing for a position that is not finite.
std::vector<StationMatch> stationsWithin(std::span<const SpherePoint> points, double latitudeDeg,
                                         double longitudeDeg, double radiusKm);

// Where a list of stations keeps its records. The loaded climatology keeps its file's compact
// bytes and makes a station's record when asked, which holds about a third of the heap of
// 22,000 records of strings and floats.
class ClimateStationSource
{
public:
    virtual ~ClimateStationSource() = default;
    virtual std::size_t size() const = 0;
    // By position in id order.
    virtual ClimateStation station(std::size_t index) const = 0;
    virtual QString id(std::size_t index) const = 0;
    virtual double latitude(std::size_t index) const = 0;
    virtual double longitude(std::size_t index) const = 0;
};

// Stations ordered by id, each with its point on the sphere, for look-ups by id and position.
// Copies share the records. The points are made on the first search by position, which a place
// that names its station never needs.
class ClimateStations
{
public:
    ClimateStations() = default;
    explicit ClimateStations(std::vector<ClimateStation> stations);
    // A source already in id order.
    explicit ClimateStations(std::shared_ptr<const ClimateStationSource> source);

    ClimateStation station(std::size_t index) const { return m_source->station(index); }
    std::span<const SpherePoint> points() const;
    std::size_t size() const { return m_source ? m_source->size() : 0; }
    bool empty() const { return size() == 0; }

    std::optional<std::size_t> indexOf(QStringView id) const;

private:
    struct Points
    {
        std::once_flag once;
        std::vector<SpherePoint> points;
    };

    std::shared_ptr<const ClimateStationSource> m_source;
    std::shared_ptr<Points> m_points = std::make_shared<Points>();
};
