#include "mainwindow/DetailsNotebookView.h"

#include "charts/RoundedPanel.h"
#include "charts/SolarChartView.h"
#include "charts/WindChartView.h"
#include "charts/WindRoseChartView.h"
#include "charts/WindTableView.h"
#include "style/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Theme::ColorName;
using Theme::TextStyle;

// Sizes of the two arrangements.
constexpr int defaultPadding = 16;
constexpr int defaultSpacing = 8;
constexpr int compactSectionSpacing = 20;
constexpr int compactWindTitleSpacing = 6;
constexpr int compactWindChartHeight = 200;
constexpr int compactRoseChartHeight = 220;
constexpr int sideBySidePadding = 8;
constexpr int sideBySideWindSpacing = 12;
constexpr int sideBySideWindChartHeight = 160;
constexpr int sideBySideChartShare = 2;
constexpr int sideBySideRoseShare = 1;
constexpr int sideBySideSolarSpacing = 16;
constexpr int compactSolarCardSpacing = 10;
constexpr int compactSolarChartSpacing = 8;
constexpr int compactSolarChartHeight = 220;
constexpr int sideBySideSolarCardSpacing = 8;
constexpr int sideBySideSolarChartHeight = 180;
constexpr qreal compactSolarCardOpacity = Theme::cardTintOpacity;
constexpr qreal compactSolarCardRadius = 12;
constexpr qreal sideBySideSolarCardOpacity = 0.10;
constexpr qreal sideBySideSolarCardRadius = 8;

QLabel *makeLabel(const QString &text, const QFont &font, QWidget *parent,
                  const QColor &color = QColor())
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (color.isValid()) {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color);
        label->setPalette(pal);
    }
    return label;
}

QFrame *makeDivider(QWidget *parent)
{
    auto *divider = new QFrame(parent);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    QPalette pal = divider->palette();
    pal.setColor(QPalette::WindowText, Theme::color(ColorName::Gray, 0.4));
    divider->setPalette(pal);
    return divider;
}

// A column of a title above its content, leading-aligned.
QWidget *makeSection(const QString &title, const QFont &titleFont, QWidget *content, int spacing,
                     QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(makeLabel(title, titleFont, section));
    content->setParent(section);
    layout->addWidget(content);
    return section;
}

// Columns of a side-by-side row share its width by their shares, whatever their content asks
// for.
void takeShare(QWidget *column, int share)
{
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHorizontalStretch(share);
    column->setSizePolicy(policy);
}

void takeEqualShare(QWidget *column)
{
    takeShare(column, 1);
}

} // namespace

DetailsNotebookView::Arrangement DetailsNotebookView::arrangementForWidth(int width)
{
    return width < compactWidthThreshold ? Arrangement::Compact : Arrangement::SideBySide;
}

DetailsNotebookView::DetailsNotebookView(QWidget *parent)
    : DetailsNotebookView(0, {}, {}, {}, {}, {}, parent)
{
}

DetailsNotebookView::DetailsNotebookView(int activeDetailsTab, WindDistribution currentDistribution,
                                         WindRoseData currentRoseData, SolarData currentSolarData,
                                         QString pvDetailsText, QString pvResultText,
                                         QWidget *parent)
    : QWidget(parent), m_activeDetailsTab(activeDetailsTab),
      m_currentDistribution(std::move(currentDistribution)),
      m_currentRoseData(std::move(currentRoseData)),
      m_currentSolarData(std::move(currentSolarData)), m_pvDetailsText(std::move(pvDetailsText)),
      m_pvResultText(std::move(pvResultText))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_scrollArea);
    // The content is built when the panel first gets its size (before it is shown): built
    // now, for the width of a widget not yet laid out, it would be built again at once.
    m_arrangement = arrangementForWidth(width());
}

void DetailsNotebookView::setActiveDetailsTab(int activeDetailsTab)
{
    if (activeDetailsTab == m_activeDetailsTab)
        return;
    m_activeDetailsTab = activeDetailsTab;
    if (m_content && contentKind() != m_builtKind)
        rebuild();
}

int DetailsNotebookView::contentKind() const
{
    return showsWindTab() ? 0 : showsPhysicalTab() ? physicalTab : 1;
}

void DetailsNotebookView::setPhysicalDetails(PhysicalDetails physicalDetails)
{
    if (physicalDetails == m_physicalDetails)
        return;
    m_physicalDetails = std::move(physicalDetails);
    if (m_physicalView)
        m_physicalView->setDetails(m_physicalDetails);
}

void DetailsNotebookView::setPhysicalSettingsFactory(std::function<QWidget *()> factory)
{
    m_physicalSettingsFactory = std::move(factory);
    if (m_physicalView)
        rebuild();
}

void DetailsNotebookView::setPhysicalBelowFactory(std::function<QWidget *()> factory)
{
    m_physicalBelowFactory = std::move(factory);
    if (m_physicalView)
        rebuild();
}

void DetailsNotebookView::setCurrentDistribution(WindDistribution currentDistribution)
{
    if (currentDistribution == m_currentDistribution)
        return;
    m_currentDistribution = std::move(currentDistribution);
    if (m_table)
        m_table->setDistribution(m_currentDistribution);
    if (m_windChart)
        m_windChart->setDistribution(m_currentDistribution);
}

void DetailsNotebookView::setCurrentRoseData(WindRoseData currentRoseData)
{
    if (currentRoseData == m_currentRoseData)
        return;
    m_currentRoseData = std::move(currentRoseData);
    if (m_roseChart)
        m_roseChart->setRoseData(m_currentRoseData);
}

void DetailsNotebookView::setCurrentSolarData(SolarData currentSolarData)
{
    if (currentSolarData == m_currentSolarData)
        return;
    m_currentSolarData = std::move(currentSolarData);
    if (m_solarChart)
        m_solarChart->setSolarData(m_currentSolarData);
}

void DetailsNotebookView::setPvDetailsText(QString pvDetailsText)
{
    if (pvDetailsText == m_pvDetailsText)
        return;
    m_pvDetailsText = std::move(pvDetailsText);
    if (m_pvDetailsLabel)
        m_pvDetailsLabel->setText(m_pvDetailsText);
}

void DetailsNotebookView::setPvResultText(QString pvResultText)
{
    if (pvResultText == m_pvResultText)
        return;
    m_pvResultText = std::move(pvResultText);
    if (m_pvResultLabel)
        m_pvResultLabel->setText(m_pvResultText);
}

void DetailsNotebookView::setCopyIcon(const QIcon &icon)
{
    m_copyIcon = icon;
    if (m_table)
        m_table->setCopyIcon(m_copyIcon);
}

QSize DetailsNotebookView::sizeHint() const
{
    return {900, 300};
}

void DetailsNotebookView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Arrangement wanted = arrangementForWidth(event->size().width());
    if (wanted != m_arrangement || !m_content) {
        m_arrangement = wanted;
        rebuild();
    }
}

void DetailsNotebookView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_content)
        rebuild();
}

void DetailsNotebookView::rebuild()
{
    m_table = nullptr;
    m_windChart = nullptr;
    m_roseChart = nullptr;
    m_solarChart = nullptr;
    m_pvDetailsLabel = nullptr;
    m_pvResultLabel = nullptr;
    m_physicalView = nullptr;
    if (QWidget *old = m_scrollArea->takeWidget()) {
        // Out of the tree at once; deleted later, as a rebuild may run inside one of its events.
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }

    m_builtKind = contentKind();
    m_content = m_builtKind == 0             ? buildWindTab()
                : m_builtKind == physicalTab ? buildPhysicalTab()
                                             : buildSolarTab();
    m_scrollArea->setWidget(m_content);
}

QWidget *DetailsNotebookView::buildWindTab()
{
    auto *content = new QWidget;
    const bool compact = m_arrangement == Arrangement::Compact;

    m_table = new WindTableView(m_currentDistribution);
    m_table->setCopyIcon(m_copyIcon);
    m_windChart = new WindChartView(m_currentDistribution);
    m_roseChart = new WindRoseChartView(m_currentRoseData);
    m_windChart->setFixedHeight(compact ? compactWindChartHeight : sideBySideWindChartHeight);
    m_roseChart->setFixedHeight(compact ? compactRoseChartHeight : sideBySideWindChartHeight);

    const QFont titleFont =
        compact ? Theme::font(TextStyle::Headline) : Theme::boldFont(TextStyle::Caption);
    const int titleSpacing = compact ? compactWindTitleSpacing : defaultSpacing;
    QWidget *sections[] = {
        makeSection(tr("Distribuzione Vento (Giorni/Mese)"), titleFont, m_table, titleSpacing,
                    content),
        makeSection(tr("Grafico Velocità Mensile"), titleFont, m_windChart, titleSpacing, content),
        makeSection(tr("Rosa dei Venti"), titleFont, m_roseChart, titleSpacing, content),
    };

    if (compact) {
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
        layout->setSpacing(compactSectionSpacing);
        for (QWidget *section : sections)
            layout->addWidget(section);
        layout->addStretch(1);
    } else {
        auto *layout = new QHBoxLayout(content);
        layout->setContentsMargins(sideBySidePadding, sideBySidePadding, sideBySidePadding,
                                   sideBySidePadding);
        layout->setSpacing(sideBySideWindSpacing);
        // The table as wide as its twelve months ask; the monthly chart and the rose share
        // the rest, the rose (as round as the row is high) the smaller part.
        sections[0]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        layout->addWidget(sections[0], 0, Qt::AlignVCenter);
        takeShare(sections[1], sideBySideChartShare);
        layout->addWidget(sections[1], sideBySideChartShare, Qt::AlignVCenter);
        takeShare(sections[2], sideBySideRoseShare);
        layout->addWidget(sections[2], sideBySideRoseShare, Qt::AlignVCenter);
    }
    return content;
}

QWidget *DetailsNotebookView::buildSolarTab()
{
    auto *content = new QWidget;
    const bool compact = m_arrangement == Arrangement::Compact;
    const QString cardTitle = tr("Stima Fotovoltaica (FTV)");
    const QString chartTitle = tr("Condizioni Meteo Solari (Giorni Sole/Coperto/Pioggia)");
    const QColor orange = Theme::color(ColorName::OrangeText);

    auto *card =
        new RoundedPanel(Theme::color(ColorName::Yellow, compact ? compactSolarCardOpacity
                                                                 : sideBySideSolarCardOpacity),
                         compact ? compactSolarCardRadius : sideBySideSolarCardRadius, content);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);

    m_solarChart = new SolarChartView(m_currentSolarData);
    QWidget *chartSection = nullptr;

    if (compact) {
        cardLayout->setSpacing(compactSolarCardSpacing);
        cardLayout->addWidget(
            makeLabel(cardTitle, Theme::boldFont(TextStyle::Title3), card, orange));
        m_pvDetailsLabel = makeLabel(m_pvDetailsText, Theme::font(TextStyle::Subheadline), card);
        cardLayout->addWidget(m_pvDetailsLabel);
        cardLayout->addWidget(makeDivider(card));
        m_pvResultLabel =
            makeLabel(m_pvResultText, Theme::boldFont(TextStyle::Headline), card, orange);
        cardLayout->addWidget(m_pvResultLabel);

        m_solarChart->setFixedHeight(compactSolarChartHeight);
        chartSection = makeSection(chartTitle, Theme::font(TextStyle::Headline), m_solarChart,
                                   compactSolarChartSpacing, content);

        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(defaultPadding, defaultPadding, defaultPadding, defaultPadding);
        layout->setSpacing(compactSectionSpacing);
        layout->addWidget(card);
        layout->addWidget(chartSection);
        layout->addStretch(1);
    } else {
        cardLayout->setSpacing(sideBySideSolarCardSpacing);
        cardLayout->addWidget(makeLabel(cardTitle, Theme::font(TextStyle::Headline), card));
        m_pvDetailsLabel = makeLabel(m_pvDetailsText, Theme::font(TextStyle::Caption), card);
        cardLayout->addWidget(m_pvDetailsLabel);
        m_pvResultLabel =
            makeLabel(m_pvResultText, Theme::boldFont(TextStyle::Subheadline), card, orange);
        cardLayout->addWidget(m_pvResultLabel);

        m_solarChart->setFixedHeight(sideBySideSolarChartHeight);
        chartSection = makeSection(chartTitle, Theme::boldFont(TextStyle::Caption), m_solarChart,
                                   defaultSpacing, content);

        auto *layout = new QHBoxLayout(content);
        layout->setContentsMargins(sideBySidePadding, sideBySidePadding, sideBySidePadding,
                                   sideBySidePadding);
        layout->setSpacing(sideBySideSolarSpacing);
        takeEqualShare(card);
        takeEqualShare(chartSection);
        layout->addWidget(card, 1, Qt::AlignVCenter);
        layout->addWidget(chartSection, 1, Qt::AlignVCenter);
    }
    return content;
}

QWidget *DetailsNotebookView::buildPhysicalTab()
{
    QWidget *settings = m_physicalSettingsFactory ? m_physicalSettingsFactory() : nullptr;
    QWidget *below = m_physicalBelowFactory ? m_physicalBelowFactory() : nullptr;
    m_physicalView =
        new PhysicalDetailsView(m_arrangement == Arrangement::Compact, settings, below);
    m_physicalView->setDetails(m_physicalDetails);
    return m_physicalView;
}
