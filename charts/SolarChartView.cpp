#include "charts/SolarChartView.h"

#include "charts/AccessibleChart.h"
#include "charts/ChartCanvas.h"
#include "engine/RuleEstimate.h"
#include "style/Theme.h"

#include <QLocale>
#include <QPainter>

#include <numeric>

void SolarChartView::describe()
{
    const auto days = [](const QList<double> &series) {
        return QLocale().toString(qRound(std::accumulate(series.cbegin(), series.cend(), 0.0)));
    };
    setAccessibleDescription(tr("Giorni di un anno, mese per mese: %1 di sole, %2 parzialmente "
                                "nuvolosi, %3 coperti, %4 di pioggia.")
                                 .arg(days(value().sunny), days(value().partlyCloudy),
                                      days(value().overcast), days(value().precip)));
}

SolarChartView::SolarChartView(SolarData solarData, QWidget *parent)
    : ChartCardView(std::move(solarData), {400, 220}, {120, 80}, parent)
{
    ChartCanvas::makeAccessibleChart(this, tr("Condizioni meteo solari"));
    describe();
}

void SolarChartView::paint(QPainter &painter, const QRectF &rect)
{
    SolarChart::paint(painter, rect, value());
}
