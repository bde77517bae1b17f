#pragma once

#include "geodata/GeoRing.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

// A point of the sphere as a unit vector, so that projecting it needs no trigonometry.
struct GlobeVector
{
    double x = 0.0; // cos(lat) * sin(lon)
    double y = 0.0; // cos(lat) * cos(lon)
    double z = 0.0; // sin(lat)

    static GlobeVector fromDegrees(double latDeg, double lonDeg);
};

// The disc and the centre of view of one drawing.
struct OrthographicFrame
{
    QPointF centre;
    double radius = 0.0;
    double sinLat0 = 0.0;
    double cosLat0 = 1.0;
    double sinLon0 = 0.0;
    double cosLon0 = 1.0;
    double lat0 = 0.0;
    double lon0 = 0.0;

    // The disc of a view of the given size, seen from (centerLat, centerLon) in radians.
    static OrthographicFrame make(QSizeF viewSize, double centerLat, double centerLon);
};

// Points of lines stay visible slightly past the horizon; the target marker needs the near side.
constexpr double lineVisibilityCosine = -0.05;
constexpr double markerVisibilityCosine = 0.0;

// The position of a point on the canvas, or nothing when the cosine of its angle from the
// centre of view is below `minCosine`.
std::optional<QPointF> projectOrthographic(const OrthographicFrame &frame, const GlobeVector &point,
                                           double minCosine);
std::optional<QPointF> projectOrthographic(const OrthographicFrame &frame, double latDeg,
                                           double lonDeg, double minCosine);

// The geographic point under a canvas position, in degrees with the longitude in [-180, 180),
// or nothing outside the disc.
std::optional<GeoPoint> invertOrthographic(const OrthographicFrame &frame, QPointF position);

// Brings a longitude in degrees into [-180, 180), whatever its sign or size.
double normalizedLongitude(double lonDeg);
