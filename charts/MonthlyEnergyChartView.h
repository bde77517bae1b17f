#pragma once

#include "charts/ChartCardView.h"
#include "charts/MonthlyEnergyChart.h"

class MonthlyEnergyChartView : public ChartCardView<MonthlyEnergyChart::Data>
{
    Q_OBJECT

public:
    explicit MonthlyEnergyChartView(QWidget *parent = nullptr);
};
