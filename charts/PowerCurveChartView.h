#pragma once

#include "charts/ChartCardView.h"
#include "charts/PowerCurveChart.h"

class PowerCurveChartView : public ChartCardView<PowerCurveChart::Data>
{
    Q_OBJECT

public:
    explicit PowerCurveChartView(QWidget *parent = nullptr);
};
