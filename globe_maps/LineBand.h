#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

// What a straight segment of a solid line covers, in the form the software line rasterisers
// walk: its major axis one pixel at a time, a band of fixed thickness across the minor one.
// Coordinates are device pixels; "major" and "minor" are x and y when `alongX`, else swapped.
struct LineBand
{
    bool alongX;
    // The segment's start, with the smaller major coordinate.
    double ax;
    double ay;
    // The minor coordinate's change per pixel along the major axis.
    double slope;
    // The stretch of the major axis covered: the segment and its square ends, which carry it
    // on by half its width, so that the segments of a line meet without gaps.
    double majorFrom;
    double majorTo;
    // Half the band's extent across the minor axis on each step.
    double halfThickness;

    // The band of the segment from (ax, ay) to (bx, by) drawn `halfWidth` wide on each side;
    // nothing for a segment of no length or with a coordinate that is not finite.
    static std::optional<LineBand> of(double ax, double ay, double bx, double by, double halfWidth)
    {
        if (!std::isfinite(ax) || !std::isfinite(ay) || !std::isfinite(bx) || !std::isfinite(by))
            return std::nullopt;
        const double length = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
        if (!(length > 0.0) || !std::isfinite(length))
            return std::nullopt;
        const bool alongX = std::abs(bx - ax) >= std::abs(by - ay);
        if (!alongX) {
            std::swap(ax, ay);
            std::swap(bx, by);
        }
        if (bx < ax) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        const double da = bx - ax;
        const double extension = halfWidth * da / length;
        return LineBand{alongX,
                        ax,
                        ay,
                        (by - ay) / da,
                        ax - extension,
                        bx + extension,
                        halfWidth * length / da};
    }
};
