#include "charts/SolarChartView.h"

#include <QPainter>

SolarChartView::SolarChartView(SolarData solarData, QWidget *parent)
    : QWidget(parent), m_solarData(std::move(solarData))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SolarChartView::setSolarData(SolarData solarData)
{
    if (solarData == m_solarData)
        return;
    m_solarData = std::move(solarData);
    update();
}

QSize SolarChartView::sizeHint() const
{
    return {400, 220};
}

QSize SolarChartView::minimumSizeHint() const
{
    return {120, 80};
}

void SolarChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    SolarChart::paint(painter, rect(), m_solarData);
}
