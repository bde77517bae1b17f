#pragma once

#include "engine/WindData.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QPainter;

// The monthly distribution as a grid of days per speed class and month.
namespace WindTable {

// The grid's measures for one distribution in the current fonts and texts: each column as
// wide as its widest cell, each row as high as its highest cell. Measuring every cell's text
// is dear; a view that asks for the measures several times per layout and paint keeps them
// while isFor() holds.
class Layout
{
public:
    explicit Layout(const WindDistribution &distribution);

    // Whether these are the measures of `distribution` in the current fonts and texts.
    bool isFor(const WindDistribution &distribution) const;

    // Size of the grid with its padding.
    QSizeF gridSize() const;
    // The two parts, side by side as paint() draws them: the speed-class column (with the
    // padding before it and the spacing after it) and the twelve month columns.
    QSizeF labelColumnSize() const;
    QSizeF monthColumnsSize() const;
    // Where each month's column lies in the month part.
    QList<QRectF> monthColumns() const;

    // Column 0 holds the speed classes, columns 1 to 12 the months.
    QList<qreal> columnWidths;
    qreal headerHeight = 0;
    qreal rowHeight = 0;

private:
    struct Inputs
    {
        QFont headerFont;
        QFont cellFont;
        QString title;
        QStringList monthLabels;

        friend bool operator==(const Inputs &, const Inputs &) = default;
    };
    static Inputs currentInputs();

    WindDistribution m_distribution;
    Inputs m_inputs;
};

// The grid as tab-separated text: a header line ("Velocità" and the twelve month labels) and
// one line per speed class, joined by line feeds, with no line break after the last line.
// A missing month or class counts as 0.
QString copyText(const WindDistribution &distribution);

// Size of the grid with its padding, measured now.
QSizeF gridSize(const WindDistribution &distribution);
// Draws the grid (header, divider, seven class rows) with its padding from `rect`'s top left.
void paint(QPainter &painter, const QRectF &rect, const WindDistribution &distribution,
           const QColor &textColor);

// The grid's two parts, drawn with the measures of `layout`.
void paintLabelColumn(QPainter &painter, const QRectF &rect, const Layout &layout,
                      const QColor &textColor);
void paintMonthColumns(QPainter &painter, const QRectF &rect, const WindDistribution &distribution,
                       const Layout &layout, const QColor &textColor);

} // namespace WindTable
