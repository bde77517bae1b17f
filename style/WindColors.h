#pragma once

#include <QColor>
#include <QList>

// The colours of the wind: of each speed class and of a place's yearly yield.
namespace WindColors {

// The colours of the wind-speed classes, in class order (WindRange::labels()).
const QList<QColor> &classes();

// The colour of a place whose 1 kW turbine yields `kwh` a year, from cold to warm over the
// span of the estimate's yields.
QColor forYield(double kwh);

} // namespace WindColors
