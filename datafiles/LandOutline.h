#pragma once

#include "datafiles/ResourceRoot.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// The world's land outlines, land_50m.bin: Natural Earth's land at 1:50m (the rings of
// world-atlas's TopoJSON in its integer grid; tools/build_resources.py writes it and describes
// the layout). Tells whether a point lies on land or near it.
class LandOutline
{
public:
    LandOutline() = default;

    // The outlines of a whole file; nothing, with the reason in `error`, for any fault.
    static std::optional<LandOutline> parse(QByteArrayView bytes, QString *error);
    // The file under `root`, read now; empty, after a diagnostic, when it cannot be read.
    static LandOutline load(const ResourceRoot &root);

    bool empty() const { return m_rings.empty(); }
    std::size_t ringCount() const { return m_rings.size(); }

    // Whether the position lies inside the land (a hole, such as the Caspian Sea, is outside)
    // or within `km` of its outline, measured on the local tangent plane.
    bool isWithinKm(double latitudeDeg, double longitudeDeg, double km) const;

private:
    struct Ring
    {
        std::size_t first = 0;
        std::size_t count = 0;
        double minLon = 0.0;
        double maxLon = 0.0;
        double minLat = 0.0;
        double maxLat = 0.0;
    };

    bool isInside(double lat, double lon) const;
    // The distance to the ring's outline, or more than `latMargin` degrees of latitude's worth.
    double distanceKm(const Ring &ring, double lat, double lon, double latMargin) const;

    std::vector<double> m_lon;
    std::vector<double> m_lat;
    std::vector<Ring> m_rings;
};
