#include "charts/MonthlyEnergyChartView.h"

MonthlyEnergyChartView::MonthlyEnergyChartView(QWidget *parent)
    : ChartCardView(&MonthlyEnergyChart::paint, parent)
{
}
