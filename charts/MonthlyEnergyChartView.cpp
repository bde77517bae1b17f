#include "charts/MonthlyEnergyChartView.h"

MonthlyEnergyChartView::MonthlyEnergyChartView(QWidget *parent)
    : MessageChartView(&MonthlyEnergyChart::paint, parent)
{
}
