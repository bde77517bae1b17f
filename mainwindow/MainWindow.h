#pragma once

#include <QMainWindow>

class EstimateController;
class DetailsNotebookView;
class MapAreaView;
class QSplitter;
class SegmentedControl;
class SidebarView;

// The main window: a two-column split of the sidebar and the detail column (map area, a
// divider, the "Analisi Dettagliata" picker and the details notebook), all drawn from one
// EstimateController. It also acts on the menus' map-tab commands (WindowCommands) by
// switching the controller's activeTab while it is the window in use.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Takes ownership of the controller.
    explicit MainWindow(EstimateController *controller, QWidget *parent = nullptr);
    ~MainWindow() override;

    EstimateController *controller() const { return m_controller; }
    SidebarView *sidebar() const { return m_sidebar; }
    MapAreaView *mapArea() const { return m_mapArea; }
    SegmentedControl *detailsPicker() const { return m_detailsPicker; }
    DetailsNotebookView *notebook() const { return m_notebook; }
    QSplitter *splitter() const { return m_splitter; }

    // The maker's notice in the sidebar's footer.
    void setFooterText(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *buildDetailColumn();
    void showDetails();
    void showPhysicalDetails();
    void onMapTabRequested(int tab);
    bool isWindowInUse() const;

    EstimateController *m_controller;
    QSplitter *m_splitter = nullptr;
    SidebarView *m_sidebar = nullptr;
    MapAreaView *m_mapArea = nullptr;
    SegmentedControl *m_detailsPicker = nullptr;
    DetailsNotebookView *m_notebook = nullptr;
    bool m_tableAfterPaint = false;
};
