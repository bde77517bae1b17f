#include "charts/MonthlyEnergyChartView.h"

#include <QPainter>

MonthlyEnergyChartView::MonthlyEnergyChartView(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void MonthlyEnergyChartView::setData(std::optional<MonthlyEnergyChart::Data> data, QString message)
{
    if (data == m_data && message == m_message)
        return;
    m_data = std::move(data);
    m_message = std::move(message);
    update();
}

QSize MonthlyEnergyChartView::sizeHint() const
{
    return {400, 200};
}

QSize MonthlyEnergyChartView::minimumSizeHint() const
{
    return {160, 100};
}

void MonthlyEnergyChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    MonthlyEnergyChart::paint(painter, rect(), m_data, m_message);
}
