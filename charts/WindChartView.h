#pragma once

#include "charts/ChartCardView.h"
#include "charts/WindChart.h"
#include "engine/WindData.h"

class WindChartView : public ChartCardView<WindDistribution>
{
    Q_OBJECT

public:
    explicit WindChartView(WindDistribution distribution = {}, QWidget *parent = nullptr);

    const WindDistribution &distribution() const { return value(); }
    void setDistribution(WindDistribution distribution) { setValue(std::move(distribution)); }

protected:
    void valueChanged() override { describe(); }
    void paint(QPainter &painter, const QRectF &rect) override;

private:
    void describe();
};
