#include "globe_maps/GlobeMotion.h"

#include <algorithm>
#include <cmath>

void GlobeMotion::tick(Clock::time_point now, double &centerLon)
{
    if (m_isAutoRotating)
        centerLon += rotationPerTick;
    else if (now - m_lastDragTime > resumeDelay)
        m_isAutoRotating = true;
}

int GlobeMotion::ticksPerFrame(double radiusPoints)
{
    const double stepPerTick = radiusPoints * rotationPerTick;
    if (!(stepPerTick > 0.0))
        return maxTicksPerFrame;
    return int(std::clamp(std::floor(autoFrameStep / stepPerTick), 1.0, double(maxTicksPerFrame)));
}

void GlobeMotion::dragChanged(QPointF translation, QPointF predictedEnd, Clock::time_point now,
                              double &centerLat, double &centerLon)
{
    m_isAutoRotating = false;
    m_lastDragTime = now;
    const double dx = (translation.x() - 0.1 * predictedEnd.x()) * dragFactor;
    const double dy = (translation.y() - 0.1 * predictedEnd.y()) * dragFactor;
    centerLon = centerLon - dx;
    centerLat = std::clamp(centerLat + dy, -maxCenterLat, maxCenterLat);
}
