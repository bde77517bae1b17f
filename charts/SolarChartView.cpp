#include "charts/SolarChartView.h"

#include "charts/AccessibleChart.h"
#include "charts/ChartCanvas.h"
#include "engine/RuleEstimate.h"
#include "style/Theme.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <numeric>

void SolarChartView::describe()
{
    const auto days = [](const QList<double> &series) {
        return QLocale().toString(qRound(std::accumulate(series.cbegin(), series.cend(), 0.0)));
    };
    setAccessibleDescription(tr("Giorni di un anno, mese per mese: %1 di sole, %2 parzialmente "
                                "nuvolosi, %3 coperti, %4 di pioggia.")
                                 .arg(days(m_solarData.sunny), days(m_solarData.partlyCloudy),
                                      days(m_solarData.overcast), days(m_solarData.precip)));
}

SolarChartView::SolarChartView(SolarData solarData, QWidget *parent)
    : QWidget(parent), m_solarData(std::move(solarData))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ChartCanvas::makeAccessibleChart(this, tr("Condizioni meteo solari"));
    describe();
}

void SolarChartView::setSolarData(SolarData solarData)
{
    if (solarData == m_solarData)
        return;
    m_solarData = std::move(solarData);
    describe();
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
