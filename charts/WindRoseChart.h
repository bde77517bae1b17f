#pragma once

#include "engine/WindData.h"

#include <QList>
#include <QPointF>
#include <QRectF>

class QPainter;

// Sixteen-sector wind rose: each wedge stacks the speed classes outward from the centre.
namespace WindRoseChart {

// The count at full radius and the rings drawn for it, chosen from the largest sector total.
struct Scale
{
    int fullRadiusValue;
    QList<int> rings;
};
Scale scaleFor(const WindRoseData &roseData);

QPointF centre(const QSizeF &size);
qreal radius(const QSizeF &size);
// Direction of sector `sector` in degrees counter-clockwise from east (north is 90).
qreal sectorAngle(int sector);

// Draws the rose on its card filling `rect`.
void paint(QPainter &painter, const QRectF &rect, const WindRoseData &roseData);

} // namespace WindRoseChart
