#include "globe_maps/DragPredictor.h"

#include <algorithm>

namespace {

// Pointer samples older than this do not count towards the drag's velocity.
constexpr auto velocityWindow = std::chrono::milliseconds(100);
// Time a released drag would keep gliding at its current velocity before coming to rest
// (a deceleration of 0.998 per millisecond).
constexpr double glideSeconds = 0.998 / (1.0 - 0.998) / 1000.0;

} // namespace

void DragPredictor::reset(QPointF translation, GlobeMotion::Clock::time_point now)
{
    m_samples.clear();
    m_samples.append(Sample{translation, now});
}

void DragPredictor::add(QPointF translation, GlobeMotion::Clock::time_point now)
{
    m_samples.append(Sample{translation, now});
    const auto firstKept = std::find_if(m_samples.cbegin(), m_samples.cend(), [&](const Sample &s) {
        return now - s.time <= velocityWindow;
    });
    m_samples.erase(m_samples.cbegin(), firstKept);
}

QPointF DragPredictor::predictedEndTranslation() const
{
    if (m_samples.isEmpty())
        return {};
    const Sample &first = m_samples.first();
    const Sample &last = m_samples.last();
    const double seconds = std::chrono::duration<double>(last.time - first.time).count();
    if (seconds <= 0.0)
        return last.translation;
    const QPointF velocity = (last.translation - first.translation) / seconds;
    return last.translation + velocity * glideSeconds;
}
