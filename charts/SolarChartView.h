#pragma once

#include "charts/ChartCardView.h"
#include "charts/SolarChart.h"
#include "engine/SolarData.h"

class SolarChartView : public ChartCardView<SolarData>
{
    Q_OBJECT

public:
    explicit SolarChartView(SolarData solarData = {}, QWidget *parent = nullptr);

    const SolarData &solarData() const { return value(); }
    void setSolarData(SolarData solarData) { setValue(std::move(solarData)); }

protected:
    void valueChanged() override { describe(); }
    void paint(QPainter &painter, const QRectF &rect) override;

private:
    void describe();
};
