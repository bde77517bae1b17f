#include "charts/WindChartView.h"

#include "charts/AccessibleChart.h"
#include "charts/ChartCanvas.h"
#include "engine/RuleEstimate.h"
#include "engine/WindRange.h"
#include "style/Theme.h"

#include <QHideEvent>
#include <QLocale>
#include <QPainter>

#include <algorithm>

WindChartView::WindChartView(WindDistribution distribution, QWidget *parent)
    : QWidget(parent), m_distribution(std::move(distribution))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ChartCanvas::makeAccessibleChart(this, tr("Grafico velocità mensile"));
    describe();
}

void WindChartView::setDistribution(WindDistribution distribution)
{
    if (distribution == m_distribution)
        return;
    m_distribution = std::move(distribution);
    describe();
    update();
}

void WindChartView::describe()
{
    // The windiest month: the most days from 10 km/h up (classes 3 to 6).
    const QList<QString> &months = RuleEstimate::months();
    int windiest = -1;
    int windyDays = -1;
    for (int m = 0; m < months.size(); ++m) {
        const QList<int> counts = m_distribution.value(months[m]);
        int days = 0;
        for (qsizetype k = 3; k < counts.size(); ++k)
            days += counts[k];
        if (days > windyDays) {
            windiest = m;
            windyDays = days;
        }
    }
    setAccessibleDescription(
        tr("Giorni di ogni mese in sette classi di velocità del vento. Mese più ventoso: %1, "
           "con %2 giorni da 10 km/h in su.")
            .arg(ChartCanvas::monthLabel(windiest), QLocale().toString(windyDays)));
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
    m_background.draw(painter, *this, 0, WindChart::paintBackground);
    WindChart::paintForeground(painter, rect(), m_distribution);
}

void WindChartView::changeEvent(QEvent *event)
{
    if (ChartLayerCache::invalidates(*event))
        m_background.clear();
    QWidget::changeEvent(event);
}

void WindChartView::hideEvent(QHideEvent *event)
{
    ChartLayerCache::releaseOnHide(*event, m_background);
    QWidget::hideEvent(event);
}
