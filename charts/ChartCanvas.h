#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

// The white card every chart sits on, and the canvas primitives the charts share.
namespace ChartCanvas {

constexpr qreal cardCornerRadius = 6.0;
constexpr qreal cardOutlineOpacity = 0.2;

// Fills `rect` with the white card, runs `content` clipped to the card's rounded corners with
// the origin moved to the card's top-left corner, then strokes the card's outline over it.
void paintCard(QPainter &painter, const QRectF &rect,
               const std::function<void(QPainter &, const QSizeF &)> &content);

// Runs `content` as paintCard does, for content kept clear of the card's corners and edge
// over a card painted before: neither the card nor its clip is drawn again.
void paintOverCard(QPainter &painter, const QRectF &rect,
                   const std::function<void(QPainter &, const QSizeF &)> &content);

// Draws `text` as one line whose centre lies on `centre`.
void drawTextCentred(QPainter &painter, const QPointF &centre, const QString &text,
                     const QFont &font, const QColor &color);

// The chart gray at the given opacity.
QColor gray(qreal opacity = 1.0);

// One entry of a chart's legend: a square swatch, or a short line for a line series.
struct LegendEntry
{
    QColor colour;
    QString text;
    bool line = false;
};
// The entries in a row ending at `right`, centred on `y`, in the label colour at `pointSize`;
// returns the row's left edge.
qreal paintLegend(QPainter &painter, qreal right, qreal y, const QList<LegendEntry> &entries,
                  qreal pointSize);
// The colour of the charts' labels on the card: the chart gray, dark enough to read.
QColor labelColor();

// The short name of month `month` (0 = January) as the charts and the table show it; the
// engine's month keys stay the data's keys.
QString monthLabel(int month);
// An axis label for a number of days ("5g").
QString dayLabel(int days);

// A value scale with round steps (1, 2 or 5 times a power of ten).
struct RoundScale
{
    double step = 0.0;
    double top = 0.0;
};

// The smallest round step that covers `largest` in at most five steps, and the top: `largest`
// rounded up to a whole number of steps, at least one. Without a positive finite value, five
// steps of `emptyStep`.
RoundScale roundScale(double largest, double emptyStep);

} // namespace ChartCanvas
