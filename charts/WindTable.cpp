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

qreal labelPartWidth(const Layout &layout)
{
    return padding + layout.columnWidths.value(0) + columnSpacing;
}

qreal monthPartWidth(const Layout &layout)
{
    qreal total = padding + columnSpacing * qreal(layout.columnWidths.size() - 2);
    for (qsizetype i = 1; i < layout.columnWidths.size(); ++i)
        total += layout.columnWidths.at(i);
    return total;
}

qreal gridHeight(const Layout &layout)
{
    return 2 * padding + layout.headerHeight + 2 * rowSpacing + dividerThickness +
           WindRange::classCount * layout.rowHeight + (WindRange::classCount - 1) * rowSpacing;
}

void measure(Layout &metrics, const WindDistribution &distribution, const QFont &headerFont,
             const QFont &cellFont, const QString &title, const QStringList &monthLabels)
{
    const QFontMetricsF header(headerFont);
    const QFontMetricsF cell(cellFont);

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
}

constexpr int cellAlignment = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;

// The rows' tops below the header and the divider, from the grid's top.
qreal firstRowTop(const Layout &metrics)
{
    return padding + metrics.headerHeight + 2 * rowSpacing + dividerThickness;
}

void paintDivider(QPainter &painter, const Layout &metrics, qreal left, qreal right, qreal top,
                  const QColor &textColor)
{
    QColor divider = textColor;
    divider.setAlphaF(divider.alphaF() * float(dividerOpacity));
    painter.fillRect(QRectF(left, top + padding + metrics.headerHeight + rowSpacing, right - left,
                            dividerThickness),
                     divider);
}

void paintLabelPart(QPainter &painter, const QPointF &origin, const Layout &metrics,
                    const QColor &textColor)
{
    const qreal left = origin.x() + padding;
    const qreal width = metrics.columnWidths[0];
    painter.setPen(textColor);
    painter.setFont(headerFont());
    painter.drawText(QRectF(left, origin.y() + padding, width, metrics.headerHeight), cellAlignment,
                     headerTitle());
    paintDivider(painter, metrics, left, origin.x() + labelPartWidth(metrics), origin.y(),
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
QList<qreal> monthLefts(const Layout &metrics)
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
                    const Layout &metrics, const QColor &textColor)
{
    const QList<QString> &months = RuleEstimate::months();
    const QList<qreal> lefts = monthLefts(metrics);
    painter.setPen(textColor);
    painter.setFont(headerFont());
    for (int m = 0; m < months.size(); ++m)
        painter.drawText(QRectF(origin.x() + lefts[m], origin.y() + padding,
                                metrics.columnWidths[m + 1], metrics.headerHeight),
                         cellAlignment, ChartCanvas::monthLabel(m));
    paintDivider(painter, metrics, origin.x(), origin.x() + monthPartWidth(metrics) - padding,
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

Layout::Inputs Layout::currentInputs()
{
    Inputs inputs{headerFont(), cellFont(), headerTitle(), {}};
    for (int m = 0; m < 12; ++m)
        inputs.monthLabels.append(ChartCanvas::monthLabel(m));
    return inputs;
}

Layout::Layout(const WindDistribution &distribution)
    : m_distribution(distribution), m_inputs(currentInputs())
{
    measure(*this, distribution, m_inputs.headerFont, m_inputs.cellFont, m_inputs.title,
            m_inputs.monthLabels);
}

bool Layout::isFor(const WindDistribution &distribution) const
{
    return distribution == m_distribution && currentInputs() == m_inputs;
}

QSizeF Layout::gridSize() const
{
    return {labelPartWidth(*this) + monthPartWidth(*this), gridHeight(*this)};
}

QSizeF Layout::labelColumnSize() const
{
    return {labelPartWidth(*this), gridHeight(*this)};
}

QSizeF Layout::monthColumnsSize() const
{
    return {monthPartWidth(*this), gridHeight(*this)};
}

QList<QRectF> Layout::monthColumns() const
{
    const QList<qreal> lefts = monthLefts(*this);
    QList<QRectF> columns;
    for (qsizetype m = 0; m < lefts.size(); ++m)
        columns.append(QRectF(lefts[m], 0, columnWidths[m + 1], gridHeight(*this)));
    return columns;
}

QSizeF gridSize(const WindDistribution &distribution)
{
    return Layout(distribution).gridSize();
}

void paint(QPainter &painter, const QRectF &rect, const WindDistribution &distribution,
           const QColor &textColor)
{
    const Layout metrics(distribution);
    begin(painter);
    paintLabelPart(painter, rect.topLeft(), metrics, textColor);
    paintMonthPart(painter, rect.topLeft() + QPointF(labelPartWidth(metrics), 0), distribution,
                   metrics, textColor);
    painter.restore();
}

void paintLabelColumn(QPainter &painter, const QRectF &rect, const Layout &layout,
                      const QColor &textColor)
{
    begin(painter);
    paintLabelPart(painter, rect.topLeft(), layout, textColor);
    painter.restore();
}

void paintMonthColumns(QPainter &painter, const QRectF &rect, const WindDistribution &distribution,
                       const Layout &layout, const QColor &textColor)
{
    begin(painter);
    paintMonthPart(painter, rect.topLeft(), distribution, layout, textColor);
    painter.restore();
}

} // namespace WindTable
