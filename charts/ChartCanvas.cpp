#include "charts/ChartCanvas.h"

#include "style/Theme.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ChartCanvas {

void paintCard(QPainter &painter, const QRectF &rect,
               const std::function<void(QPainter &, const QSizeF &)> &content)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QPainterPath card;
    card.addRoundedRect(rect, cardCornerRadius, cardCornerRadius);

    painter.save();
    painter.setClipPath(card, Qt::IntersectClip);
    painter.fillRect(rect, Theme::color(Theme::ColorName::CardBackground));
    painter.translate(rect.topLeft());
    content(painter, rect.size());
    painter.restore();

    // Drawn half a pixel inside the edge so that the whole line shows within the card's
    // bounds and stays sharp.
    QPainterPath outline;
    outline.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cardCornerRadius, cardCornerRadius);
    painter.setPen(QPen(gray(cardOutlineOpacity), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    painter.restore();
}

void paintOverCard(QPainter &painter, const QRectF &rect,
                   const std::function<void(QPainter &, const QSizeF &)> &content)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(rect.topLeft());
    content(painter, rect.size());
    painter.restore();
}

void drawTextCentred(QPainter &painter, const QPointF &centre, const QString &text,
                     const QFont &font, const QColor &color)
{
    const QFontMetricsF metrics(font, painter.device());
    const qreal width = metrics.horizontalAdvance(text);
    const qreal height = metrics.height();
    const QRectF box(centre.x() - width / 2, centre.y() - height / 2, width, height);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter | Qt::TextDontClip | Qt::TextSingleLine, text);
    painter.restore();
}

qreal paintLegend(QPainter &painter, qreal right, qreal y, const QList<LegendEntry> &entries,
                  qreal pointSize)
{
    constexpr qreal swatch = 8.0;
    constexpr qreal lineHeight = 2.0;
    constexpr qreal textGap = 4.0;
    constexpr qreal entryGap = 12.0;
    const QFont font = Theme::canvasFont(pointSize);
    const QFontMetricsF metrics(font);
    qreal width = 0.0;
    for (const LegendEntry &entry : entries)
        width += (width > 0.0 ? entryGap : 0.0) + swatch + textGap +
                 metrics.horizontalAdvance(entry.text);
    const qreal left = right - width;
    qreal x = left;
    for (const LegendEntry &entry : entries) {
        const qreal height = entry.line ? lineHeight : swatch;
        painter.fillRect(QRectF(x, y - height / 2.0, swatch, height), entry.colour);
        x += swatch + textGap;
        const qreal textWidth = metrics.horizontalAdvance(entry.text);
        drawTextCentred(painter, QPointF(x + textWidth / 2.0, y), entry.text, font, labelColor());
        x += textWidth + entryGap;
    }
    return left;
}

QColor gray(qreal opacity)
{
    return Theme::color(Theme::ColorName::Gray, opacity);
}

QColor labelColor()
{
    return Theme::color(Theme::ColorName::ChartLabel);
}

QString monthLabel(int month)
{
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("ChartCanvas", "Gen"), QT_TRANSLATE_NOOP("ChartCanvas", "Feb"),
        QT_TRANSLATE_NOOP("ChartCanvas", "Mar"), QT_TRANSLATE_NOOP("ChartCanvas", "Apr"),
        QT_TRANSLATE_NOOP("ChartCanvas", "Mag"), QT_TRANSLATE_NOOP("ChartCanvas", "Giu"),
        QT_TRANSLATE_NOOP("ChartCanvas", "Lug"), QT_TRANSLATE_NOOP("ChartCanvas", "Ago"),
        QT_TRANSLATE_NOOP("ChartCanvas", "Set"), QT_TRANSLATE_NOOP("ChartCanvas", "Ott"),
        QT_TRANSLATE_NOOP("ChartCanvas", "Nov"), QT_TRANSLATE_NOOP("ChartCanvas", "Dic"),
    };
    if (month < 0 || month >= int(std::size(names)))
        return {};
    return QCoreApplication::translate("ChartCanvas", names[month]);
}

QString dayLabel(int days)
{
    //: Axis label of a number of days, "g" for giorni.
    return QCoreApplication::translate("ChartCanvas", "%1g").arg(days);
}

RoundScale roundScale(double largest, double emptyStep)
{
    if (!(largest > 0.0) || !std::isfinite(largest))
        return {emptyStep, 5.0 * emptyStep};
    const double magnitude = std::pow(10.0, std::floor(std::log10(largest / 5.0)));
    double step = 10.0 * magnitude;
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (largest <= 5.0 * factor * magnitude) {
            step = factor * magnitude;
            break;
        }
    }
    return {step, std::max(1.0, std::ceil(largest / step - 1e-9)) * step};
}

} // namespace ChartCanvas
