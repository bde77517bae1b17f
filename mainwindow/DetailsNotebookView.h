#pragma once

#include "engine/SolarData.h"
#include "engine/WindData.h"
#include "mainwindow/PhysicalDetailsView.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollArea;
class SolarChartView;
class WindChartView;
class WindRoseChartView;
class WindTableView;

// The tabbed details panel: the wind tab (table, monthly chart, rose), the solar tab
// (photovoltaic result card, solar chart) or the physical estimate's tab (PhysicalDetailsView),
// stacked when the panel is narrow and side by side otherwise. Every setter redraws what reads the
// value; a change of tab or of arrangement builds the content afresh, any other change updates the
// views in place.
class DetailsNotebookView : public QWidget
{
    Q_OBJECT

public:
    enum class Arrangement { Compact, SideBySide };

    // Below this width of the panel (the detail column) the sections are stacked. Side by
    // side, the table takes the width of its twelve months and the monthly chart keeps about
    // 290 pixels, enough for its twelve month labels not to run into each other.
    static constexpr int compactWidthThreshold = 920;
    static Arrangement arrangementForWidth(int width);

    explicit DetailsNotebookView(QWidget *parent = nullptr);
    DetailsNotebookView(int activeDetailsTab, WindDistribution currentDistribution,
                        WindRoseData currentRoseData, SolarData currentSolarData,
                        QString pvDetailsText, QString pvResultText, QWidget *parent = nullptr);

    int activeDetailsTab() const { return m_activeDetailsTab; }
    const WindDistribution &currentDistribution() const { return m_currentDistribution; }
    const WindRoseData &currentRoseData() const { return m_currentRoseData; }
    const SolarData &currentSolarData() const { return m_currentSolarData; }
    const QString &pvDetailsText() const { return m_pvDetailsText; }
    const QString &pvResultText() const { return m_pvResultText; }

    void setActiveDetailsTab(int activeDetailsTab);
    void setCurrentDistribution(WindDistribution currentDistribution);
    void setCurrentRoseData(WindRoseData currentRoseData);
    void setCurrentSolarData(SolarData currentSolarData);
    void setPvDetailsText(QString pvDetailsText);
    void setPvResultText(QString pvResultText);

    // The copy-document symbol of the table's copy button.
    void setCopyIcon(const QIcon &icon);

    static constexpr int physicalTab = 2;
    const PhysicalDetails &physicalDetails() const { return m_physicalDetails; }
    void setPhysicalDetails(PhysicalDetails physicalDetails);
    // Makes the physical tab's settings each time the tab is built; they belong to the window.
    void setPhysicalSettingsFactory(std::function<QWidget *()> factory);
    // The same for what the tab shows below its charts.
    void setPhysicalBelowFactory(std::function<QWidget *()> factory);

    // 0 shows the wind tab, physicalTab the physical estimate's, any other value the solar tab.
    bool showsWindTab() const { return m_activeDetailsTab == 0; }
    bool showsPhysicalTab() const { return m_activeDetailsTab == physicalTab; }
    Arrangement arrangement() const { return m_arrangement; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    QWidget *buildWindTab();
    QWidget *buildSolarTab();
    QWidget *buildPhysicalTab();
    // 0 wind, 1 solar, physicalTab physical: what the active tab builds.
    int contentKind() const;

    int m_activeDetailsTab = 0;
    WindDistribution m_currentDistribution;
    WindRoseData m_currentRoseData;
    SolarData m_currentSolarData;
    QString m_pvDetailsText;
    QString m_pvResultText;
    QIcon m_copyIcon;
    PhysicalDetails m_physicalDetails;
    std::function<QWidget *()> m_physicalSettingsFactory;
    std::function<QWidget *()> m_physicalBelowFactory;

    Arrangement m_arrangement = Arrangement::SideBySide;
    int m_builtKind = 0;
    QScrollArea *m_scrollArea = nullptr;
    QWidget *m_content = nullptr;
    WindTableView *m_table = nullptr;
    WindChartView *m_windChart = nullptr;
    WindRoseChartView *m_roseChart = nullptr;
    SolarChartView *m_solarChart = nullptr;
    QLabel *m_pvDetailsLabel = nullptr;
    QLabel *m_pvResultLabel = nullptr;
    PhysicalDetailsView *m_physicalView = nullptr;
};
