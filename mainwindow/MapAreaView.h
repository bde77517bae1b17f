#pragma once

#include "globe_maps/GlobeView.h"
#include "globe_maps/MapView.h"

#include <QPointer>
#include <QWidget>

class EstimateController;
class SegmentedControl;
class WindowViewState;

// The top of the detail column: the "Mappa" picker above a dark frame that holds the globe
// while the online entry is chosen, else the map that the window's map tab picks. The view
// that comes on screen is made afresh, so it starts its own view state (rotation, zoom, pan)
// anew; only the globe's centre of view lives on, in the window's view state.
class MapAreaView : public QWidget
{
    Q_OBJECT

public:
    MapAreaView(EstimateController *controller, WindowViewState *viewState,
                QWidget *parent = nullptr);

    SegmentedControl *picker() const { return m_picker; }
    // The view now in the frame: exactly one of them is set.
    GlobeView *globe() const { return m_globe; }
    MapView *map() const { return m_map; }

private:
    void showPickerValue();
    void showView();
    void showGlobeCenter();
    void showTarget();
    void showMapData();

    EstimateController *m_controller;
    WindowViewState *m_viewState;
    SegmentedControl *m_picker = nullptr;
    QWidget *m_frame = nullptr;
    QPointer<GlobeView> m_globe;
    QPointer<MapView> m_map;
};
