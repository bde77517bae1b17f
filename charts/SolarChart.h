#pragma once

#include "engine/SolarData.h"

#include <QRectF>

class QPainter;

// Twelve monthly stacks of sunny, partly cloudy and overcast days with the rainy days as a
// line across the months; 31 days fill the plot height.

// Twelve monthly stacks of sunny, partly cloudy and overcast days with the rainy days as a
// line across the months; 31 days fill the plot height.
namespace SolarChart {

constexpr qreal plotLeft = 35.0;
constexpr qreal plotTop = 20.0;
constexpr qreal daysFillingPlot = 31.0;
qreal plotBottom(qreal height);
qreal barWidth(qreal width);
// Left edge of the bar of month `month` (0..11).
qreal barLeft(qreal width, int month);

// Draws the chart on its card filling `rect`.
void paint(QPainter &painter, const QRectF &rect, const SolarData &solarData);

} // namespace SolarChart
