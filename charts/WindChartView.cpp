#include "charts/WindChartView.h"

#include "charts/AccessibleChart.h"
#include "charts/ChartCanvas.h"
#include "engine/RuleEstimate.h"
#include "engine/WindRange.h"
#include "style/Theme.h"

#include <QLocale>
#include <QPainter>

WindChartView::WindChartView(WindDistribution distribution, QWidget *parent)
    : ChartCardView(std::move(distribution), {400, 200}, {120, 80}, parent)
{
    ChartCanvas::makeAccessibleChart(this, tr("Grafico velocità mensile"));
    describe();
}

void WindChartView::describe()
{
    // The windiest month: the most days from 10 km/h up (classes 3 to 6).
    const QList<QString> &months = RuleEstimate::months();
    int windiest = -1;
    int windyDays = -1;
    for (int m = 0; m < months.size(); ++m) {
        const QList<int> counts = value().value(months[m]);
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

void WindChartView::paint(QPainter &painter, const QRectF &rect)
{
    background().draw(painter, *this, 0, WindChart::paintBackground);
    WindChart::paintForeground(painter, rect, value());
}
