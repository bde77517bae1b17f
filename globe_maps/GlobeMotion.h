#pragma once

#include <QPointF>

#include <chrono>

// The globe's own motion state: automatic rotation, its resume rule and the drag rule. Time is
// passed in, so it can be driven by any clock.
class GlobeMotion
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr auto tickInterval = std::chrono::milliseconds(50);
    static constexpr double rotationPerTick = 0.004;
    static constexpr std::chrono::milliseconds resumeDelay{4000};
    static constexpr double dragFactor = 0.0003;
    static constexpr double maxCenterLat = 1.4835298641951802;
    // While the globe turns by itself, one frame covers as many ticks as keep the step of the
    // disc's centre, the point that moves farthest, within this many points, and at most
    // maxTicksPerFrame: a window-sized globe then shows ten frames a second instead of twenty.
    static constexpr double autoFrameStep = 2.0;
    static constexpr int maxTicksPerFrame = 4;

    // The ticks one frame of the self-turning globe covers, for a disc of this radius in points.
    static int ticksPerFrame(double radiusPoints);

    explicit GlobeMotion(Clock::time_point createdAt) : m_lastDragTime(createdAt) {}

    bool isAutoRotating() const { return m_isAutoRotating; }

    // One timer tick: turns the centre, or re-enables the rotation once the latest drag is
    // more than four seconds old.
    void tick(Clock::time_point now, double &centerLon);

    // One change of a drag, with the translation since it began and the translation at which
    // it is predicted to end.
    void dragChanged(QPointF translation, QPointF predictedEnd, Clock::time_point now,
                     double &centerLat, double &centerLon);

private:
    bool m_isAutoRotating = true;
    Clock::time_point m_lastDragTime;
};
