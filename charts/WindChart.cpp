#include "charts/WindChart.h"

#include "charts/ChartCanvas.h"
#include "engine/RuleEstimate.h"
#include "engine/WindRange.h"
#include "style/Theme.h"
#include "style/WindColors.h"

#include <QPainter>

#include <algorithm>

namespace WindChart {

namespace {

constexpr qreal plotRightMargin = 15.0;
constexpr qreal plotBottomMargin = 25.0;
constexpr qreal dayLabelX = 23.0;
constexpr qreal monthLabelOffset = 12.0;
constexpr qreal labelPointSize = 9.0;
constexpr qreal gridOpacity = 0.3;
constexpr int dayStep = 5;
constexpr int highestDayLevel = 30;

qreal dayLevel(qreal height, qreal days)
{
    return plotBottom(height) - days / daysFillingPlot * (height - plotTop - plotBottomMargin);
}

void paintDayLines(QPainter &painter, const QSizeF &size)
{
    // Butt ends: the toolkit's default square caps would lengthen every dash and shift the
    // pattern half a pixel to the left of the plot's edge.
    QPen dashed(ChartCanvas::gray(gridOpacity), 1.0, Qt::SolidLine, Qt::FlatCap);
    dashed.setDashPattern({2.0, 2.0});
    painter.setPen(dashed);
    for (int d = dayStep; d <= highestDayLevel; d += dayStep) {
        const qreal y = dayLevel(size.height(), d);
        painter.drawLine(QPointF(plotLeft, y), QPointF(plotRight(size.width()), y));
    }
}

// Left of the plot, clear of the lines.
void paintDayLabels(QPainter &painter, const QSizeF &size)
{
    const QFont font = Theme::canvasFont(labelPointSize);
    for (int d = 0; d <= highestDayLevel; d += dayStep) {
        ChartCanvas::drawTextCentred(painter, QPointF(dayLabelX, dayLevel(size.height(), d)),
                                     ChartCanvas::dayLabel(d), font, ChartCanvas::labelColor());
    }
}

void paintMonth(QPainter &painter, const QSizeF &size, int month, const QList<int> &counts)
{
    const qreal c = slotCentre(size.width(), month);
    const qreal bottom = plotBottom(size.height());
    ChartCanvas::drawTextCentred(
        painter, QPointF(c, bottom + monthLabelOffset), ChartCanvas::monthLabel(month),
        Theme::canvasFont(labelPointSize, true), ChartCanvas::labelColor());

    const qreal b = barWidth(size.width());
    const qreal plotHeight = bottom - plotTop;
    const QList<QColor> &colors = WindColors::classes();
    qreal y = bottom;
    // The strongest class stands on the bottom line, the calmest one on top.
    for (int k = WindRange::classCount - 1; k >= 0; --k) {
        const int count = counts.value(k, 0);
        if (count <= 0)
            continue;
        const qreal h = count / daysFillingPlot * plotHeight;
        y -= h;
        painter.fillRect(QRectF(c - b / 2, y, b, h), colors.value(k));
    }
}

void paintMonths(QPainter &painter, const QSizeF &size, const WindDistribution &distribution)
{
    const QList<QString> &months = RuleEstimate::months();
    for (int i = 0; i < months.size(); ++i)
        paintMonth(painter, size, i, distribution.value(months.at(i)));
}

} // namespace

qreal plotRight(qreal width)
{
    return width - plotRightMargin;
}

qreal plotBottom(qreal height)
{
    return height - plotBottomMargin;
}

qreal slotCentre(qreal width, int month)
{
    const qreal slot = (width - plotLeft - plotRightMargin) / 12.0;
    return month * slot + plotLeft + slot / 2;
}

qreal barWidth(qreal width)
{
    const qreal slot = (width - plotLeft - plotRightMargin) / 12.0;
    return std::max(slot * 0.6, 6.0);
}

void paint(QPainter &painter, const QRectF &rect, const WindDistribution &distribution)
{
    ChartCanvas::paintCard(painter, rect, [&](QPainter &p, const QSizeF &size) {
        paintDayLines(p, size);
        paintDayLabels(p, size);
        paintMonths(p, size, distribution);
    });
}

void paintBackground(QPainter &painter, const QRectF &rect)
{
    ChartCanvas::paintCard(painter, rect, paintDayLines);
}

void paintForeground(QPainter &painter, const QRectF &rect, const WindDistribution &distribution)
{
    ChartCanvas::paintOverCard(painter, rect, [&](QPainter &p, const QSizeF &size) {
        paintDayLabels(p, size);
        paintMonths(p, size, distribution);
    });
}

} // namespace WindChart
