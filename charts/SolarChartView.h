#pragma once

#include "charts/SolarChart.h"
#include "engine/SolarData.h"

#include <QRectF>
#include <QWidget>

class QPainter;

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
    void describe();

    SolarData m_solarData;
};
