#pragma once

#include "engine/PhysicalWind.h"

#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The turbine's power curve (kW against the wind at the hub) drawn over the year's distribution
// of that wind at the place (the months' Weibull densities of the chosen shape weighted by their
// hours), each on its own round scale: kW on the left, share of the hours per m/s on the right.
// Without the place's wind only the curve shows, the legend saying `message`; without a turbine the
// card shows `message` alone.
namespace PowerCurveChart {

using Data = PhysicalWind::TurbineSite;

constexpr qreal plotLeft = 44.0;
constexpr qreal plotTop = 36.0;
// The distribution's fill: the wind colour at this opacity.
constexpr qreal distributionOpacity = 0.2;

// Where things go on a canvas of a given size, worked out once per frame.
struct Layout
{
    QSizeF size;
    // The wind speed at the right end: past the curve's last output, in whole 5 m/s, at
    // least 10.
    double speedTop = 0.0;
    // The kW scale, from the curve's largest output.
    double powerStep = 0.0;
    double powerTop = 0.0;
    // The distribution's scale in % of the hours per m/s; zero without the place's wind.
    double densityStepPercent = 0.0;
    double densityTopPercent = 0.0;

    qreal plotRight() const;
    qreal plotBottom() const;
    qreal speedX(double speedMs) const;
    qreal powerY(double kW) const;
    // A density per m/s.
    qreal densityY(double density) const;
};

Layout layout(const QSizeF &size, const Data &data);

void paint(QPainter &painter, const QRectF &rect, const std::optional<Data> &data,
           const QString &message);

} // namespace PowerCurveChart
