#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QRectF>

// The few system symbols of the window, drawn by us so they show without an icon theme and
// stay sharp at any scale.
namespace Symbols {

enum class Symbol {
    WindSnow,        // "wind.snow"
    MagnifyingGlass, // "magnifyingglass"
    DocOnDoc,        // "doc.on.doc"
    EqualCircle,     // "equal.circle"
    InfoCircle,      // "info.circle"
};

// Draws the symbol into `bounds` (kept square, centred) with strokes in `color`.
void paint(QPainter &painter, const QRectF &bounds, Symbol symbol, const QColor &color);

// An icon drawing the symbol afresh at every requested size and device pixel ratio; disabled
// icons are drawn at half opacity.
QIcon icon(Symbol symbol, const QColor &color);

} // namespace Symbols
