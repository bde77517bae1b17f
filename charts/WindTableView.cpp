#include "charts/WindTableView.h"

#include "charts/AccessibleChart.h"
#include "charts/ChartCanvas.h"
#include "charts/RoundedPanel.h"
#include "engine/RuleEstimate.h"
#include "engine/WindRange.h"
#include "style/Theme.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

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

const WindTable::Layout &WindTableGrid::layout() const
{
    if (!m_layout || !m_layout->isFor(m_distribution))
        m_layout.emplace(m_distribution);
    return *m_layout;
}

QSize WindTableGrid::sizeHint() const
{
    if (!m_sizeHint)
        m_sizeHint = layout().monthColumnsSize().toSize() + QSize(1, 1);
    return *m_sizeHint;
}

QSize WindTableGrid::minimumSizeHint() const
{
    return sizeHint();
}

void WindTableGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    WindTable::paintMonthColumns(painter, rect(), m_distribution, layout(),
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

    QSize sizeHint() const override { return layout().labelColumnSize().toSize() + QSize(1, 1); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        WindTable::paintLabelColumn(painter, rect(), layout(),
                                    palette().color(QPalette::WindowText));
    }

    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange)
            updateGeometry();
        QWidget::changeEvent(event);
    }

private:
    // The label column is the same for every distribution.
    const WindTable::Layout &layout() const
    {
        if (!m_layout || !m_layout->isFor({}))
            m_layout.emplace(WindDistribution());
        return *m_layout;
    }

    mutable std::optional<WindTable::Layout> m_layout;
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
    const QList<QRectF> columns = m_grid->layout().monthColumns();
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
