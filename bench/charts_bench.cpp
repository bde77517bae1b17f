#include "charts/SolarChartView.h"
#include "charts/WindChartView.h"
#include "charts/WindRoseChartView.h"
#include "engine/RuleEstimate.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

const QSize canvasSize(800, 300);

// Paints one chart per iteration onto the same image, as a redraw after a resize does.
template <typename Paint>
void paintRepeatedly(benchmark::State &state, Paint paint)
{
    QImage image(canvasSize, QImage::Format_ARGB32_Premultiplied);
    const QRectF rect(QPointF(0, 0), canvasSize);
    for (auto _ : state) {
        QPainter painter(&image);
        paint(painter, rect);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void windChart(benchmark::State &state)
{
    const WindDistribution distribution =
        RuleEstimate::calculateMonthlyWindDistribution(2800, 41.9, 12.5, u"Lazio"_qs);
    paintRepeatedly(state,
                    [&](QPainter &p, const QRectF &r) { WindChart::paint(p, r, distribution); });
}
BENCHMARK(windChart)->Unit(benchmark::kMicrosecond);

void windRoseChart(benchmark::State &state)
{
    const WindRoseData rose =
        RuleEstimate::calculateWindRoseData(u"Roma (RM)"_qs, 2800, 41.9, 12.5, u"Lazio"_qs);
    paintRepeatedly(state, [&](QPainter &p, const QRectF &r) { WindRoseChart::paint(p, r, rose); });
}
BENCHMARK(windRoseChart)->Unit(benchmark::kMicrosecond);

void solarChart(benchmark::State &state)
{
    const SolarData solar = RuleEstimate::calculateOfflineSolarData(41.9, 12.5, u"Lazio"_qs);
    paintRepeatedly(state, [&](QPainter &p, const QRectF &r) { SolarChart::paint(p, r, solar); });
}
BENCHMARK(solarChart)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Text needs a GUI application; no display is needed to paint into an image.
    return runBenchmarks<QGuiApplication>(argc, argv);
}
