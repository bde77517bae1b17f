#include "charts/PowerCurveChartView.h"

PowerCurveChartView::PowerCurveChartView(QWidget *parent)
    : ChartCardView(&PowerCurveChart::paint, parent)
{
}
