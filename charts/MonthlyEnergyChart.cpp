#include "charts/MonthlyEnergyChart.h"

#include "charts/ChartCanvas.h"
#include "engine/RuleEstimate.h"
#include "style/Theme.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>

namespace MonthlyEnergyChart {

namespace {

constexpr qreal plotRightMargin = 12.0;
constexpr qreal plotBottomMargin = 25.0;
constexpr qreal scaleLabelRight = 42.0;
constexpr qreal monthLabelOffset = 12.0;
constexpr qreal labelPointSize = 9.0;
constexpr qreal gridOpacity = 0.3;
constexpr qreal legendY = 12.0;
// Without any energy the scale still shows 0 to 10 kWh.
constexpr double emptyScaleStep = 2.0;

double largest(const Data &data)
{
    double top = 0.0;
    for (int m = 0; m < 12; ++m)
        top = std::max({top, data.windKWh[m], data.solarKWh[m]});
    return top;
}

qreal level(qreal height, double kWh, double top)
{
    return plotBottom(height) - kWh / top * (plotBottom(height) - plotTop);
}

QString kWhLabel(double kWh)
{
    return RuleEstimate::formatKWh(kWh);
}

void paintScale(QPainter &painter, const QSizeF &size, const Data &data)
{
    const double top = scaleTop(data);
    const double step = scaleStep(data);
    QPen dashed(ChartCanvas::gray(gridOpacity), 1.0, Qt::SolidLine, Qt::FlatCap);
    dashed.setDashPattern({2.0, 2.0});
    const QFont font = Theme::canvasFont(labelPointSize);
    const QFontMetricsF metrics(font);
    for (double kWh = 0.0; kWh <= top * (1.0 + 1e-9); kWh += step) {
        const qreal y = level(size.height(), kWh, top);
        if (kWh > 0.0) {
            painter.setPen(dashed);
            painter.drawLine(QPointF(plotLeft, y), QPointF(plotRight(size.width()), y));
        }
        const QString text = kWhLabel(kWh);
        ChartCanvas::drawTextCentred(
            painter, QPointF(scaleLabelRight - metrics.horizontalAdvance(text) / 2.0, y), text,
            font, ChartCanvas::labelColor());
    }
    ChartCanvas::drawTextCentred(painter, QPointF(scaleLabelRight / 2.0, legendY),
                                 QCoreApplication::translate("MonthlyEnergyChart", "kWh"), font,
                                 ChartCanvas::labelColor());
}

void paintLegend(QPainter &painter, const QSizeF &size)
{
    ChartCanvas::paintLegend(painter, plotRight(size.width()), legendY,
                             {{Theme::color(Theme::ColorName::EnergyWind),
                               QCoreApplication::translate("MonthlyEnergyChart", "Eolico")},
                              {Theme::color(Theme::ColorName::EnergySolar),
                               QCoreApplication::translate("MonthlyEnergyChart", "Fotovoltaico")}},
                             labelPointSize);
}

void paintBars(QPainter &painter, const QSizeF &size, const Data &data)
{
    const double top = scaleTop(data);
    const qreal bottom = plotBottom(size.height());
    const qreal b = barWidth(size.width());
    const QColor wind = Theme::color(Theme::ColorName::EnergyWind);
    const QColor solar = Theme::color(Theme::ColorName::EnergySolar);
    for (int m = 0; m < 12; ++m) {
        const qreal c = slotCentre(size.width(), m);
        const qreal windTop = level(size.height(), std::max(0.0, data.windKWh[m]), top);
        const qreal solarTop = level(size.height(), std::max(0.0, data.solarKWh[m]), top);
        painter.fillRect(QRectF(c - b, windTop, b, bottom - windTop), wind);
        painter.fillRect(QRectF(c, solarTop, b, bottom - solarTop), solar);
        ChartCanvas::drawTextCentred(painter, QPointF(c, bottom + monthLabelOffset),
                                     ChartCanvas::monthLabel(m), Theme::canvasFont(labelPointSize),
                                     ChartCanvas::labelColor());
    }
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
    const qreal slot = (plotRight(width) - plotLeft) / 12.0;
    return plotLeft + slot * (month + 0.5);
}

qreal barWidth(qreal width)
{
    const qreal slot = (plotRight(width) - plotLeft) / 12.0;
    return std::max(slot * 0.35, 2.0);
}

double scaleStep(const Data &data)
{
    return ChartCanvas::roundScale(largest(data), emptyScaleStep).step;
}

double scaleTop(const Data &data)
{
    return ChartCanvas::roundScale(largest(data), emptyScaleStep).top;
}

void paint(QPainter &painter, const QRectF &rect, const std::optional<Data> &data,
           const QString &message)
{
    ChartCanvas::paintCard(painter, rect, [&](QPainter &p, const QSizeF &size) {
        if (!data) {
            ChartCanvas::drawTextCentred(p, QPointF(size.width() / 2.0, size.height() / 2.0),
                                         message, Theme::canvasFont(10.0),
                                         ChartCanvas::labelColor());
            return;
        }
        paintScale(p, size, *data);
        paintBars(p, size, *data);
        paintLegend(p, size);
    });
}

} // namespace MonthlyEnergyChart
