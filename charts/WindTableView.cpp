#include "charts/WindTableView.h"

#include "charts/ChartCanvas.h"
#include "charts/RoundedPanel.h"
#include "engine/CalculationEngine.h"
#include "engine/Theme.h"
#include "engine/WindRange.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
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

GridMetrics metricsFor(const WindDistribution &distribution)
{
    const QFontMetricsF header(headerFont());
    const QFontMetricsF cell(cellFont());
    GridMetrics metrics;

    qreal first = header.horizontalAdvance(headerTitle());
    for (const QString &label : WindRange::labels())
        first = std::max(first, dotSize + dotLabelSpacing + cell.horizontalAdvance(label));
    metrics.columnWidths.append(first);

    const QList<QString> &months = CalculationEngine::months();
    for (int m = 0; m < months.size(); ++m) {
        qreal width = header.horizontalAdvance(ChartCanvas::monthLabel(m));
        for (int k = 0; k < WindRange::classCount; ++k)
            width = std::max(width, cell.horizontalAdvance(
                                        QString::number(countAt(distribution, months[m], k))));
        metrics.columnWidths.append(width);
    }
    metrics.headerHeight = header.height();
    metrics.rowHeight = std::max(cell.height(), dotSize);
    return metrics;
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
    const QList<QColor> &colors = WindRange::colors();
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
    const QList<QString> &months = CalculationEngine::months();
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
    const QList<QString> &months = CalculationEngine::months();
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
        m_sizeHint = WindTable::monthColumnsSize(m_distribution).toSize() + QSize(1, 1);
    return *m_sizeHint;
}

QSize WindTableGrid::minimumSizeHint() const
{
    return sizeHint();
}

void WindTableGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    WindTable::paintMonthColumns(painter, rect(), m_distribution,
                                 palette().color(QPalette::WindowText));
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

// The speed classes beside the scrolling months: they stay in place as the months scroll.
class WindTableLabels : public QWidget
{
public:
    explicit WindTableLabels(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"windTableLabels"_qs);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return WindTable::labelColumnSize().toSize() + QSize(1, 1); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        WindTable::paintLabelColumn(painter, rect(), palette().color(QPalette::WindowText));
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
            updateGeometry();
        QWidget::changeEvent(event);
    }
};

constexpr int tableSpacing = 8;
constexpr qreal tableBackgroundOpacity = 0.05;
constexpr qreal tableCornerRadius = 6.0;

QString copyLabel(bool copied)
{
    return copied ? WindTableView::tr("Copiato!") : WindTableView::tr("Copia Dati Tabella");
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
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    m_labels = new WindTableLabels(panel);
    panelLayout->addWidget(m_labels, 0, Qt::AlignTop);

    m_grid = new WindTableGrid;
    m_grid->setDistribution(m_distribution);
    ChartCanvas::makeAccessibleChart(panel, tr("Tabella distribuzione vento"));
    panel->setAccessibleDescription(
        tr("Giorni di ogni mese, da gennaio a dicembre, in sette classi di velocità del vento; "
           "il pulsante sotto la copia negli appunti."));

    m_scrollArea = new QScrollArea(panel);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setAccessibleName(tr("Mesi della tabella"));
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Transparent, so that the panel's rounded background shows behind the grid.
    m_scrollArea->setStyleSheet(u"QScrollArea { background: transparent; }"_qs);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->setWidget(m_grid);
    // Set after setWidget(), which turns the widget's background filling on.
    m_grid->setAutoFillBackground(false);
    panelLayout->addWidget(m_scrollArea, 1);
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

QStringList WindTableView::visibleMonths() const
{
    const int scrolled = m_scrollArea->horizontalScrollBar()->value();
    const QRectF shown(scrolled, 0, m_scrollArea->viewport()->width(), m_grid->height());
    const QList<QRectF> columns = WindTable::monthColumns(m_distribution);
    QStringList months;
    for (int m = 0; m < columns.size(); ++m) {
        if (shown.contains(columns[m].adjusted(0, 0, 0, -1)))
            months.append(ChartCanvas::monthLabel(m));
    }
    return months;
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
