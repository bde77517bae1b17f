#pragma once

#include "engine/WindData.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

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

} // namespace WindTable
