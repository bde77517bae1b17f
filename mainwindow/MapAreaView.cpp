#include "mainwindow/MapAreaView.h"

#include "controller/EstimateController.h"
#include "globe_maps/GlobeView.h"
#include "globe_maps/MapInputs.h"
#include "globe_maps/MapView.h"
#include "mainwindow/SegmentedControl.h"
#include "mainwindow/WindowViewState.h"
#include "style/Color.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int minimumFrameHeight = 280;

MapType mapTypeFor(WindowViewState::MapTab tab)
{
    switch (tab) {
    case WindowViewState::MapTab::Regions:
        return MapType::region;
    case WindowViewState::MapTab::Provinces:
        return MapType::province;
    case WindowViewState::MapTab::Wind:
        break;
    }
    return MapType::wind;
}

// The frame's dark background behind the globe and the maps.
class MapFrame : public QWidget
{
public:
    explicit MapFrame(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"mapFrame"_qs);
        setMinimumHeight(minimumFrameHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Color(u"#0c1d2d"));
    }
};

} // namespace

MapAreaView::MapAreaView(EstimateController *controller, WindowViewState *viewState,
                         QWidget *parent)
    : QWidget(parent), m_controller(controller), m_viewState(viewState)
{
    setObjectName(u"mapArea"_qs);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *pickerRow = new QWidget(this);
    auto *pickerLayout = new QVBoxLayout(pickerRow);
    pickerLayout->setContentsMargins(8, 8, 8, 8);
    m_picker = new SegmentedControl(
        tr("Mappa"), {tr("Mappa Regioni"), tr("Mappa Province"), tr("Mappa Vento")}, pickerRow);
    m_picker->setObjectName(u"mapPicker"_qs);
    pickerLayout->addWidget(m_picker);
    layout->addWidget(pickerRow);

    m_frame = new MapFrame(this);
    layout->addWidget(m_frame, 1);

    connect(m_picker, &SegmentedControl::activated, viewState,
            [this](int index) { m_viewState->setMapTab(WindowViewState::MapTab(index)); });

    connect(viewState, &WindowViewState::mapTabChanged, this, [this] {
        showPickerValue();
        showView();
    });
    connect(controller, &EstimateController::selectedCountryChanged, this, [this] {
        showPickerValue();
        showView();
    });
    connect(viewState, &WindowViewState::globeCenterChanged, this, &MapAreaView::showGlobeCenter);
    connect(controller, &EstimateController::targetLatChanged, this, &MapAreaView::showTarget);
    connect(controller, &EstimateController::targetLonChanged, this, &MapAreaView::showTarget);
    connect(controller, &EstimateController::targetNameChanged, this, &MapAreaView::showTarget);
    connect(controller, &EstimateController::regionMapDataChanged, this, &MapAreaView::showMapData);
    connect(controller, &EstimateController::provinceMapDataChanged, this,
            &MapAreaView::showMapData);
    connect(controller, &EstimateController::provinceWindMapChanged, this,
            &MapAreaView::showMapData);
    connect(controller, &EstimateController::selectedRegionChanged, this,
            &MapAreaView::showMapData);
    connect(controller, &EstimateController::selectedProvinceChanged, this,
            &MapAreaView::showMapData);

    showPickerValue();
    showView();
}

void MapAreaView::showPickerValue()
{
    // The globe is none of the three maps: no segment looks chosen while it is shown.
    const bool globe = m_controller->selectedCountry() == CountryId::Online;
    m_picker->setCurrentIndex(globe ? -1 : int(m_viewState->mapTab()));
}

void MapAreaView::showView()
{
    const bool wantsGlobe = m_controller->selectedCountry() == CountryId::Online;
    const MapType mapType = mapTypeFor(m_viewState->mapTab());
    if (wantsGlobe && m_globe)
        return;
    if (!wantsGlobe && m_map && m_map->inputs().mapType == mapType)
        return;

    delete m_globe;
    delete m_map;
    if (wantsGlobe) {
        m_globe = new GlobeView(m_frame);
        m_globe->setObjectName(u"globe"_qs);
        m_globe->setWorldOutlines(m_controller->worldOutlines());
        m_globe->setCenterLat(m_viewState->globeCenterLatRad());
        m_globe->setCenterLon(m_viewState->globeCenterLonRad());
        m_globe->setOnGlobeTap(
            [this](double lat, double lon) { m_controller->onGlobeTapped(lat, lon); });
        connect(m_globe, &GlobeView::centerLatChanged, m_viewState,
                &WindowViewState::setGlobeCenterLatRad);
        connect(m_globe, &GlobeView::centerLonChanged, m_viewState,
                &WindowViewState::setGlobeCenterLonRad);
        m_frame->layout()->addWidget(m_globe);
    } else {
        m_map = new MapView(m_frame);
        m_map->setObjectName(u"map"_qs);
        m_map->setMapType(mapType);
        m_frame->layout()->addWidget(m_map);
        showMapData();
    }
    showTarget();
}

void MapAreaView::showGlobeCenter()
{
    if (!m_globe)
        return;
    m_globe->setCenterLat(m_viewState->globeCenterLatRad());
    m_globe->setCenterLon(m_viewState->globeCenterLonRad());
}

void MapAreaView::showTarget()
{
    if (m_globe) {
        m_globe->setTargetLat(m_controller->targetLat());
        m_globe->setTargetLon(m_controller->targetLon());
        m_globe->setTargetName(m_controller->targetName());
    }
    if (m_map) {
        m_map->setTargetLat(m_controller->targetLat());
        m_map->setTargetLon(m_controller->targetLon());
    }
}

void MapAreaView::showMapData()
{
    if (!m_map)
        return;
    switch (m_map->inputs().mapType) {
    case MapType::region:
        m_map->setGeoData(m_controller->regionMapData());
        m_map->setSelectedRegion(m_controller->selectedRegion());
        m_map->setSelectedProvince(std::nullopt);
        m_map->setProvinceWindMap({});
        break;
    case MapType::province:
        m_map->setGeoData(m_controller->provinceMapData());
        m_map->setSelectedRegion(std::nullopt);
        m_map->setSelectedProvince(m_controller->selectedProvince());
        m_map->setProvinceWindMap({});
        break;
    case MapType::wind:
        m_map->setGeoData(m_controller->provinceMapData());
        m_map->setSelectedRegion(std::nullopt);
        m_map->setSelectedProvince(std::nullopt);
        m_map->setProvinceWindMap(m_controller->provinceWindMap());
        break;
    }
}
