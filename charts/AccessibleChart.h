#pragma once

#include <QString>

class QWidget;

namespace ChartCanvas {

// Makes `chart` a chart for assistive technology, named `name`; its accessible description
// carries the short text summary of what it shows.
void makeAccessibleChart(QWidget *chart, const QString &name);

} // namespace ChartCanvas
