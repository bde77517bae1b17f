#include "globe_maps/OrthographicProjection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double degToRad = std::numbers::pi / 180.0;
constexpr double radToDeg = 180.0 / std::numbers::pi;

} // namespace

GlobeVector GlobeVector::fromDegrees(double latDeg, double lonDeg)
{
    const double lat = latDeg * degToRad;
    const double lon = lonDeg * degToRad;
    const double cosLat = std::cos(lat);
    return GlobeVector{cosLat * std::sin(lon), cosLat * std::cos(lon), std::sin(lat)};
}

OrthographicFrame OrthographicFrame::make(QSizeF viewSize, double centerLat, double centerLon)
{
    OrthographicFrame frame;
    frame.centre = QPointF(viewSize.width() / 2.0, viewSize.height() / 2.0);
    frame.radius = std::min(viewSize.width(), viewSize.height()) / 2.3;
    frame.lat0 = centerLat;
    frame.lon0 = centerLon;
    frame.sinLat0 = std::sin(centerLat);
    frame.cosLat0 = std::cos(centerLat);
    frame.sinLon0 = std::sin(centerLon);
    frame.cosLon0 = std::cos(centerLon);
    return frame;
}

std::optional<QPointF> projectOrthographic(const OrthographicFrame &frame, const GlobeVector &point,
                                           double minCosine)
{
    // cos(lat) sin(lon - lon0) and cos(lat) cos(lon - lon0), by the difference formulas.
    const double east = point.x * frame.cosLon0 - point.y * frame.sinLon0;
    const double along = point.y * frame.cosLon0 + point.x * frame.sinLon0;
    const double c = frame.sinLat0 * point.z + frame.cosLat0 * along;
    if (!(c >= minCosine))
        return std::nullopt;
    return QPointF(frame.centre.x() + frame.radius * east,
                   frame.centre.y() -
                       frame.radius * (frame.cosLat0 * point.z - frame.sinLat0 * along));
}

std::optional<QPointF> projectOrthographic(const OrthographicFrame &frame, double latDeg,
                                           double lonDeg, double minCosine)
{
    return projectOrthographic(frame, GlobeVector::fromDegrees(latDeg, lonDeg), minCosine);
}

double normalizedLongitude(double lonDeg)
{
    double wrapped = std::fmod(lonDeg + 180.0, 360.0);
    if (wrapped < 0.0)
        wrapped += 360.0;
    wrapped -= 180.0;
    // fmod of a value just below a multiple of 360 can round up to 180 after the shift.
    if (wrapped >= 180.0)
        wrapped -= 360.0;
    return wrapped;
}

std::optional<GeoPoint> invertOrthographic(const OrthographicFrame &frame, QPointF position)
{
    if (!(frame.radius > 0.0))
        return std::nullopt;
    const double xn = (position.x() - frame.centre.x()) / frame.radius;
    const double yn = (frame.centre.y() - position.y()) / frame.radius;
    const double s = xn * xn + yn * yn;
    if (s > 1.0)
        return std::nullopt;
    const double z = std::sqrt(1.0 - s);
    const double lat = std::asin(std::clamp(z * frame.sinLat0 + yn * frame.cosLat0, -1.0, 1.0));
    const double cosLat = std::cos(lat);
    double lonOffset = 0.0;
    if (std::abs(cosLat) > 0.000001) {
        lonOffset =
            std::atan2(xn / cosLat, (z - frame.sinLat0 * std::sin(lat)) / (frame.cosLat0 * cosLat));
    }
    return GeoPoint{lat * radToDeg, normalizedLongitude((lonOffset + frame.lon0) * radToDeg)};
}
