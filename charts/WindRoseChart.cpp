#include "charts/WindRoseChart.h"

#include "charts/ChartCanvas.h"
#include "engine/WindRange.h"
#include "style/Theme.h"
#include "style/WindColors.h"

#include <QCoreApplication>
#include <QFontMetricsF>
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
constexpr qreal ringLabelPointSize = 9.0;
constexpr qreal compassLabelPointSize = 9.0;
// Least room kept between the radius and the card's edge, and between a label and the edge.
constexpr qreal minimumLabelRoom = 20.0;
constexpr qreal labelEdgeGap = 2.0;

struct CompassPoint
{
    const char *label;
    qreal angle;
};

constexpr CompassPoint compassPoints[] = {
    {QT_TRANSLATE_NOOP("WindRoseChart", "N"), 90},  {QT_TRANSLATE_NOOP("WindRoseChart", "NE"), 45},
    {QT_TRANSLATE_NOOP("WindRoseChart", "E"), 0},   {QT_TRANSLATE_NOOP("WindRoseChart", "SE"), 315},
    {QT_TRANSLATE_NOOP("WindRoseChart", "S"), 270}, {QT_TRANSLATE_NOOP("WindRoseChart", "SW"), 225},
    {QT_TRANSLATE_NOOP("WindRoseChart", "W"), 180}, {QT_TRANSLATE_NOOP("WindRoseChart", "NW"), 135},
};

QFont ringLabelFont()
{
    return Theme::canvasFont(ringLabelPointSize);
}

QFont compassLabelFont()
{
    return Theme::canvasFont(compassLabelPointSize, true);
}

// The box of a one-line text centred on `centre`, as ChartCanvas::drawTextCentred draws it.
QRectF textBox(const QPointF &centre, const QString &text, const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(text);
    const qreal height = metrics.height();
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

// A point at distance `r` from the centre in direction `angle` (counter-clockwise from east,
// screen y pointing down).
QPointF polar(const QPointF &c, qreal r, qreal angle)
{
    const qreal radians = angle * std::numbers::pi / 180.0;
    return {c.x() + r * std::cos(radians), c.y() - r * std::sin(radians)};
}

qreal ringRadius(int value, qreal r, const Scale &scale)
{
    return static_cast<qreal>(value) / scale.fullRadiusValue * r;
}

void paintRings(QPainter &painter, const QPointF &c, qreal r, const Scale &scale)
{
    for (int value : scale.rings) {
        const qreal ring = ringRadius(value, r, scale);
        painter.setPen(QPen(ChartCanvas::gray(ringOpacity), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, ring, ring);
    }
}

void paintSpokes(QPainter &painter, const QPointF &c, qreal r)
{
    for (const CompassPoint &point : compassPoints) {
        painter.setPen(QPen(ChartCanvas::gray(spokeOpacity), 1.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(c, polar(c, r, point.angle));
    }
}

void paintLabels(QPainter &painter, const QSizeF &size, const Scale &scale)
{
    for (const Label &label : labels(size, scale)) {
        // A ring value lies over the wedges: on the card's colour it reads as on the card.
        if (label.ring)
            painter.fillRect(label.box.adjusted(-2.0, 0.0, 2.0, 0.0),
                             Theme::color(Theme::ColorName::CardBackground));
        ChartCanvas::drawTextCentred(painter, label.box.center(), label.text,
                                     label.ring ? ringLabelFont() : compassLabelFont(),
                                     ChartCanvas::labelColor());
    }
}

void paintWedge(QPainter &painter, const QPointF &c, qreal r, const Scale &scale, int sector,
                const QList<int> &counts)
{
    const qreal axis = sectorAngle(sector);
    const QList<QColor> &colors = WindColors::classes();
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

void paintRingsAndSpokes(QPainter &painter, const QSizeF &size, const Scale &scale)
{
    paintRings(painter, centre(size), radius(size), scale);
    paintSpokes(painter, centre(size), radius(size));
}

void paintWedgesAndLabels(QPainter &painter, const QSizeF &size, const Scale &scale,
                          const WindRoseData &roseData)
{
    const QPointF c = centre(size);
    const qreal r = radius(size);
    for (int sector = 0; sector < sectorCount; ++sector)
        paintWedge(painter, c, r, scale, sector, roseData.value(sector));
    // Over the wedges, so that a long northern wedge never hides the ring values.
    paintLabels(painter, size, scale);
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
    return {size.width() / 2, size.height() / 2};
}

qreal radius(const QSizeF &size)
{
    // Room beyond the radius for the compass labels, whatever the font's height.
    const qreal labelRoom =
        compassLabelGap + QFontMetricsF(compassLabelFont()).height() / 2 + labelEdgeGap;
    return std::min(size.width(), size.height()) / 2 - std::max(minimumLabelRoom, labelRoom);
}

QList<Label> labels(const QSizeF &size, const Scale &scale)
{
    const QPointF c = centre(size);
    const qreal r = radius(size);
    QList<Label> result;
    // Ring values just inside their ring, above the centre: the outer one then stays clear
    // of the "N" beyond the radius.
    for (int value : scale.rings) {
        const QString text = QString::number(value);
        const QPointF at(c.x(), c.y() - ringRadius(value, r, scale) + ringLabelGap);
        result.append({text, textBox(at, text, ringLabelFont()), true});
    }
    for (const CompassPoint &point : compassPoints) {
        const QString text = QCoreApplication::translate("WindRoseChart", point.label);
        result.append(
            {text, textBox(polar(c, r + compassLabelGap, point.angle), text, compassLabelFont()),
             false});
    }
    return result;
}

qreal sectorAngle(int sector)
{
    return 90.0 - sectorStep * sector;
}

void paint(QPainter &painter, const QRectF &rect, const WindRoseData &roseData)
{
    ChartCanvas::paintCard(painter, rect, [&](QPainter &p, const QSizeF &size) {
        const Scale scale = scaleFor(roseData);
        paintRingsAndSpokes(p, size, scale);
        paintWedgesAndLabels(p, size, scale, roseData);
    });
}

void paintBackground(QPainter &painter, const QRectF &rect, const Scale &scale)
{
    ChartCanvas::paintCard(painter, rect, [&](QPainter &p, const QSizeF &size) {
        paintRingsAndSpokes(p, size, scale);
    });
}

void paintForeground(QPainter &painter, const QRectF &rect, const WindRoseData &roseData)
{
    ChartCanvas::paintOverCard(painter, rect, [&](QPainter &p, const QSizeF &size) {
        paintWedgesAndLabels(p, size, scaleFor(roseData), roseData);
    });
}

} // namespace WindRoseChart
