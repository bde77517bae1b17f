#include "engine/PowerCurve.h"

#include <algorithm>
#include <cmath>

double PowerCurve::powerAt(double speedMs) const
{
    const std::size_t count = std::min(speedsMs.size(), powerKW.size());
    if (count == 0 || !(speedMs >= speedsMs.front()) || speedMs > speedsMs[count - 1])
        return 0.0;
    const auto end = speedsMs.begin() + std::ptrdiff_t(count);
    // The first point above the speed; the speed itself lies at or after the one before it.
    const std::size_t upper =
        std::size_t(std::upper_bound(speedsMs.begin(), end, speedMs) - speedsMs.begin());
    if (upper == count)
        return std::max(0.0, powerKW[count - 1]);
    const std::size_t lower = upper - 1;
    const double span = speedsMs[upper] - speedsMs[lower];
    const double t = (speedMs - speedsMs[lower]) / span;
    return std::max(0.0, powerKW[lower] + t * (powerKW[upper] - powerKW[lower]));
}

const Turbine *presetTurbine(std::span<const Turbine> turbines, double ratedKW)
{
    const Turbine *best = nullptr;
    double bestGap = 0.0;
    for (const Turbine &turbine : turbines) {
        const double gap = std::abs(turbine.ratedKW - ratedKW);
        if (!best || gap < bestGap || (gap == bestGap && turbine.rotorM > best->rotorM)) {
            best = &turbine;
            bestGap = gap;
        }
    }
    return best;
}

const Turbine *findTurbine(std::span<const Turbine> turbines, QStringView name)
{
    const auto it = std::find_if(turbines.begin(), turbines.end(),
                                 [name](const Turbine &turbine) { return turbine.name == name; });
    return it == turbines.end() ? nullptr : &*it;
}
