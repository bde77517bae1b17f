#pragma once

#include "geodata/GeoRing.h"
#include "globe_maps/OrthographicProjection.h"

#include <QList>

#include <span>
#include <vector>

// Outlines made ready for a turning globe that is drawn segment by segment. A border two rings
// share is kept once; the lines are cut into short runs, each with the cap of the sphere that
// holds it, so a view skips the runs on its far side without projecting them; and every point
// knows up to which tolerance the Douglas-Peucker simplification of its run keeps it, so a
// small globe projects only the points that move its picture.
class GlobeOutlines
{
public:
    GlobeOutlines() = default;
    explicit GlobeOutlines(const QList<GeoRing> &rings);

    // Calls `draw(points)` with a polyline for every run that may show a segment in `frame`
    // (both ends at a cosine of at least `lineVisibilityCosine` from the centre of view). A run
    // wholly on the near side comes simplified so that its line stays within `tolerance`
    // pixels of the full one on a disc of `pixelRadius` pixels; a run across the horizon comes
    // whole, so that the lines end there as the full outlines do.
    template <typename Draw>
    void forEachRun(const OrthographicFrame &frame, double pixelRadius, double tolerance,
                    Draw &&draw) const;

    qsizetype pointCount() const { return m_points.size(); }

private:
    struct Run
    {
        GlobeVector centre;
        // The run shows nothing when the centre of view is at a lower cosine from `centre`.
        double hiddenBelow = -2.0;
        // Every point of the run is visible from a centre of view at least at this cosine.
        double wholeFrom = 2.0;
        qsizetype first = 0;
        qsizetype count = 0;
    };

    void addRun(std::span<const GlobeVector> points);

    QList<GlobeVector> m_points;
    // The largest deviation, as a chord of the unit sphere, at which each point still stays.
    QList<double> m_keepBelow;
    QList<Run> m_runs;
    mutable std::vector<GlobeVector> m_simplified;
};

template <typename Draw>
void GlobeOutlines::forEachRun(const OrthographicFrame &frame, double pixelRadius, double tolerance,
                               Draw &&draw) const
{
    const GlobeVector view{frame.cosLat0 * frame.sinLon0, frame.cosLat0 * frame.cosLon0,
                           frame.sinLat0};
    const double chord = pixelRadius > 0.0 ? tolerance / pixelRadius : 0.0;
    for (const Run &run : m_runs) {
        const double cosine = view.x * run.centre.x + view.y * run.centre.y + view.z * run.centre.z;
        if (cosine < run.hiddenBelow)
            continue;
        const std::span<const GlobeVector> points(m_points.constData() + run.first,
                                                  std::size_t(run.count));
        if (cosine < run.wholeFrom || !(chord > 0.0)) {
            draw(points);
            continue;
        }
        m_simplified.resize(points.size());
        std::size_t kept = 0;
        const double *keepBelow = m_keepBelow.constData() + run.first;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (keepBelow[i] > chord)
                m_simplified[kept++] = points[i];
        }
        draw(std::span<const GlobeVector>(m_simplified.data(), kept));
    }
}
