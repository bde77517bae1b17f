#include "charts/WindRoseChartView.h"

#include "charts/AccessibleChart.h"
#include "charts/ChartCanvas.h"
#include "engine/WindRange.h"
#include "style/Theme.h"

#include <QLocale>
#include <QPainter>

#include <numeric>

WindRoseChartView::WindRoseChartView(WindRoseData roseData, QWidget *parent)
    : ChartCardView(std::move(roseData), {300, 220}, {100, 80}, parent)
{
    ChartCanvas::makeAccessibleChart(this, tr("Rosa dei venti"));
    describe();
}

void WindRoseChartView::describe()
{
    int strongest = 0;
    qint64 largest = -1;
    for (auto it = value().cbegin(); it != value().cend(); ++it) {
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

void WindRoseChartView::paint(QPainter &painter, const QRectF &rect)
{
    // The rings follow the scale, a handful of values.
    const WindRoseChart::Scale scale = WindRoseChart::scaleFor(value());
    background().draw(painter, *this, scale.fullRadiusValue, [&](QPainter &p, const QRectF &r) {
        WindRoseChart::paintBackground(p, r, scale);
    });
    WindRoseChart::paintForeground(painter, rect, value());
}
