#pragma once

#include "charts/ChartCardView.h"
#include "charts/WindRoseChart.h"
#include "engine/WindData.h"

class WindRoseChartView : public ChartCardView<WindRoseData>
{
    Q_OBJECT

public:
    explicit WindRoseChartView(WindRoseData roseData = {}, QWidget *parent = nullptr);

    const WindRoseData &roseData() const { return value(); }
    void setRoseData(WindRoseData roseData) { setValue(std::move(roseData)); }

protected:
    void valueChanged() override { describe(); }
    void paint(QPainter &painter, const QRectF &rect) override;

private:
    void describe();
};
