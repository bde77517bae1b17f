#include "charts/PowerCurveChart.h"

#include "charts/ChartCanvas.h"
#include "style/Theme.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace PowerCurveChart {

namespace {

constexpr qreal plotRightMargin = 40.0;
constexpr qreal plotBottomMargin = 25.0;
constexpr qreal labelPointSize = 9.0;
constexpr qreal gridOpacity = 0.3;
// Two legend rows above the plot: the curve's, then the distribution's with the scales' units.
constexpr qreal curveLegendY = 10.0;
constexpr qreal windLegendY = 25.0;
constexpr qreal legendSwatch = 8.0;
constexpr qreal curveWidth = 2.0;
constexpr double speedRounding = 5.0;
constexpr double minSpeedTop = 10.0;
// Without any output the kW scale still shows 0 to 1 kW, the density 0 to 10 %.
constexpr double emptyPowerStep = 0.2;
constexpr double emptyDensityStep = 2.0;
// The distribution is drawn from points this far apart, fine enough for a smooth outline.
constexpr double densitySampleMs = 0.1;

// A number with the decimal mark of the interface's language, as the rest of the window
// writes them.
QString number(double value, int decimals = -1)
{
    const QString plain =
        decimals < 0 ? QString::number(value, 'g', 6) : QString::number(value, 'f', decimals);
    return QString(plain).replace(u'.', QLocale().decimalPoint());
}

double largestPower(const Data &data)
{
    double most = 0.0;
    for (const double kW : data.turbine.curve.powerKW)
        most = std::max(most, kW);
    return most;
}

double computedSpeedTop(const Data &data)
{
    const PowerCurve &curve = data.turbine.curve;
    const std::size_t count = std::min(curve.speedsMs.size(), curve.powerKW.size());
    double last = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        if (curve.powerKW[i] > 0.0 && std::isfinite(curve.speedsMs[i]))
            last = std::max(last, curve.speedsMs[i]);
    }
    return std::max(minSpeedTop, std::ceil(last / speedRounding) * speedRounding);
}

// The year's density at every sample from 0 to the speed at the right end.
std::vector<double> densitySamples(const Data &data, double speedTop)
{
    std::vector<double> samples;
    if (!data.hubWindMs)
        return samples;
    const int count = int(std::ceil(speedTop / densitySampleMs - 1e-9)) + 1;
    samples.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        samples.push_back(
            PhysicalWind::yearWindDensity(*data.hubWindMs, data.weibullK, i * densitySampleMs));
    return samples;
}

void drawLeft(QPainter &painter, const QPointF &start, const QString &line, qreal width)
{
    const QFont font = Theme::canvasFont(labelPointSize);
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(line, Qt::ElideRight, std::max(0.0, width));
    ChartCanvas::drawTextCentred(
        painter, QPointF(start.x() + metrics.horizontalAdvance(shown) / 2.0, start.y()), shown,
        font, ChartCanvas::labelColor());
}

void paintScales(QPainter &painter, const Layout &at, bool withWind)
{
    const QFont font = Theme::canvasFont(labelPointSize);
    const QFontMetricsF metrics(font);
    const QColor gray = ChartCanvas::labelColor();
    QPen dashed(ChartCanvas::gray(gridOpacity), 1.0, Qt::SolidLine, Qt::FlatCap);
    dashed.setDashPattern({2.0, 2.0});

    for (int i = 0; i * at.powerStep <= at.powerTop * (1.0 + 1e-9); ++i) {
        const double kW = i * at.powerStep;
        const qreal y = at.powerY(kW);
        if (i > 0) {
            painter.setPen(dashed);
            painter.drawLine(QPointF(plotLeft, y), QPointF(at.plotRight(), y));
        }
        const QString label = number(kW);
        ChartCanvas::drawTextCentred(
            painter, QPointF(plotLeft - 6.0 - metrics.horizontalAdvance(label) / 2.0, y), label,
            font, gray);
    }
    ChartCanvas::drawTextCentred(painter, QPointF(plotLeft / 2.0, windLegendY),
                                 QCoreApplication::translate("PowerCurveChart", "kW"), font, gray);

    const qreal labelsY = at.plotBottom() + 12.0;
    const double tick = at.speedTop > 20.0 ? 5.0 : 2.0;
    for (int i = 0; i * tick <= at.speedTop + 1e-9; ++i)
        ChartCanvas::drawTextCentred(painter, QPointF(at.speedX(i * tick), labelsY),
                                     number(i * tick), font, gray);
    const qreal unitsX = at.plotRight() + plotRightMargin / 2.0;
    ChartCanvas::drawTextCentred(painter, QPointF(unitsX, labelsY),
                                 QCoreApplication::translate("PowerCurveChart", "m/s"), font, gray);

    if (!withWind)
        return;
    const qreal right = at.plotRight() + 6.0;
    for (int i = 0; i * at.densityStepPercent <= at.densityTopPercent * (1.0 + 1e-9); ++i) {
        const double percent = i * at.densityStepPercent;
        const QString label = number(percent);
        ChartCanvas::drawTextCentred(
            painter,
            QPointF(right + metrics.horizontalAdvance(label) / 2.0, at.densityY(percent / 100.0)),
            label, font, gray);
    }
    ChartCanvas::drawTextCentred(painter, QPointF(unitsX, windLegendY),
                                 QCoreApplication::translate("PowerCurveChart", "% ore"), font,
                                 gray);
}

void paintDistribution(QPainter &painter, const Layout &at, const std::vector<double> &samples)
{
    QPainterPath area(QPointF(at.speedX(0.0), at.plotBottom()));
    for (std::size_t i = 0; i < samples.size(); ++i)
        area.lineTo(at.speedX(double(i) * densitySampleMs), at.densityY(samples[i]));
    area.lineTo(at.speedX(at.speedTop), at.plotBottom());
    area.closeSubpath();
    painter.save();
    painter.setClipRect(
        QRectF(QPointF(plotLeft, plotTop), QPointF(at.plotRight(), at.plotBottom())));
    painter.fillPath(area, Theme::color(Theme::ColorName::EnergyWind, distributionOpacity));
    painter.restore();
}

void paintCurve(QPainter &painter, const Layout &at, const PowerCurve &curve)
{
    const std::size_t count = std::min(curve.speedsMs.size(), curve.powerKW.size());
    QPainterPath line;
    for (std::size_t i = 0; i < count; ++i) {
        const QPointF point(at.speedX(std::clamp(curve.speedsMs[i], 0.0, at.speedTop)),
                            at.powerY(std::max(0.0, curve.powerKW[i])));
        if (i == 0)
            line.moveTo(point);
        else
            line.lineTo(point);
    }
    painter.save();
    painter.setClipRect(QRectF(QPointF(plotLeft, plotTop - curveWidth),
                               QPointF(at.plotRight(), at.plotBottom() + curveWidth)));
    painter.setPen(QPen(Theme::color(Theme::ColorName::EnergyWind), curveWidth, Qt::SolidLine,
                        Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(line);
    painter.restore();
}

void paintLegend(QPainter &painter, const Layout &at, const Data &data, const QString &message)
{
    const QColor wind = Theme::color(Theme::ColorName::EnergyWind);
    const qreal swatchX = plotLeft + 8.0;
    const qreal textX = swatchX + legendSwatch + 4.0;
    const qreal width = at.plotRight() - textX;

    painter.fillRect(QRectF(swatchX, curveLegendY - curveWidth / 2.0, legendSwatch, curveWidth),
                     wind);
    drawLeft(painter, QPointF(textX, curveLegendY), data.turbine.name, width);

    if (!data.hubWindMs) {
        drawLeft(painter, QPointF(textX, windLegendY), message, width);
        return;
    }
    painter.fillRect(QRectF(swatchX, windLegendY - legendSwatch / 2.0, legendSwatch, legendSwatch),
                     Theme::color(Theme::ColorName::EnergyWind, distributionOpacity));
    const double mean = PhysicalWind::yearMeanWindMs(*data.hubWindMs);
    drawLeft(painter, QPointF(textX, windLegendY),
             QCoreApplication::translate("PowerCurveChart", "Vento a %1 m nell'anno, media %2 m/s")
                 .arg(number(data.hubHeightM), number(mean, 1)),
             width - plotRightMargin);
}

} // namespace

qreal Layout::plotRight() const
{
    return size.width() - plotRightMargin;
}

qreal Layout::plotBottom() const
{
    return size.height() - plotBottomMargin;
}

qreal Layout::speedX(double speedMs) const
{
    return plotLeft + speedMs / speedTop * (plotRight() - plotLeft);
}

qreal Layout::powerY(double kW) const
{
    return plotBottom() - kW / powerTop * (plotBottom() - plotTop);
}

qreal Layout::densityY(double density) const
{
    if (!(densityTopPercent > 0.0))
        return plotBottom();
    return plotBottom() - density * 100.0 / densityTopPercent * (plotBottom() - plotTop);
}

namespace {

Layout layoutWith(const QSizeF &size, const Data &data, const std::vector<double> &samples)
{
    Layout at;
    at.size = size;
    at.speedTop = computedSpeedTop(data);
    const ChartCanvas::RoundScale power =
        ChartCanvas::roundScale(largestPower(data), emptyPowerStep);
    at.powerStep = power.step;
    at.powerTop = power.top;
    if (!samples.empty()) {
        const double most = *std::max_element(samples.begin(), samples.end());
        const ChartCanvas::RoundScale density =
            ChartCanvas::roundScale(most * 100.0, emptyDensityStep);
        at.densityStepPercent = density.step;
        at.densityTopPercent = density.top;
    }
    return at;
}

} // namespace

Layout layout(const QSizeF &size, const Data &data)
{
    return layoutWith(size, data, densitySamples(data, computedSpeedTop(data)));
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
        const std::vector<double> samples = densitySamples(*data, computedSpeedTop(*data));
        const Layout at = layoutWith(size, *data, samples);
        if (!samples.empty())
            paintDistribution(p, at, samples);
        paintScales(p, at, !samples.empty());
        paintCurve(p, at, data->turbine.curve);
        paintLegend(p, at, *data, message);
    });
}

} // namespace PowerCurveChart
