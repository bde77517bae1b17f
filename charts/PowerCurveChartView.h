#pragma once

#include "charts/ChartCardView.h"
#include "charts/PowerCurveChart.h"

class PowerCurveChartView : public MessageChartView<PowerCurveChart::Data>
{
    Q_OBJECT

public:
    explicit PowerCurveChartView(QWidget *parent = nullptr);
};
