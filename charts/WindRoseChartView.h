#pragma once

#include "charts/ChartLayerCache.h"
#include "charts/WindRoseChart.h"
#include "engine/WindData.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

class WindRoseChartView : public QWidget
{
    Q_OBJECT

public:
    explicit WindRoseChartView(WindRoseData roseData = {}, QWidget *parent = nullptr);

    const WindRoseData &roseData() const { return m_roseData; }
    void setRoseData(WindRoseData roseData);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void describe();

    ChartLayerCache m_background;

    WindRoseData m_roseData;
};
