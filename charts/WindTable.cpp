#include "charts/WindTable.h"

#include "engine/CalculationEngine.h"
#include "engine/Theme.h"
#include "engine/WindRange.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace WindTable {

namespace {

constexpr qreal padding = 8.0;
constexpr qreal columnSpacing = 12.0;
constexpr qreal rowSpacing = 6.0;
constexpr qreal dotSize = 8.0;
constexpr qreal dotLabelSpacing = 4.0;
constexpr qreal dividerThickness = 1.0;
constexpr qreal dividerOpacity = 0.3;

QString headerTitle()
{
    return u"Velocità"_qs;
}

int countAt(const WindDistribution &distribution, const QString &month, int speedClass)
{
    return distribution.value(month).value(speedClass, 0);
}

QFont headerFont()
{
    return Theme::boldFont(Theme::TextStyle::Caption);
}

QFont cellFont()
{
    return Theme::font(Theme::TextStyle::Caption2);
}

// Column widths and row heights of the grid, as a grid sizes its cells: each column as wide as
// its widest cell, each row as high as its highest cell.
struct GridMetrics
{
    QList<qreal> columnWidths;
    qreal headerHeight = 0;
    qreal rowHeight = 0;

    qreal width() const
    {
        qreal total = 2 * padding + columnSpacing * (columnWidths.size() - 1);
        for (qreal w : columnWidths)
            total += w;
        return total;
    }

    qreal height() const
    {
        return 2 * padding + headerHeight + 2 * rowSpacing + dividerThickness +
               WindRange::classCount * rowHeight + (WindRange::classCount - 1) * rowSpacing;
    }
};

GridMetrics metricsFor(const WindDistribution &distribution)
{
    const QFontMetricsF header(headerFont());
    const QFontMetricsF cell(cellFont());
    GridMetrics metrics;

    qreal first = header.horizontalAdvance(headerTitle());
    for (const QString &label : WindRange::labels())
        first = std::max(first, dotSize + dotLabelSpacing + cell.horizontalAdvance(label));
    metrics.columnWidths.append(first);

    for (const QString &month : CalculationEngine::months()) {
        qreal width = header.horizontalAdvance(month);
        for (int k = 0; k < WindRange::classCount; ++k)
            width = std::max(
                width, cell.horizontalAdvance(QString::number(countAt(distribution, month, k))));
        metrics.columnWidths.append(width);
    }
    metrics.headerHeight = header.height();
    metrics.rowHeight = std::max(cell.height(), dotSize);
    return metrics;
}

} // namespace

QString copyText(const WindDistribution &distribution)
{
    const QList<QString> &months = CalculationEngine::months();
    QStringList lines;
    lines.append(headerTitle() + u'\t' + months.join(u'\t'));
    const QList<QString> &labels = WindRange::labels();
    for (int k = 0; k < WindRange::classCount; ++k) {
        QString line = labels.value(k);
        for (const QString &month : months)
            line += u'\t' + QString::number(countAt(distribution, month, k));
        lines.append(line);
    }
    return lines.join(u'\n');
}

QSizeF gridSize(const WindDistribution &distribution)
{
    const GridMetrics metrics = metricsFor(distribution);
    return {metrics.width(), metrics.height()};
}

void paint(QPainter &painter, const QRectF &rect, const WindDistribution &distribution,
           const QColor &textColor)
{
    const GridMetrics metrics = metricsFor(distribution);
    const QList<QString> &months = CalculationEngine::months();
    const int cellAlignment = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(textColor);

    // Left edges of the thirteen columns.
    QList<qreal> columnLeft;
    qreal x = rect.left() + padding;
    for (qreal width : metrics.columnWidths) {
        columnLeft.append(x);
        x += width + columnSpacing;
    }
    const qreal gridRight = x - columnSpacing;

    qreal y = rect.top() + padding;
    painter.setFont(headerFont());
    painter.drawText(QRectF(columnLeft[0], y, metrics.columnWidths[0], metrics.headerHeight),
                     cellAlignment, headerTitle());
    for (int m = 0; m < months.size(); ++m)
        painter.drawText(
            QRectF(columnLeft[m + 1], y, metrics.columnWidths[m + 1], metrics.headerHeight),
            cellAlignment, months[m]);
    y += metrics.headerHeight + rowSpacing;

    QColor divider = textColor;
    divider.setAlphaF(divider.alphaF() * dividerOpacity);
    painter.fillRect(QRectF(columnLeft[0], y, gridRight - columnLeft[0], dividerThickness),
                     divider);
    y += dividerThickness + rowSpacing;

    painter.setFont(cellFont());
    const QList<QString> &labels = WindRange::labels();
    const QList<QColor> &colors = WindRange::colors();
    for (int k = 0; k < WindRange::classCount; ++k) {
        const qreal dotTop = y + (metrics.rowHeight - dotSize) / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.value(k));
        painter.drawEllipse(QRectF(columnLeft[0], dotTop, dotSize, dotSize));
        painter.setPen(textColor);
        const qreal labelLeft = columnLeft[0] + dotSize + dotLabelSpacing;
        painter.drawText(QRectF(labelLeft, y, metrics.columnWidths[0] - dotSize - dotLabelSpacing,
                                metrics.rowHeight),
                         cellAlignment, labels.value(k));
        for (int m = 0; m < months.size(); ++m)
            painter.drawText(
                QRectF(columnLeft[m + 1], y, metrics.columnWidths[m + 1], metrics.rowHeight),
                cellAlignment, QString::number(countAt(distribution, months[m], k)));
        y += metrics.rowHeight + rowSpacing;
    }
    painter.restore();
}

} // namespace WindTable
