#pragma once

#include <QList>

// A point of a world outline ring, in degrees.
struct GeoPoint
{
    double lat = 0.0;
    double lon = 0.0;

    friend bool operator==(const GeoPoint &, const GeoPoint &) = default;
};

using GeoRing = QList<GeoPoint>;
