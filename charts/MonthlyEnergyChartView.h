#pragma once

#include "charts/ChartCardView.h"
#include "charts/MonthlyEnergyChart.h"

class MonthlyEnergyChartView : public MessageChartView<MonthlyEnergyChart::Data>
{
    Q_OBJECT

public:
    explicit MonthlyEnergyChartView(QWidget *parent = nullptr);
};
