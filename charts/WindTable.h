#pragma once

#include "engine/WindData.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// The monthly distribution as a grid of days per speed class and month.

// The monthly distribution as a grid of days per speed class and month.
namespace WindTable {

// The grid as tab-separated text: a header line ("Velocità" and the twelve month labels) and
// one line per speed class, joined by line feeds, with no line break after the last line.
// A missing month or class counts as 0.
QString copyText(const WindDistribution &distribution);

// Size of the grid with its padding.
QSizeF gridSize(const WindDistribution &distribution);
// Draws the grid (header, divider, seven class rows) with its padding from `rect`'s top left.
void paint(QPainter &painter, const QRectF &rect, const WindDistribution &distribution,
           const QColor &textColor);

// The grid in two parts, side by side as paint() draws them: the speed-class column (with the
// padding before it and the spacing after it) and the twelve month columns.
QSizeF labelColumnSize();
QSizeF monthColumnsSize(const WindDistribution &distribution);
void paintLabelColumn(QPainter &painter, const QRectF &rect, const QColor &textColor);
void paintMonthColumns(QPainter &painter, const QRectF &rect, const WindDistribution &distribution,
                       const QColor &textColor);
// Where each month's column lies in the month part.
QList<QRectF> monthColumns(const WindDistribution &distribution);

} // namespace WindTable
