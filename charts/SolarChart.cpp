#include "charts/SolarChart.h"

#include "charts/ChartCanvas.h"
#include "engine/RuleEstimate.h"
#include "style/Theme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

namespace SolarChart {

namespace {

constexpr int monthCount = 12;
constexpr qreal plotRightMargin = 15.0;
constexpr qreal plotBottomMargin = 25.0;
constexpr qreal dayLabelX = 23.0;
constexpr qreal monthLabelOffset = 10.0;
constexpr qreal dayLabelPointSize = 9.0;
constexpr qreal monthLabelPointSize = 9.0;
constexpr qreal gridOpacity = 0.2;
constexpr qreal rainLineWidth = 2.0;
constexpr int dayStep = 5;
constexpr int highestDayLevel = 30;

qreal plotHeight(qreal height)
{
    return height - plotTop - plotBottomMargin;
}

// Missing months count as zero days.
qreal daysOf(const QList<double> &series, int month)
{
    return series.value(month, 0.0);
}

void paintDayGrid(QPainter &painter, const QSizeF &size)
{
    const QFont font = Theme::canvasFont(dayLabelPointSize);
    const qreal bottom = plotBottom(size.height());
    for (int d = 0; d <= highestDayLevel; d += dayStep) {
        const qreal y = bottom - d / daysFillingPlot * plotHeight(size.height());
        painter.setPen(QPen(ChartCanvas::gray(gridOpacity), 1.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(plotLeft, y), QPointF(size.width() - plotRightMargin, y));
        ChartCanvas::drawTextCentred(painter, QPointF(dayLabelX, y), ChartCanvas::dayLabel(d), font,
                                     ChartCanvas::labelColor());
    }
}

void paintMonth(QPainter &painter, const QSizeF &size, int month, const SolarData &data)
{
    const qreal x = barLeft(size.width(), month);
    const qreal b = barWidth(size.width());
    const qreal bottom = plotBottom(size.height());
    const qreal q = plotHeight(size.height());

    struct Segment
    {
        double days;
        Theme::ColorName color;
    };
    const Segment segments[] = {
        {daysOf(data.sunny, month), Theme::ColorName::SolarSunny},
        {daysOf(data.partlyCloudy, month), Theme::ColorName::SolarPartlyCloudy},
        {daysOf(data.overcast, month), Theme::ColorName::SolarOvercast},
    };
    qreal y = bottom;
    for (const Segment &segment : segments) {
        const qreal h = segment.days / daysFillingPlot * q;
        y -= h;
        painter.fillRect(QRectF(x, y, b, h), Theme::color(segment.color));
    }
    ChartCanvas::drawTextCentred(painter, QPointF(x + b / 2, bottom + monthLabelOffset),
                                 ChartCanvas::monthLabel(month),
                                 Theme::canvasFont(monthLabelPointSize), ChartCanvas::labelColor());
}

void paintRainLine(QPainter &painter, const QSizeF &size, const QList<double> &precip)
{
    const qreal b = barWidth(size.width());
    const qreal bottom = plotBottom(size.height());
    QPainterPath line;
    for (int i = 0; i < monthCount; ++i) {
        const QPointF point(barLeft(size.width(), i) + b / 2,
                            bottom -
                                daysOf(precip, i) / daysFillingPlot * plotHeight(size.height()));
        if (i == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
    }
    painter.setPen(QPen(Theme::color(Theme::ColorName::SolarRain), rainLineWidth, Qt::SolidLine,
                        Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
}

// Above the plot, on its right: which colour is which sky, and the rain line.
void paintLegend(QPainter &painter, const QSizeF &size)
{
    const QList<ChartCanvas::LegendEntry> entries{
        {Theme::color(Theme::ColorName::SolarSunny),
         QCoreApplication::translate("SolarChart", "Sereno")},
        {Theme::color(Theme::ColorName::SolarPartlyCloudy),
         QCoreApplication::translate("SolarChart", "Parz. nuvoloso")},
        {Theme::color(Theme::ColorName::SolarOvercast),
         QCoreApplication::translate("SolarChart", "Coperto")},
        {Theme::color(Theme::ColorName::SolarRain),
         QCoreApplication::translate("SolarChart", "Pioggia"), true},
    };
    ChartCanvas::paintLegend(painter, size.width() - plotRightMargin, plotTop / 2.0, entries,
                             dayLabelPointSize);
}

} // namespace

qreal plotBottom(qreal height)
{
    return height - plotBottomMargin;
}

qreal barWidth(qreal width)
{
    return (width - plotLeft - plotRightMargin) / 18.0;
}

qreal barLeft(qreal width, int month)
{
    const qreal b = barWidth(width);
    return month * 1.5 * b + plotLeft + b / 4;
}

void paint(QPainter &painter, const QRectF &rect, const SolarData &solarData)
{
    ChartCanvas::paintCard(painter, rect, [&](QPainter &p, const QSizeF &size) {
        paintDayGrid(p, size);
        for (int i = 0; i < monthCount; ++i)
            paintMonth(p, size, i, solarData);
        paintRainLine(p, size, solarData.precip);
        paintLegend(p, size);
    });
}

} // namespace SolarChart
