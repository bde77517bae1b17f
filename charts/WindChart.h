#pragma once

#include "engine/WindData.h"

#include <QRectF>

class QPainter;

// Twelve stacked monthly bars of days per wind-speed class, 31 days filling the plot height.

// Twelve stacked monthly bars of days per wind-speed class, 31 days filling the plot height.
namespace WindChart {

// Plot edges on a canvas of the given size.
constexpr qreal plotLeft = 35.0;
constexpr qreal plotTop = 20.0;
constexpr qreal daysFillingPlot = 31.0;
qreal plotRight(qreal width);
qreal plotBottom(qreal height);
// The slot centre of month `month` (0..11) and the bar width, for a canvas `width` wide.
qreal slotCentre(qreal width, int month);
qreal barWidth(qreal width);

// Draws the chart on its card filling `rect`.
void paint(QPainter &painter, const QRectF &rect, const WindDistribution &distribution);

// The same in two layers, for a view that keeps the first: the card with its grid lines, which
// depend only on the size, and the labels and bars over it. Nothing of the second reaches the
// card's edge, so both together draw what paint() draws.
void paintBackground(QPainter &painter, const QRectF &rect);
void paintForeground(QPainter &painter, const QRectF &rect, const WindDistribution &distribution);

} // namespace WindChart
