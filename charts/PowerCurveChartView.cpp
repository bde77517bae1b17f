#include "charts/PowerCurveChartView.h"

PowerCurveChartView::PowerCurveChartView(QWidget *parent)
    : MessageChartView(&PowerCurveChart::paint, parent)
{
}
