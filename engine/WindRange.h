#pragma once

#include <QList>
#include <QString>

// The seven wind-speed classes shared by distributions, roses, charts and the table.
namespace WindRange {

constexpr int classCount = 7;

// "< 2 km/h" .. "40-50 km/h", in class order.
const QList<QString> &labels();

} // namespace WindRange
