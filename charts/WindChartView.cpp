#include "charts/WindChartView.h"

#include <QPainter>

WindChartView::WindChartView(WindDistribution distribution, QWidget *parent)
    : QWidget(parent), m_distribution(std::move(distribution))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void WindChartView::setDistribution(WindDistribution distribution)
{
    if (distribution == m_distribution)
        return;
    m_distribution = std::move(distribution);
    update();
}

QSize WindChartView::sizeHint() const
{
    return {400, 200};
}

QSize WindChartView::minimumSizeHint() const
{
    return {120, 80};
}

void WindChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    WindChart::paint(painter, rect(), m_distribution);
}
