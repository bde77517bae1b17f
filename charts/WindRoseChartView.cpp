#include "charts/WindRoseChartView.h"

#include <QPainter>

WindRoseChartView::WindRoseChartView(WindRoseData roseData, QWidget *parent)
    : QWidget(parent), m_roseData(std::move(roseData))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void WindRoseChartView::setRoseData(WindRoseData roseData)
{
    if (roseData == m_roseData)
        return;
    m_roseData = std::move(roseData);
    update();
}

QSize WindRoseChartView::sizeHint() const
{
    return {300, 220};
}

QSize WindRoseChartView::minimumSizeHint() const
{
    return {100, 80};
}

void WindRoseChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    WindRoseChart::paint(painter, rect(), m_roseData);
}
