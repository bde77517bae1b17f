#include "mainwindow/WindowViewState.h"

#include "controller/EstimateController.h"

#include <numbers>

WindowViewState::WindowViewState(const EstimateController *controller, QObject *parent)
    : QObject(parent)
{
    connect(controller, &EstimateController::targetPlaced, this, [this, controller] {
        setGlobeCenterLatRad(*controller->targetLat() * std::numbers::pi / 180.0);
        setGlobeCenterLonRad(*controller->targetLon() * std::numbers::pi / 180.0);
    });
}

void WindowViewState::setMapTab(MapTab value)
{
    if (m_mapTab == value)
        return;
    m_mapTab = value;
    Q_EMIT mapTabChanged();
}

void WindowViewState::setDetailsTab(DetailsTab value)
{
    if (m_detailsTab == value)
        return;
    m_detailsTab = value;
    Q_EMIT detailsTabChanged();
}

void WindowViewState::setShowInfoSheet(bool value)
{
    if (m_showInfoSheet == value)
        return;
    m_showInfoSheet = value;
    Q_EMIT showInfoSheetChanged();
}

void WindowViewState::setGlobeCenterLatRad(double value)
{
    if (m_globeCenterLatRad == value)
        return;
    m_globeCenterLatRad = value;
    Q_EMIT globeCenterChanged();
}

void WindowViewState::setGlobeCenterLonRad(double value)
{
    if (m_globeCenterLonRad == value)
        return;
    m_globeCenterLonRad = value;
    Q_EMIT globeCenterChanged();
}
