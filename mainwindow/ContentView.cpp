#include "mainwindow/ContentView.h"

ContentView::ContentView(QObject *parent)
    : QObject(parent), m_selectedCountry(onlineCountry()), m_quantityString(u"1"_qs)
{
}

ContentView::~ContentView() = default;

const QString &ContentView::onlineCountry()
{
    static const QString text = u"Altre località online"_qs;
    return text;
}

const QString &ContentView::onlinePlaceholder()
{
    static const QString text =
        u"Utilizza la barra di ricerca o il Globo per trovare città online..."_qs;
    return text;
}

QStringList ContentView::countries() const
{
    return {onlineCountry(), u"Italia"_qs, u"San Marino"_qs, u"Città del Vaticano"_qs};
}

#define VENTORIA_SETTER(Type, name, member, signal)                                                \
    void ContentView::name(Type value)                                                             \
    {                                                                                              \
        if (member == value)                                                                       \
            return;                                                                                \
        member = value;                                                                            \
        Q_EMIT signal();                                                                           \
    }

VENTORIA_SETTER(const QString &, setSelectedCountry, m_selectedCountry, selectedCountryChanged)
VENTORIA_SETTER(bool, setIsOnlineMode, m_isOnlineMode, isOnlineModeChanged)
VENTORIA_SETTER(qint64, setSelectedTurbineKW, m_selectedTurbineKW, selectedTurbineKWChanged)
VENTORIA_SETTER(const QString &, setQuantityString, m_quantityString, quantityStringChanged)
VENTORIA_SETTER(const QString &, setSearchText, m_searchText, searchTextChanged)
VENTORIA_SETTER(const QString &, setSelectedLocationLabel, m_selectedLocationLabel,
                selectedLocationLabelChanged)
VENTORIA_SETTER(const LocationMap &, setAllLocations, m_allLocations, allLocationsChanged)
VENTORIA_SETTER(const QStringList &, setFilteredLocationNames, m_filteredLocationNames,
                filteredLocationNamesChanged)
VENTORIA_SETTER(const SearchResultList &, setOnlineSearchResults, m_onlineSearchResults,
                onlineSearchResultsChanged)
VENTORIA_SETTER(const LocationMap &, setOnlineLocations, m_onlineLocations, onlineLocationsChanged)
VENTORIA_SETTER(const OptionalText &, setSelectedRegion, m_selectedRegion, selectedRegionChanged)
VENTORIA_SETTER(const OptionalText &, setSelectedProvince, m_selectedProvince,
                selectedProvinceChanged)
VENTORIA_SETTER(const QString &, setResultText, m_resultText, resultTextChanged)
VENTORIA_SETTER(const QString &, setDetailsText, m_detailsText, detailsTextChanged)
VENTORIA_SETTER(const QString &, setPvResultText, m_pvResultText, pvResultTextChanged)
VENTORIA_SETTER(const QString &, setPvDetailsText, m_pvDetailsText, pvDetailsTextChanged)
VENTORIA_SETTER(const WindDistribution &, setCurrentDistribution, m_currentDistribution,
                currentDistributionChanged)
VENTORIA_SETTER(const WindRoseData &, setCurrentRoseData, m_currentRoseData, currentRoseDataChanged)
VENTORIA_SETTER(const SolarData &, setCurrentSolarData, m_currentSolarData, currentSolarDataChanged)
VENTORIA_SETTER(qint64, setActiveTab, m_activeTab, activeTabChanged)
VENTORIA_SETTER(qint64, setActiveDetailsTab, m_activeDetailsTab, activeDetailsTabChanged)
VENTORIA_SETTER(bool, setIsFetchingOnline, m_isFetchingOnline, isFetchingOnlineChanged)
VENTORIA_SETTER(bool, setShowInfoSheet, m_showInfoSheet, showInfoSheetChanged)
VENTORIA_SETTER(double, setGlobeCenterLat, m_globeCenterLat, globeCenterLatChanged)
VENTORIA_SETTER(double, setGlobeCenterLon, m_globeCenterLon, globeCenterLonChanged)
VENTORIA_SETTER(const OptionalDegrees &, setTargetLat, m_targetLat, targetLatChanged)
VENTORIA_SETTER(const OptionalDegrees &, setTargetLon, m_targetLon, targetLonChanged)
VENTORIA_SETTER(const OptionalText &, setTargetName, m_targetName, targetNameChanged)
VENTORIA_SETTER(const OptionalGeoMap &, setRegionMapData, m_regionMapData, regionMapDataChanged)
VENTORIA_SETTER(const OptionalGeoMap &, setProvinceMapData, m_provinceMapData,
                provinceMapDataChanged)
VENTORIA_SETTER(const ProvinceWindMap &, setProvinceWindMap, m_provinceWindMap,
                provinceWindMapChanged)

QStringList ContentView::getFilteredLocationNames() const
{
    return {};
}
void ContentView::filterLocations(const QString &) {}
void ContentView::performOnlineSearch() {}
void ContentView::calculate() {}
void ContentView::updateCalculationsDisplay(const Location &, qint64, bool) {}
void ContentView::copyResult() {}
void ContentView::initializeDatabase() {}
void ContentView::onCountryChanged(const QString &) {}
void ContentView::loadGeoMapsForCountry(const QString &) {}
std::optional<QImage> ContentView::flagImage(const QString &) const
{
    return std::nullopt;
}
std::optional<QImage> ContentView::loadLogoImage() const
{
    return std::nullopt;
}
void ContentView::onGlobeTapped(double, double) {}
qint64 ContentView::parseQuantity(const QString &)
{
    return 1;
}
bool ContentView::labelLess(const QString &a, const QString &b)
{
    return a < b;
}
