#include "mainwindow/MainWindow.h"

#include "controller/EconomicsText.h"
#include "controller/EstimateController.h"
#include "controller/PhysicalResultText.h"
#include "mainwindow/DetailsNotebookView.h"
#include "mainwindow/EconomicsPanel.h"
#include "mainwindow/FocusRing.h"
#include "mainwindow/MapAreaView.h"
#include "mainwindow/PhysicalSettingsPanel.h"
#include "mainwindow/SegmentedControl.h"
#include "mainwindow/SidebarView.h"
#include "mainwindow/Symbols.h"
#include "mainwindow/TurbineComparisonView.h"
#include "mainwindow/WindowViewState.h"
#include "style/Theme.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int sidebarWidth = 330;
constexpr int handleWidth = 7;

// The sidebar's edge, drawn as a line with a grip in its middle so that it reads as draggable.
class GripHandle : public QSplitterHandle
{
public:
    GripHandle(Qt::Orientation orientation, QSplitter *parent)
        : QSplitterHandle(orientation, parent)
    {
        setAccessibleName(MainWindow::tr("Bordo della barra laterale"));
        setToolTip(MainWindow::tr("Trascina per allargare o restringere la barra laterale"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor line = Theme::color(Theme::ColorName::Gray, 0.5);
        const qreal x = width() / 2.0;
        painter.fillRect(QRectF(x - 0.5, 0, 1, height()), line);
        // Three dots across the line's middle.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(Theme::ColorName::GrayText));
        for (int i = -1; i <= 1; ++i)
            painter.drawEllipse(QPointF(x, height() / 2.0 + i * 6.0), 1.75, 1.75);
    }
};

class SidebarSplitter : public QSplitter
{
public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle *createHandle() override { return new GripHandle(orientation(), this); }
};

} // namespace

MainWindow::MainWindow(EstimateController *controller, QWidget *parent)
    : QMainWindow(parent), m_controller(controller),
      m_viewState(new WindowViewState(controller, this))
{
    controller->setParent(this);
    setObjectName(u"mainWindow"_qs);
    FocusRing::install();

    m_splitter = new SidebarSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(u"splitter"_qs);
    m_splitter->setHandleWidth(handleWidth);
    m_splitter->setChildrenCollapsible(false);
    m_sidebar = new SidebarView(controller, m_splitter);
    connect(m_sidebar, &SidebarView::infoRequested, m_viewState,
            [this] { m_viewState->setShowInfoSheet(true); });
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(buildDetailColumn());
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    setCentralWidget(m_splitter);

    QSize size(1280, 860);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 0.9);
    resize(size);
    m_splitter->setSizes({sidebarWidth, size.width() - sidebarWidth});
}

MainWindow::~MainWindow()
{
    // The widgets go before the controller they read from.
    delete takeCentralWidget();
}

void MainWindow::setFooterText(const QString &text)
{
    m_sidebar->setFooterText(text);
}

QWidget *MainWindow::buildDetailColumn()
{
    auto *column = new QWidget(m_splitter);
    column->setObjectName(u"detailColumn"_qs);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_mapArea = new MapAreaView(m_controller, m_viewState, column);
    layout->addWidget(m_mapArea, 1);

    auto *divider = new QFrame(column);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto *pickerRow = new QWidget(column);
    auto *pickerLayout = new QVBoxLayout(pickerRow);
    pickerLayout->setContentsMargins(8, 8, 8, 8);
    m_detailsPicker =
        new SegmentedControl(tr("Analisi Dettagliata"),
                             {tr("Analisi Impianto Eolico"), tr("Analisi Impianto Solare FV"),
                              PhysicalResultText::title()},
                             pickerRow);
    m_detailsPicker->setObjectName(u"detailsPicker"_qs);
    pickerLayout->addWidget(m_detailsPicker);
    layout->addWidget(pickerRow);
    connect(m_detailsPicker, &SegmentedControl::activated, m_viewState,
            [this](int index) { m_viewState->setDetailsTab(WindowViewState::DetailsTab(index)); });

    m_notebook = new DetailsNotebookView(column);
    m_notebook->setObjectName(u"notebook"_qs);
    m_notebook->setCopyIcon(
        Symbols::icon(Symbols::Symbol::DocOnDoc, Theme::color(Theme::ColorName::AccentText)));
    m_notebook->setPhysicalSettingsFactory(
        [this] { return new PhysicalSettingsPanel(m_controller); });
    m_notebook->setPhysicalBelowFactory([this] { return buildDecisionRow(); });
    layout->addWidget(m_notebook, 0);

    connect(m_viewState, &WindowViewState::detailsTabChanged, this, &MainWindow::showDetails);
    for (auto signal :
         {&EstimateController::currentDistributionChanged,
          &EstimateController::currentRoseDataChanged, &EstimateController::currentSolarDataChanged,
          &EstimateController::pvDetailsTextChanged, &EstimateController::pvResultTextChanged})
        connect(m_controller, signal, this, &MainWindow::showDetails);
    for (auto signal :
         {&EstimateController::physicalEstimateChanged,
          &EstimateController::physicalTurbineSiteChanged,
          &EstimateController::physicalMessageChanged, &EstimateController::estimateStatusChanged})
        connect(m_controller, signal, this, &MainWindow::showPhysicalDetails);
    showDetails();
    showPhysicalDetails();
    return column;
}

QWidget *MainWindow::buildDecisionRow()
{
    auto *row = new QWidget;
    row->setObjectName(u"decisionRow"_qs);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const auto titled = [row](const QString &title, QWidget *content) {
        auto *column = new QWidget(row);
        auto *columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(6);
        auto *heading = new QLabel(title, column);
        heading->setTextFormat(Qt::PlainText);
        heading->setFont(Theme::boldFont(Theme::TextStyle::Caption));
        columnLayout->addWidget(heading);
        content->setParent(column);
        columnLayout->addWidget(content, 1);
        return column;
    };
    layout->addWidget(titled(EconomicsText::title(), new EconomicsPanel(m_controller)), 2,
                      Qt::AlignTop);
    auto *comparison = new TurbineComparisonView(m_controller);
    comparison->setMinimumHeight(220);
    layout->addWidget(titled(tr("Confronta turbine"), comparison), 3);
    return row;
}

void MainWindow::showDetails()
{
    static_assert(int(WindowViewState::DetailsTab::Physical) == DetailsNotebookView::physicalTab);
    // The picker's segments and the notebook's pages come in the order of the tabs.
    const int tab = int(m_viewState->detailsTab());
    m_detailsPicker->setCurrentIndex(tab);
    m_notebook->setActiveDetailsTab(tab);
    m_notebook->setCurrentDistribution(m_controller->currentDistribution());
    m_notebook->setCurrentRoseData(m_controller->currentRoseData());
    m_notebook->setCurrentSolarData(m_controller->currentSolarData());
    m_notebook->setPvDetailsText(m_controller->pvDetailsText());
    m_notebook->setPvResultText(m_controller->pvResultText());
}

void MainWindow::showPhysicalDetails()
{
    PhysicalDetails details;
    if (const OptionalPhysicalEstimate &estimate = m_controller->physicalEstimate()) {
        details.monthlyEnergy =
            MonthlyEnergyChart::Data{estimate->wind.monthlyKWh, estimate->pv.monthlyKWh};
    }
    details.turbineSite = m_controller->physicalTurbineSite();
    details.message = m_controller->physicalMessage();
    // Without a place or a quantity to estimate, the charts say what the result says.
    if (details.message.isEmpty() &&
        m_controller->estimateStatus() != EstimateController::EstimateStatus::Estimated)
        details.message = m_controller->resultText();
    details.method = PhysicalResultText::method();
    m_notebook->setPhysicalDetails(std::move(details));
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Every show by the program loads the place table; the window system's own show events
    // (a restore from the minimised state) do not, as they would throw the user back to the
    // first place of the list.
    // The first frame shows nothing of the table, so it is read once that frame is painted.
    if (!event->spontaneous()) {
        m_controller->loadPlaceTable(EstimateController::TableLoad::Later);
        m_tableAfterPaint = true;
    }
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && m_tableAfterPaint) {
        m_tableAfterPaint = false;
        QMetaObject::invokeMethod(m_controller, &EstimateController::loadDeferredTable,
                                  Qt::QueuedConnection);
    }
    return QMainWindow::event(event);
}

void MainWindow::showMapTab(int tab)
{
    if (tab >= 0 && tab < 3)
        m_viewState->setMapTab(WindowViewState::MapTab(tab));
}
