#include "charts/WindTable.h"

#include "charts/ChartCanvas.h"
#include "engine/RuleEstimate.h"
#include "engine/WindRange.h"
#include "style/Theme.h"
#include "style/WindColors.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <optional>

namespace WindTable {

namespace {

constexpr qreal padding = 8.0;
// Tight enough for the twelve months beside the speed classes in a third of a 1280-wide window.
constexpr qreal columnSpacing = 6.0;
constexpr qreal rowSpacing = 6.0;
constexpr qreal dotSize = 8.0;
constexpr qreal dotLabelSpacing = 4.0;
constexpr qreal dividerThickness = 1.0;
constexpr qreal dividerOpacity = 0.3;

QString headerTitle()
{
    return QCoreApplication::translate("WindTable", "Velocità");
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
// its widest cell, each row as high as its highest cell. Column 0 holds the speed classes,
// columns 1 to 12 the months.
struct GridMetrics
{
    QList<qreal> columnWidths;
    qreal headerHeight = 0;
    qreal rowHeight = 0;

    // The label column with the padding before it and the spacing after it.
    qreal labelPartWidth() const { return padding + columnWidths.value(0) + columnSpacing; }
    // The month columns with their spacing and the padding after them.
    qreal monthPartWidth() const
    {
        qreal total = padding + columnSpacing * (columnWidths.size() - 2);
        for (qsizetype i = 1; i < columnWidths.size(); ++i)
            total += columnWidths.at(i);
        return total;
    }

    qreal height() const
    {
        return 2 * padding + headerHeight + 2 * rowSpacing + dividerThickness +
               WindRange::classCount * rowHeight + (WindRange::classCount - 1) * rowSpacing;
    }
};

GridMetrics measure(const WindDistribution &distribution, const QFont &headerFont,
                    const QFont &cellFont, const QString &title, const QStringList &monthLabels)
{
    const QFontMetricsF header(headerFont);
    const QFontMetricsF cell(cellFont);
    GridMetrics metrics;

    qreal first = header.horizontalAdvance(title);
    for (const QString &label : WindRange::labels())
        first = std::max(first, dotSize + dotLabelSpacing + cell.horizontalAdvance(label));
    metrics.columnWidths.append(first);

    // The 84 cells hold few distinct numbers: each is measured once.
    QHash<int, qreal> numberWidths;
    const auto numberWidth = [&](int count) {
        auto it = numberWidths.constFind(count);
        if (it == numberWidths.constEnd())
            it = numberWidths.insert(count, cell.horizontalAdvance(QString::number(count)));
        return *it;
    };
    const QList<QString> &months = RuleEstimate::months();
    for (int m = 0; m < months.size(); ++m) {
        qreal width = header.horizontalAdvance(monthLabels.value(m));
        for (int k = 0; k < WindRange::classCount; ++k)
            width = std::max(width, numberWidth(countAt(distribution, months[m], k)));
        metrics.columnWidths.append(width);
    }
    metrics.headerHeight = header.height();
    metrics.rowHeight = std::max(cell.height(), dotSize);
    return metrics;
}

// The view asks for the same grid's metrics several times per layout and paint (its size
// hints, the two parts, the month columns), for its distribution and for the label column
// alone: the last two grids' are kept, with everything they were measured from.
GridMetrics metricsFor(const WindDistribution &distribution)
{
    struct Measured
    {
        WindDistribution distribution;
        QFont headerFont;
        QFont cellFont;
        QString title;
        QStringList monthLabels;
        GridMetrics metrics;
    };
    thread_local std::optional<Measured> kept[2];
    thread_local int older = 0;
    const QFont header = headerFont();
    const QFont cell = cellFont();
    const QString title = headerTitle();
    QStringList monthLabels;
    for (int m = 0; m < 12; ++m)
        monthLabels.append(ChartCanvas::monthLabel(m));
    for (const std::optional<Measured> &measured : kept) {
        if (measured && measured->distribution == distribution && measured->headerFont == header &&
            measured->cellFont == cell && measured->title == title &&
            measured->monthLabels == monthLabels)
            return measured->metrics;
    }
    std::optional<Measured> &slot = kept[older];
    older = 1 - older;
    slot = Measured{distribution, header,
                    cell,         title,
                    monthLabels,  measure(distribution, header, cell, title, monthLabels)};
    return slot->metrics;
}

constexpr int cellAlignment = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

// The rows' tops below the header and the divider, from the grid's top.
qreal firstRowTop(const GridMetrics &metrics)
{
    return padding + metrics.headerHeight + 2 * rowSpacing + dividerThickness;
}

void paintDivider(QPainter &painter, const GridMetrics &metrics, qreal left, qreal right, qreal top,
                  const QColor &textColor)
{
    QColor divider = textColor;
    divider.setAlphaF(divider.alphaF() * dividerOpacity);
    painter.fillRect(QRectF(left, top + padding + metrics.headerHeight + rowSpacing, right - left,
                            dividerThickness),
                     divider);
}

void paintLabelPart(QPainter &painter, const QPointF &origin, const GridMetrics &metrics,
                    const QColor &textColor)
{
    const qreal left = origin.x() + padding;
    const qreal width = metrics.columnWidths[0];
    painter.setPen(textColor);
    painter.setFont(headerFont());
    painter.drawText(QRectF(left, origin.y() + padding, width, metrics.headerHeight), cellAlignment,
                     headerTitle());
    paintDivider(painter, metrics, left, origin.x() + metrics.labelPartWidth(), origin.y(),
                 textColor);

    painter.setFont(cellFont());
    const QList<QString> &labels = WindRange::labels();
    const QList<QColor> &colors = WindColors::classes();
    qreal y = origin.y() + firstRowTop(metrics);
    for (int k = 0; k < WindRange::classCount; ++k) {
        const qreal dotTop = y + (metrics.rowHeight - dotSize) / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.value(k));
        painter.drawEllipse(QRectF(left, dotTop, dotSize, dotSize));
        painter.setPen(textColor);
        const qreal labelLeft = left + dotSize + dotLabelSpacing;
        painter.drawText(QRectF(labelLeft, y, width - dotSize - dotLabelSpacing, metrics.rowHeight),
                         cellAlignment, labels.value(k));
        y += metrics.rowHeight + rowSpacing;
    }
}

// Left edges of the twelve month columns, from the month part's left edge.
QList<qreal> monthLefts(const GridMetrics &metrics)
{
    QList<qreal> lefts;
    qreal x = 0;
    for (qsizetype i = 1; i < metrics.columnWidths.size(); ++i) {
        lefts.append(x);
        x += metrics.columnWidths.at(i) + columnSpacing;
    }
    return lefts;
}

void paintMonthPart(QPainter &painter, const QPointF &origin, const WindDistribution &distribution,
                    const GridMetrics &metrics, const QColor &textColor)
{
    const QList<QString> &months = RuleEstimate::months();
    const QList<qreal> lefts = monthLefts(metrics);
    painter.setPen(textColor);
    painter.setFont(headerFont());
    for (int m = 0; m < months.size(); ++m)
        painter.drawText(QRectF(origin.x() + lefts[m], origin.y() + padding,
                                metrics.columnWidths[m + 1], metrics.headerHeight),
                         cellAlignment, ChartCanvas::monthLabel(m));
    paintDivider(painter, metrics, origin.x(), origin.x() + metrics.monthPartWidth() - padding,
                 origin.y(), textColor);

    painter.setFont(cellFont());
    qreal y = origin.y() + firstRowTop(metrics);
    for (int k = 0; k < WindRange::classCount; ++k) {
        for (int m = 0; m < months.size(); ++m)
            painter.drawText(
                QRectF(origin.x() + lefts[m], y, metrics.columnWidths[m + 1], metrics.rowHeight),
                cellAlignment, QString::number(countAt(distribution, months[m], k)));
        y += metrics.rowHeight + rowSpacing;
    }
}

void begin(QPainter &painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

} // namespace

QString copyText(const WindDistribution &distribution)
{
    const QList<QString> &months = RuleEstimate::months();
    QStringList header{headerTitle()};
    for (int m = 0; m < months.size(); ++m)
        header.append(ChartCanvas::monthLabel(m));
    QStringList lines{header.join(u'\t')};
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
    return {metrics.labelPartWidth() + metrics.monthPartWidth(), metrics.height()};
}

QSizeF labelColumnSize()
{
    const GridMetrics metrics = metricsFor({});
    return {metrics.labelPartWidth(), metrics.height()};
}

QSizeF monthColumnsSize(const WindDistribution &distribution)
{
    const GridMetrics metrics = metricsFor(distribution);
    return {metrics.monthPartWidth(), metrics.height()};
}

QList<QRectF> monthColumns(const WindDistribution &distribution)
{
    const GridMetrics metrics = metricsFor(distribution);
    const QList<qreal> lefts = monthLefts(metrics);
    QList<QRectF> columns;
    for (qsizetype m = 0; m < lefts.size(); ++m)
        columns.append(QRectF(lefts[m], 0, metrics.columnWidths[m + 1], metrics.height()));
    return columns;
}

void paint(QPainter &painter, const QRectF &rect, const WindDistribution &distribution,
           const QColor &textColor)
{
    const GridMetrics metrics = metricsFor(distribution);
    begin(painter);
    paintLabelPart(painter, rect.topLeft(), metrics, textColor);
    paintMonthPart(painter, rect.topLeft() + QPointF(metrics.labelPartWidth(), 0), distribution,
                   metrics, textColor);
    painter.restore();
}

void paintLabelColumn(QPainter &painter, const QRectF &rect, const QColor &textColor)
{
    begin(painter);
    paintLabelPart(painter, rect.topLeft(), metricsFor({}), textColor);
    painter.restore();
}

void paintMonthColumns(QPainter &painter, const QRectF &rect, const WindDistribution &distribution,
                       const QColor &textColor)
{
    begin(painter);
    paintMonthPart(painter, rect.topLeft(), distribution, metricsFor(distribution), textColor);
    painter.restore();
}

} // namespace WindTable
