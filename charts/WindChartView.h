#pragma once

#include "charts/ChartLayerCache.h"
#include "charts/WindChart.h"
#include "engine/WindData.h"

#include <QRectF>
#include <QWidget>

class QPainter;

class WindChartView : public QWidget
{
    Q_OBJECT

public:
    explicit WindChartView(WindDistribution distribution = {}, QWidget *parent = nullptr);

    const WindDistribution &distribution() const { return m_distribution; }
    void setDistribution(WindDistribution distribution);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void describe();

    ChartLayerCache m_background;

    WindDistribution m_distribution;
};
