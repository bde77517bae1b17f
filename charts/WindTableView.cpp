#include "charts/WindTableView.h"

#include "charts/RoundedPanel.h"
#include "engine/CalculationEngine.h"
#include "engine/Theme.h"
#include "engine/WindRange.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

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

WindTableGrid::WindTableGrid(QWidget *parent) : QWidget(parent) {}

void WindTableGrid::setDistribution(WindDistribution distribution)
{
    if (distribution == m_distribution)
        return;
    m_distribution = std::move(distribution);
    m_sizeHint.reset();
    updateGeometry();
    update();
}

QSize WindTableGrid::sizeHint() const
{
    if (!m_sizeHint)
        m_sizeHint = WindTable::gridSize(m_distribution).toSize() + QSize(1, 1);
    return *m_sizeHint;
}

QSize WindTableGrid::minimumSizeHint() const
{
    return sizeHint();
}

void WindTableGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    WindTable::paint(painter, rect(), m_distribution, palette().color(QPalette::WindowText));
}

void WindTableGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        m_sizeHint.reset();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

namespace {

constexpr int tableSpacing = 8;
constexpr qreal tableBackgroundOpacity = 0.05;
constexpr qreal tableCornerRadius = 6.0;

QString copyLabel(bool copied)
{
    return copied ? u"Copiato!"_qs : u"Copia Dati Tabella"_qs;
}

} // namespace

WindTableView::WindTableView(WindDistribution distribution, QWidget *parent)
    : QWidget(parent), m_distribution(std::move(distribution)),
      m_singleShot([this](std::chrono::milliseconds delay, std::function<void()> action) {
          QTimer::singleShot(delay, this, std::move(action));
      })
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(tableSpacing);

    auto *panel = new RoundedPanel(Theme::color(Theme::ColorName::Gray, tableBackgroundOpacity),
                                   tableCornerRadius, this);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);

    m_grid = new WindTableGrid;
    m_grid->setDistribution(m_distribution);

    m_scrollArea = new QScrollArea(panel);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Transparent, so that the panel's rounded background shows behind the grid.
    m_scrollArea->setStyleSheet(u"QScrollArea { background: transparent; }"_qs);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->setWidget(m_grid);
    // Set after setWidget(), which turns the widget's background filling on.
    m_grid->setAutoFillBackground(false);
    panelLayout->addWidget(m_scrollArea);
    layout->addWidget(panel);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    m_copyButton = new QPushButton(this);
    m_copyButton->setObjectName(u"copyTableButton"_qs);
    m_copyButton->setFont(Theme::font(Theme::TextStyle::Caption));
    m_copyButton->setCursor(Qt::PointingHandCursor);
    m_copyButton->setStyleSheet(Theme::prominentButtonStyleSheet());
    buttonRow->addWidget(m_copyButton);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);

    connect(m_copyButton, &QPushButton::clicked, this, &WindTableView::copyToClipboard);
    updateButtonText();
    updateScrollAreaHeight();
}

void WindTableView::setDistribution(WindDistribution distribution)
{
    if (distribution == m_distribution)
        return;
    m_distribution = std::move(distribution);
    m_grid->setDistribution(m_distribution);
    m_grid->adjustSize();
    updateScrollAreaHeight();
}

void WindTableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateScrollAreaHeight();
}

void WindTableView::setCopyIcon(const QIcon &icon)
{
    m_copyButton->setIcon(icon);
}

void WindTableView::setSingleShot(SingleShot singleShot)
{
    m_singleShot = std::move(singleShot);
}

void WindTableView::copyToClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(WindTable::copyText(m_distribution));
    setCopiedNotice(true);
    // Each copy schedules its own reset; an earlier one is not cancelled, so the notice ends
    // two seconds after the first of several quick presses.
    m_singleShot(copiedNoticeDuration, [this] { setCopiedNotice(false); });
}

void WindTableView::setCopiedNotice(bool notice)
{
    if (notice == m_copiedNotice)
        return;
    m_copiedNotice = notice;
    updateButtonText();
    Q_EMIT copiedNoticeChanged(m_copiedNotice);
}

void WindTableView::updateButtonText()
{
    m_copyButton->setText(copyLabel(m_copiedNotice));
}

void WindTableView::updateScrollAreaHeight()
{
    // The whole grid is always shown in height; only a horizontal scroll bar may add to it.
    const QSize grid = m_grid->sizeHint();
    m_grid->resize(grid);
    const bool scrollsSideways = m_scrollArea->width() < grid.width();
    const int scrollBar =
        scrollsSideways ? m_scrollArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    m_scrollArea->setFixedHeight(grid.height() + scrollBar);
}
