#pragma once

#include <QMainWindow>

class EstimateController;
class DetailsNotebookView;
class MapAreaView;
class QSplitter;
class SegmentedControl;
class SidebarView;
class WindowViewState;

// The main window: a two-column split of the sidebar and the detail column (map area, a
// divider, the "Analisi Dettagliata" picker and the details notebook), all drawn from one
// EstimateController, and the window's own view state beside it. Its menus' map-tab commands
// switch the window's map tab.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Takes ownership of the controller.
    explicit MainWindow(EstimateController *controller, QWidget *parent = nullptr);
    ~MainWindow() override;

    EstimateController *controller() const { return m_controller; }
    WindowViewState *viewState() const { return m_viewState; }
    SidebarView *sidebar() const { return m_sidebar; }
    MapAreaView *mapArea() const { return m_mapArea; }
    SegmentedControl *detailsPicker() const { return m_detailsPicker; }
    DetailsNotebookView *notebook() const { return m_notebook; }
    QSplitter *splitter() const { return m_splitter; }

    // The maker's notice in the sidebar's footer.
    void setFooterText(const QString &text);

    // Shows map tab 0 (regions), 1 (provinces) or 2 (wind); any other number changes nothing.
    void showMapTab(int tab);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *buildDetailColumn();
    // The physical tab's money inputs beside the turbine comparison.
    QWidget *buildDecisionRow();
    void showDetails();
    void showPhysicalDetails();

    EstimateController *m_controller;
    WindowViewState *m_viewState;
    QSplitter *m_splitter = nullptr;
    SidebarView *m_sidebar = nullptr;
    MapAreaView *m_mapArea = nullptr;
    SegmentedControl *m_detailsPicker = nullptr;
    DetailsNotebookView *m_notebook = nullptr;
    bool m_tableAfterPaint = false;
};
