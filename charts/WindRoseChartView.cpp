#include "charts/WindRoseChartView.h"

#include "charts/AccessibleChart.h"
#include "charts/ChartCanvas.h"
#include "engine/WindRange.h"
#include "style/Theme.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHideEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

WindRoseChartView::WindRoseChartView(WindRoseData roseData, QWidget *parent)
    : QWidget(parent), m_roseData(std::move(roseData))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ChartCanvas::makeAccessibleChart(this, tr("Rosa dei venti"));
    describe();
}

void WindRoseChartView::setRoseData(WindRoseData roseData)
{
    if (roseData == m_roseData)
        return;
    m_roseData = std::move(roseData);
    describe();
    update();
}

void WindRoseChartView::describe()
{
    int strongest = 0;
    qint64 largest = -1;
    for (auto it = m_roseData.cbegin(); it != m_roseData.cend(); ++it) {
        const qint64 total = std::accumulate(it.value().cbegin(), it.value().cend(), qint64{0});
        if (total > largest) {
            strongest = it.key();
            largest = total;
        }
    }
    // Degrees clockwise from north, as a compass reads them.
    const QLocale locale;
    setAccessibleDescription(
        tr("Sedici direzioni, ognuna in sette classi di velocità. Direzione più frequente: "
           "%1° da nord, %2 osservazioni.")
            .arg(locale.toString(WindRoseChart::sectorAngle(0) -
                                 WindRoseChart::sectorAngle(strongest)),
                 locale.toString(qMax<qint64>(0, largest))));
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
    // The rings follow the scale, a handful of values.
    const WindRoseChart::Scale scale = WindRoseChart::scaleFor(m_roseData);
    m_background.draw(painter, *this, scale.fullRadiusValue, [&](QPainter &p, const QRectF &r) {
        WindRoseChart::paintBackground(p, r, scale);
    });
    WindRoseChart::paintForeground(painter, rect(), m_roseData);
}

void WindRoseChartView::changeEvent(QEvent *event)
{
    if (ChartLayerCache::invalidates(*event))
        m_background.clear();
    QWidget::changeEvent(event);
}

void WindRoseChartView::hideEvent(QHideEvent *event)
{
    ChartLayerCache::releaseOnHide(*event, m_background);
    QWidget::hideEvent(event);
}
