#pragma once

#include "engine/WindData.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// Sixteen-sector wind rose: each wedge stacks the speed classes outward from the centre.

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
// The radius leaves room beyond it for the compass labels inside the card.
qreal radius(const QSizeF &size);

// A text of the rose: a ring's value or a compass point, and the box it is drawn in.
struct Label
{
    QString text;
    QRectF box;
    bool ring;
};
// Every label of the rose at `size` on `scale`, where paint() draws it.
QList<Label> labels(const QSizeF &size, const Scale &scale);
// Direction of sector `sector` in degrees counter-clockwise from east (north is 90).
qreal sectorAngle(int sector);

// Draws the rose on its card filling `rect`.
void paint(QPainter &painter, const QRectF &rect, const WindRoseData &roseData);

// The same in two layers, for a view that keeps the first: the card with the rings and spokes
// of `scale`, and the wedges and labels over it (inside the radius and the label room, clear
// of the card's edge), so that both together draw what paint() draws.
void paintBackground(QPainter &painter, const QRectF &rect, const Scale &scale);
void paintForeground(QPainter &painter, const QRectF &rect, const WindRoseData &roseData);

} // namespace WindRoseChart
