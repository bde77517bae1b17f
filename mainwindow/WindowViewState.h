#pragma once

#include <QObject>

class EstimateController;

// What one main window shows of its controller's state: which map and which details page,
// whether the information sheet is up, and where the globe looks. It is the window's alone
// (a second window keeps its own) and nothing is estimated from it.
class WindowViewState : public QObject
{
    Q_OBJECT

public:
    enum class MapTab { Regions, Provinces, Wind };
    Q_ENUM(MapTab)
    enum class DetailsTab { Wind, Solar, Physical };
    Q_ENUM(DetailsTab)

private:
    Q_PROPERTY(MapTab mapTab READ mapTab WRITE setMapTab NOTIFY mapTabChanged)
    Q_PROPERTY(DetailsTab detailsTab READ detailsTab WRITE setDetailsTab NOTIFY detailsTabChanged)
    Q_PROPERTY(
        bool showInfoSheet READ showInfoSheet WRITE setShowInfoSheet NOTIFY showInfoSheetChanged)
    Q_PROPERTY(double globeCenterLatRad READ globeCenterLatRad WRITE setGlobeCenterLatRad NOTIFY
                   globeCenterChanged)
    Q_PROPERTY(double globeCenterLonRad READ globeCenterLonRad WRITE setGlobeCenterLonRad NOTIFY
                   globeCenterChanged)

public:
    // Turns the globe to every estimate `controller` places at known coordinates.
    explicit WindowViewState(const EstimateController *controller, QObject *parent = nullptr);

    MapTab mapTab() const { return m_mapTab; }
    DetailsTab detailsTab() const { return m_detailsTab; }
    bool showInfoSheet() const { return m_showInfoSheet; }
    // The globe's centre of view, in radians; it starts a little north of the equator.
    double globeCenterLatRad() const { return m_globeCenterLatRad; }
    double globeCenterLonRad() const { return m_globeCenterLonRad; }

    void setMapTab(MapTab value);
    void setDetailsTab(DetailsTab value);
    void setShowInfoSheet(bool value);
    void setGlobeCenterLatRad(double value);
    void setGlobeCenterLonRad(double value);

Q_SIGNALS:
    void mapTabChanged();
    void detailsTabChanged();
    void showInfoSheetChanged();
    void globeCenterChanged();

private:
    MapTab m_mapTab = MapTab::Regions;
    DetailsTab m_detailsTab = DetailsTab::Wind;
    bool m_showInfoSheet = false;
    double m_globeCenterLatRad = 0.35;
    double m_globeCenterLonRad = 0.0;
};
