#include "globe_maps/GlobeMotion.h"

#include <algorithm>

void GlobeMotion::tick(Clock::time_point now, double &centerLon)
{
    if (m_isAutoRotating)
        centerLon += rotationPerTick;
    else if (now - m_lastDragTime > resumeDelay)
        m_isAutoRotating = true;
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
