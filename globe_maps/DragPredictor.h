#pragma once

#include "globe_maps/GlobeMotion.h"

#include <QList>
#include <QPointF>

// Estimates where a drag would come to rest from the pointer's recent velocity.
class DragPredictor
{
public:
    void reset(QPointF translation, GlobeMotion::Clock::time_point now);
    void add(QPointF translation, GlobeMotion::Clock::time_point now);
    QPointF predictedEndTranslation() const;

private:
    struct Sample
    {
        QPointF translation;
        GlobeMotion::Clock::time_point time;
    };
    QList<Sample> m_samples;
};
