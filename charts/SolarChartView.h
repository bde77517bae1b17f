#pragma once

#include "charts/SolarChart.h"

#include <QWidget>

class SolarChartView : public QWidget
{
    Q_OBJECT

public:
    explicit SolarChartView(SolarData solarData = {}, QWidget *parent = nullptr);

    const SolarData &solarData() const { return m_solarData; }
    void setSolarData(SolarData solarData);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SolarData m_solarData;
};
