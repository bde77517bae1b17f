#include "charts/WindRoseChart.h"

#include "charts/ChartCanvas.h"
#include "engine/Theme.h"
#include "engine/WindRange.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace WindRoseChart {

namespace {

constexpr int sectorCount = 16;
constexpr qreal sectorStep = 22.5;
constexpr qreal wedgeSpan = 15.0;
constexpr qreal ringOpacity = 0.3;
constexpr qreal spokeOpacity = 0.2;
constexpr qreal ringLabelGap = 6.0;
constexpr qreal compassLabelGap = 12.0;
constexpr qreal ringLabelPointSize = 7.0;
constexpr qreal compassLabelPointSize = 8.0;

struct CompassPoint
{
    const char16_t *label;
    qreal angle;
};

constexpr CompassPoint compassPoints[] = {
    {u"N", 90},  {u"NE", 45},  {u"E", 0},   {u"SE", 315},
    {u"S", 270}, {u"SW", 225}, {u"W", 180}, {u"NW", 135},
};

// A point at distance `r` from the centre in direction `angle` (counter-clockwise from east,
// screen y pointing down).
QPointF polar(const QPointF &c, qreal r, qreal angle)
{
    const qreal radians = angle * std::numbers::pi / 180.0;
    return {c.x() + r * std::cos(radians), c.y() - r * std::sin(radians)};
}

void paintRings(QPainter &painter, const QPointF &c, qreal r, const Scale &scale)
{
    const QFont font = Theme::canvasFont(ringLabelPointSize);
    for (int value : scale.rings) {
        const qreal ringRadius = static_cast<qreal>(value) / scale.fullRadiusValue * r;
        painter.setPen(QPen(ChartCanvas::gray(ringOpacity), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, ringRadius, ringRadius);
        ChartCanvas::drawTextCentred(painter, QPointF(c.x(), c.y() - ringRadius - ringLabelGap),
                                     QString::number(value), font, ChartCanvas::gray());
    }
}

void paintSpokes(QPainter &painter, const QPointF &c, qreal r)
{
    const QFont font = Theme::canvasFont(compassLabelPointSize, true);
    for (const CompassPoint &point : compassPoints) {
        painter.setPen(QPen(ChartCanvas::gray(spokeOpacity), 1.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(c, polar(c, r, point.angle));
        ChartCanvas::drawTextCentred(painter, polar(c, r + compassLabelGap, point.angle),
                                     QString::fromUtf16(point.label), font, ChartCanvas::gray());
    }
}

void paintWedge(QPainter &painter, const QPointF &c, qreal r, const Scale &scale, int sector,
                const QList<int> &counts)
{
    const qreal axis = sectorAngle(sector);
    const QList<QColor> &colors = WindRange::colors();
    painter.setPen(Qt::NoPen);
    // The widest slice (every class) first, each calmer cumulative slice over it.
    for (int k = WindRange::classCount - 1; k >= 0; --k) {
        const qsizetype present = std::min<qsizetype>(k + 1, counts.size());
        const qint64 cumulative =
            std::accumulate(counts.cbegin(), counts.cbegin() + present, qint64{0});
        if (cumulative <= 0)
            continue;
        const qreal sliceRadius = static_cast<qreal>(cumulative) / scale.fullRadiusValue * r;
        QPainterPath slice(c);
        slice.arcTo(
            QRectF(c.x() - sliceRadius, c.y() - sliceRadius, 2 * sliceRadius, 2 * sliceRadius),
            axis - wedgeSpan / 2, wedgeSpan);
        slice.closeSubpath();
        painter.setBrush(colors.value(k));
        painter.drawPath(slice);
    }
}

} // namespace

Scale scaleFor(const WindRoseData &roseData)
{
    if (roseData.isEmpty())
        return {1000, {500, 1000}};
    qint64 largest = std::numeric_limits<qint64>::min();
    for (const QList<int> &counts : roseData)
        largest = std::max(largest, std::accumulate(counts.cbegin(), counts.cend(), qint64{0}));
    if (largest < 351)
        return {400, {200, 400}};
    if (largest <= 800)
        return {1000, {500, 1000}};
    if (largest <= 1300)
        return {1500, {500, 1000}};
    return {2000, {500, 1000}};
}

QPointF centre(const QSizeF &size)
{
    return {size.width() / 2, size.height() / 2 - 5};
}

qreal radius(const QSizeF &size)
{
    return std::min(size.width(), size.height()) / 2 - 20;
}

qreal sectorAngle(int sector)
{
    return 90.0 - sectorStep * sector;
}

void paint(QPainter &painter, const QRectF &rect, const WindRoseData &roseData)
{
    ChartCanvas::paintCard(painter, rect, [&](QPainter &p, const QSizeF &size) {
        const QPointF c = centre(size);
        const qreal r = radius(size);
        const Scale scale = scaleFor(roseData);
        paintRings(p, c, r, scale);
        paintSpokes(p, c, r);
        for (int sector = 0; sector < sectorCount; ++sector)
            paintWedge(p, c, r, scale, sector, roseData.value(sector));
    });
}

} // namespace WindRoseChart
