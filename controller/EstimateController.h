#pragma once

#include "controller/CountryCatalogue.h"
#include "controller/PhysicalSettings.h"
#include "controller/PlaceIndex.h"
#include "datafiles/OfflineDataStore.h"
#include "engine/Economics.h"
#include "engine/EstimateEconomics.h"
#include "engine/Location.h"
#include "engine/PhysicalEstimate.h"
#include "engine/SolarData.h"
#include "engine/WindData.h"
#include "geodata/GeoJson.h"
#include "online/PlaceSearchHit.h"

#include <QImage>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ClimateService;
class Gazetteer;
class OnlineFlows;
class PhysicalData;
class ReverseGeocoder;
struct ClimateData;
struct TapPoint;

using SearchResultList = QList<PlaceSearchHit>;
using OptionalText = std::optional<QString>;
using OptionalDegrees = std::optional<double>;
using OptionalGeoMap = std::optional<GeoMapData>;
using OptionalPhysicalEstimate = std::optional<PhysicalEstimate::Estimate>;
using OptionalTurbineSite = std::optional<PhysicalWind::TurbineSite>;
using OptionalEconomics = std::optional<EstimateEconomics::Results>;
using TurbineComparison = std::vector<EstimateEconomics::Row>;

// What the controller is given to reach data and services. Any online service may be absent
// (a build or a test without network): its flows then end as a failed exchange would. Without
// physical data there is no physically based estimate. Without the gazetteer nothing is
// found or named offline outside the table, and a point's altitude is its station's.
struct ControllerServices
{
    OfflineDataStore *offlineData = nullptr;
    ClimateService *climate = nullptr;
    ReverseGeocoder *geocoder = nullptr;
    PhysicalData *physicalData = nullptr;
    Gazetteer *gazetteer = nullptr;
};

// The controller of the main window: owns every value the window shows and the flows that
// connect choosing a place, fetching, calculating and displaying. It holds no widget; the
// window renders its properties and reports user actions back through the input setters and
// the operations. Outputs are read-only.
//
// A change of selectedCountry, searchText, selectedLocationLabel, selectedTurbineKW or
// quantityString made through its setter runs its flow at once (onCountryChanged,
// filterLocations or calculate); setting a value it already has runs nothing. The flows set
// these fields without running them again, and calculate once at their end.
class EstimateController : public QObject
{
    Q_OBJECT

    // ---- Inputs ----
    Q_PROPERTY(CountryId selectedCountry READ selectedCountry WRITE setSelectedCountry NOTIFY
                   selectedCountryChanged)
    Q_PROPERTY(bool isOnlineMode READ isOnlineMode WRITE setIsOnlineMode NOTIFY isOnlineModeChanged)
    Q_PROPERTY(qint64 selectedTurbineKW READ selectedTurbineKW WRITE setSelectedTurbineKW NOTIFY
                   selectedTurbineKWChanged)
    Q_PROPERTY(QString quantityString READ quantityString WRITE setQuantityString NOTIFY
                   quantityStringChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString selectedLocationLabel READ selectedLocationLabel WRITE
                   setSelectedLocationLabel NOTIFY selectedLocationLabelChanged)
    Q_PROPERTY(OptionalText selectedRegion READ selectedRegion WRITE setSelectedRegion NOTIFY
                   selectedRegionChanged)
    Q_PROPERTY(OptionalText selectedProvince READ selectedProvince WRITE setSelectedProvince NOTIFY
                   selectedProvinceChanged)
    Q_PROPERTY(PhysicalSettings physicalSettings READ physicalSettings WRITE setPhysicalSettings
                   NOTIFY physicalSettingsChanged)
    Q_PROPERTY(Economics::Inputs economicsInputs READ economicsInputs WRITE setEconomicsInputs
                   NOTIFY economicsInputsChanged)
    Q_PROPERTY(bool comparesTurbines READ comparesTurbines WRITE setComparesTurbines NOTIFY
                   comparesTurbinesChanged)

    // ---- Outputs ----
    Q_PROPERTY(LocationMap allLocations READ allLocations NOTIFY allLocationsChanged)
    Q_PROPERTY(QStringList filteredLocationNames READ filteredLocationNames NOTIFY
                   filteredLocationNamesChanged)
    Q_PROPERTY(SearchResultList onlineSearchResults READ onlineSearchResults NOTIFY
                   onlineSearchResultsChanged)
    Q_PROPERTY(LocationMap onlineLocations READ onlineLocations NOTIFY onlineLocationsChanged)
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultTextChanged)
    Q_PROPERTY(QString detailsText READ detailsText NOTIFY detailsTextChanged)
    Q_PROPERTY(QString pvResultText READ pvResultText NOTIFY pvResultTextChanged)
    Q_PROPERTY(QString pvDetailsText READ pvDetailsText NOTIFY pvDetailsTextChanged)
    Q_PROPERTY(QString copyText READ copyText NOTIFY copyTextChanged)
    Q_PROPERTY(QString quantityNotice READ quantityNotice NOTIFY quantityNoticeChanged)
    Q_PROPERTY(EstimateStatus estimateStatus READ estimateStatus NOTIFY estimateStatusChanged)
    Q_PROPERTY(bool climateMeasured READ climateMeasured NOTIFY climateMeasuredChanged)
    Q_PROPERTY(WindDistribution currentDistribution READ currentDistribution NOTIFY
                   currentDistributionChanged)
    Q_PROPERTY(WindRoseData currentRoseData READ currentRoseData NOTIFY currentRoseDataChanged)
    Q_PROPERTY(SolarData currentSolarData READ currentSolarData NOTIFY currentSolarDataChanged)
    Q_PROPERTY(bool isFetchingOnline READ isFetchingOnline NOTIFY isFetchingOnlineChanged)
    Q_PROPERTY(OptionalDegrees targetLat READ targetLat NOTIFY targetLatChanged)
    Q_PROPERTY(OptionalDegrees targetLon READ targetLon NOTIFY targetLonChanged)
    Q_PROPERTY(OptionalText targetName READ targetName NOTIFY targetNameChanged)
    Q_PROPERTY(OptionalGeoMap regionMapData READ regionMapData NOTIFY regionMapDataChanged)
    Q_PROPERTY(OptionalGeoMap provinceMapData READ provinceMapData NOTIFY provinceMapDataChanged)
    Q_PROPERTY(ProvinceWindMap provinceWindMap READ provinceWindMap NOTIFY provinceWindMapChanged)
    Q_PROPERTY(QString physicalResultText READ physicalResultText NOTIFY physicalResultTextChanged)
    Q_PROPERTY(OptionalTurbineSite physicalTurbineSite READ physicalTurbineSite NOTIFY
                   physicalTurbineSiteChanged)
    Q_PROPERTY(
        QString offlineSearchNotice READ offlineSearchNotice NOTIFY offlineSearchNoticeChanged)
    Q_PROPERTY(OptionalEconomics economics READ economics NOTIFY economicsChanged)
    Q_PROPERTY(
        QString economicsResultText READ economicsResultText NOTIFY economicsResultTextChanged)
    Q_PROPERTY(
        TurbineComparison turbineComparison READ turbineComparison NOTIFY turbineComparisonChanged)
    Q_PROPERTY(QString ruleNoteText READ ruleNoteText NOTIFY ruleNoteTextChanged)

public:
    // Whether the result texts describe an estimate, or say why there is none.
    enum class EstimateStatus { Estimated, InvalidQuantity, InvalidPlace };
    Q_ENUM(EstimateStatus)

    explicit EstimateController(ControllerServices services, QObject *parent = nullptr);
    ~EstimateController() override;

    // ---- Inputs ----
    CountryId selectedCountry() const { return m_selectedCountry; }
    bool isOnlineMode() const { return m_isOnlineMode; }
    qint64 selectedTurbineKW() const { return m_selectedTurbineKW; }
    QString quantityString() const { return m_quantityString; }
    QString searchText() const { return m_searchText; }
    QString selectedLocationLabel() const { return m_selectedLocationLabel; }
    OptionalText selectedRegion() const { return m_selectedRegion; }
    OptionalText selectedProvince() const { return m_selectedProvince; }
    const PhysicalSettings &physicalSettings() const { return m_physicalSettings; }

    void setSelectedCountry(CountryId value);
    void setIsOnlineMode(bool value);
    void setSelectedTurbineKW(qint64 value);
    void setQuantityString(const QString &value);
    void setSearchText(const QString &value);
    void setSelectedLocationLabel(const QString &value);
    void setSelectedRegion(const OptionalText &value);
    void setSelectedProvince(const OptionalText &value);
    // Settings that cannot be used are refused: the old ones stay and physicalSettingsProblem
    // says why. Usable ones clear it and redo the physical estimate at once.
    void setPhysicalSettings(const PhysicalSettings &value);
    // The money figures' inputs: the shipped defaults until set. Inputs that cannot be used
    // (Economics::invalidField) are refused and the old ones stay.
    Economics::Inputs economicsInputs() const;
    void setEconomicsInputs(const Economics::Inputs &value);
    // Whether every turbine of the library is estimated at the place too (turbineComparison);
    // off by default, as it is some fifty estimates.
    bool comparesTurbines() const { return m_comparesTurbines; }
    void setComparesTurbines(bool value);

    // ---- Outputs ----
    const LocationMap &allLocations() const { return m_allLocations; }
    QStringList filteredLocationNames() const { return m_filteredLocationNames; }
    const SearchResultList &onlineSearchResults() const { return m_onlineSearchResults; }
    const LocationMap &onlineLocations() const { return m_onlineLocations; }
    QString resultText() const { return m_resultText; }
    QString detailsText() const { return m_detailsText; }
    QString pvResultText() const { return m_pvResultText; }
    QString pvDetailsText() const { return m_pvDetailsText; }
    // What "Copia Risultato" puts on the clipboard.
    QString copyText() const;
    // What the quantity field says when its text is no whole number and 1 is used instead;
    // empty otherwise.
    QString quantityNotice() const { return m_quantityNotice; }
    EstimateStatus estimateStatus() const { return m_estimateStatus; }
    // Whether the shown estimate's climate came from the online service (else synthesised).
    bool climateMeasured() const { return m_climateMeasured; }
    // The online climate service's name, as the texts give the source of measured climate.
    QString climateSourceName() const;
    const WindDistribution &currentDistribution() const { return m_currentDistribution; }
    const WindRoseData &currentRoseData() const { return m_currentRoseData; }
    const SolarData &currentSolarData() const { return m_currentSolarData; }
    bool isFetchingOnline() const { return m_isFetchingOnline; }
    OptionalDegrees targetLat() const { return m_targetLat; }
    OptionalDegrees targetLon() const { return m_targetLon; }
    OptionalText targetName() const { return m_targetName; }
    // Read from the outline file when first asked for, so a controller whose maps nobody
    // draws (the headless estimator) never decodes them.
    const OptionalGeoMap &regionMapData() const { return outlines(m_regionMap); }
    const OptionalGeoMap &provinceMapData() const { return outlines(m_provinceMap); }
    const ProvinceWindMap &provinceWindMap() const { return m_provinceWindMap; }
    // The physically based estimate of the selected place, when a climate station is near.
    const OptionalPhysicalEstimate &physicalEstimate() const { return m_physicalEstimate; }
    // Why there is no physical estimate for the selected place, or an empty text.
    QString physicalMessage() const { return m_physicalMessage; }
    QString physicalSettingsProblem() const { return m_physicalSettingsProblem; }
    // The physical estimate's card: its lines (PhysicalResultText), or why there is none.
    QString physicalResultText() const { return m_physicalResultText; }
    // The turbine the settings choose and its hub's wind at the selected place, when the
    // settings can be used.
    const OptionalTurbineSite &physicalTurbineSite() const { return m_physicalTurbineSite; }
    // Why the list of places found holds the gazetteer's hits (the online search failed, with
    // its reason, or found nothing), or why a failed search left the list as it was; empty
    // while the list holds the online service's hits.
    QString offlineSearchNotice() const { return m_offlineSearchNotice; }
    // The money of the physical estimate with economicsInputs, when there is one.
    const OptionalEconomics &economics() const { return m_economics; }
    // The card's lines on the money (EconomicsText::compose), or an empty text.
    QString economicsResultText() const { return m_economicsResultText; }
    // Every turbine of the library at the place, largest yearly energy first, while
    // comparesTurbines; else empty.
    const TurbineComparison &turbineComparison() const { return m_turbineComparison; }
    // The same made now when comparesTurbines is off (for a report).
    TurbineComparison turbineComparisonNow() const;
    // The line under the rule-based result: what its figure is and which figure sizes an
    // installation (EconomicsText::ruleNote); empty without an estimate.
    QString ruleNoteText() const { return m_ruleNoteText; }
    // Whether the rule-based estimate of the selected place rests on the default yields, not
    // on figures of the place ("valori predefiniti, nessun dato locale").
    bool ruleUsesDefaultYields() const;
    // The shipped defaults and their sources; nothing without physical data or when the file
    // cannot be read.
    const std::optional<Economics::Defaults> &economicsDefaults() const;
    // The library's turbines, which the settings may name; none without physical data.
    const std::vector<Turbine> &physicalTurbines() const;

    // The place the result texts describe (the selected label of the current list), if any.
    std::optional<Location> selectedPlace() const;

    // ---- Place lists, search and selection ----
    // The labels of the selected country's offline places, in label order.
    QStringList countryLocationNames() const;
    void filterLocations(const QString &query);
    void performOnlineSearch();

    // ---- Calculation ----
    void calculate();
    // The number format of the result texts, set before the first calculation; the default is
    // the original Italian format, which the estimator keeps for its JSON.
    void setNumberLocale(const QLocale &locale) { m_numberLocale = locale; }
    const QLocale &numberLocale() const { return m_numberLocale; }

    // ---- Start-up and change of country ----
    // When loadPlaceTable reads the place table. Later leaves it unread while the online
    // entry is chosen, whose first frame shows nothing of it: loadDeferredTable() reads it
    // then, and any flow that needs it earlier reads it first.
    enum class TableLoad { Now, Later };
    void loadPlaceTable(TableLoad table = TableLoad::Now);
    // The same for a run that asks for one place by name: the table's row of that label alone
    // is read (no other row is built), so the place list holds it or nothing.
    void loadPlaceTable(const QString &onlyLabel);
    void loadDeferredTable();
    void onCountryChanged(CountryId country);
    void loadGeoMapsForCountry(CountryId country);
    std::optional<QImage> flagImage(CountryId country) const;
    std::optional<QImage> loadLogoImage() const;
    // The countries' outlines for the globe (loaded once, then kept by the offline loader).
    QList<GeoRing> worldOutlines() const;

    // ---- Globe ----
    void onGlobeTapped(double lat, double lon);
    // Estimates offline at a point of the globe, named `label`, among the online places.
    void choosePoint(double lat, double lon, const QString &label);

    // Number of online tasks (search, climate download, globe tap) still running.
    int runningTaskCount() const;

Q_SIGNALS:
    void selectedCountryChanged();
    void isOnlineModeChanged();
    void selectedTurbineKWChanged();
    void quantityStringChanged();
    void searchTextChanged();
    void selectedLocationLabelChanged();
    void allLocationsChanged();
    void filteredLocationNamesChanged();
    void onlineSearchResultsChanged();
    void onlineLocationsChanged();
    void selectedRegionChanged();
    void selectedProvinceChanged();
    void resultTextChanged();
    void detailsTextChanged();
    void pvResultTextChanged();
    void pvDetailsTextChanged();
    void copyTextChanged();
    void quantityNoticeChanged();
    void estimateStatusChanged();
    void climateMeasuredChanged();
    void currentDistributionChanged();
    void currentRoseDataChanged();
    void currentSolarDataChanged();
    void isFetchingOnlineChanged();
    void targetLatChanged();
    void targetLonChanged();
    void targetNameChanged();
    // A calculation put its estimate at the target's coordinates, both known: a view that
    // follows the place turns to them, even when they did not change.
    void targetPlaced();
    void regionMapDataChanged();
    void provinceMapDataChanged();
    void provinceWindMapChanged();
    void physicalSettingsChanged();
    void physicalEstimateChanged();
    void physicalMessageChanged();
    void physicalSettingsProblemChanged();
    void physicalResultTextChanged();
    void physicalTurbineSiteChanged();
    void offlineSearchNoticeChanged();
    void economicsInputsChanged();
    void comparesTurbinesChanged();
    void economicsChanged();
    void economicsResultTextChanged();
    void turbineComparisonChanged();
    void ruleNoteTextChanged();
    // An online task (search, climate download or globe tap) has ended, applied or not.
    void taskFinished();

private:
    // Stores `value` and tells the views; false when it was there already.
    template <typename T>
    bool assign(T &member, const T &value, void (EstimateController::*changed)())
    {
        if (member == value)
            return false;
        member = value;
        Q_EMIT(this->*changed)();
        return true;
    }

    void setAllLocations(const LocationMap &value);
    void setFilteredLocationNames(const QStringList &value)
    {
        assign(m_filteredLocationNames, value, &EstimateController::filteredLocationNamesChanged);
    }
    void setOnlineSearchResults(const SearchResultList &value)
    {
        assign(m_onlineSearchResults, value, &EstimateController::onlineSearchResultsChanged);
    }
    void setOnlineLocations(const LocationMap &value)
    {
        assign(m_onlineLocations, value, &EstimateController::onlineLocationsChanged);
    }
    void setResultText(const QString &value);
    void setDetailsText(const QString &value);
    void setPvResultText(const QString &value)
    {
        assign(m_pvResultText, value, &EstimateController::pvResultTextChanged);
    }
    void setPvDetailsText(const QString &value)
    {
        assign(m_pvDetailsText, value, &EstimateController::pvDetailsTextChanged);
    }
    void setEstimateStatus(EstimateStatus value);
    void setQuantityNotice(const QString &value)
    {
        assign(m_quantityNotice, value, &EstimateController::quantityNoticeChanged);
    }
    // No place is shown: no texts, charts or export of the one shown before.
    void clearEstimate();
    void setClimateMeasured(bool value)
    {
        assign(m_climateMeasured, value, &EstimateController::climateMeasuredChanged);
    }
    void setCurrentDistribution(const WindDistribution &value)
    {
        assign(m_currentDistribution, value, &EstimateController::currentDistributionChanged);
    }
    void setCurrentRoseData(const WindRoseData &value)
    {
        assign(m_currentRoseData, value, &EstimateController::currentRoseDataChanged);
    }
    void setCurrentSolarData(const SolarData &value)
    {
        assign(m_currentSolarData, value, &EstimateController::currentSolarDataChanged);
    }
    void setIsFetchingOnline(bool value)
    {
        assign(m_isFetchingOnline, value, &EstimateController::isFetchingOnlineChanged);
    }
    void setTargetLat(const OptionalDegrees &value)
    {
        assign(m_targetLat, value, &EstimateController::targetLatChanged);
    }
    void setTargetLon(const OptionalDegrees &value)
    {
        assign(m_targetLon, value, &EstimateController::targetLonChanged);
    }
    void setTargetName(const OptionalText &value)
    {
        assign(m_targetName, value, &EstimateController::targetNameChanged);
    }
    // One map's outline file and, once read, its contents.
    struct LazyOutlines
    {
        QString resource;
        mutable bool read = true;
        mutable OptionalGeoMap data;
    };
    const OptionalGeoMap &outlines(const LazyOutlines &map) const;
    void setOutlines(LazyOutlines &map, const QString &resource,
                     void (EstimateController::*changed)());
    void loadTable(const std::optional<QString> &onlyLabel = std::nullopt);
    void showInitialPlace();
    void setProvinceWindMap(const ProvinceWindMap &value)
    {
        assign(m_provinceWindMap, value, &EstimateController::provinceWindMapChanged);
    }
    void setPhysicalEstimate(const OptionalPhysicalEstimate &value)
    {
        assign(m_physicalEstimate, value, &EstimateController::physicalEstimateChanged);
    }
    void setPhysicalMessage(const QString &value)
    {
        assign(m_physicalMessage, value, &EstimateController::physicalMessageChanged);
    }
    void setPhysicalSettingsProblem(const QString &value)
    {
        assign(m_physicalSettingsProblem, value,
               &EstimateController::physicalSettingsProblemChanged);
    }
    void setPhysicalResultText(const QString &value);
    void setPhysicalTurbineSite(const OptionalTurbineSite &value)
    {
        assign(m_physicalTurbineSite, value, &EstimateController::physicalTurbineSiteChanged);
    }
    void setOfflineSearchNotice(const QString &value)
    {
        assign(m_offlineSearchNotice, value, &EstimateController::offlineSearchNoticeChanged);
    }
    // Lists the gazetteer's hits of `query` in place of the online ones, under `notice`; false,
    // changing nothing, when it has none.
    bool showOfflineHits(const QString &query, const QString &notice);
    // The money and the comparison of the physical estimate just made for `place`.
    void updateEconomics(const std::optional<Location> &place,
                         const std::optional<PhysicalEstimate::Options> &options);
    // The money again for new inputs, on the energies already estimated.
    void reevaluateEconomics();
    // The money of the estimate and `comparison` with its paybacks, as the window shows them.
    void applyEconomics(TurbineComparison comparison);
    void setEconomics(const OptionalEconomics &value);
    void setEconomicsResultText(const QString &value);
    void setTurbineComparison(const TurbineComparison &value);
    void setRuleNoteText(const QString &value);
    // The line under the rule's result for `place`, its climate downloaded or synthesised.
    QString ruleNoteFor(const Location &place, bool measured) const;
    bool usesDefaultYields(const Location &place, bool measured) const;

    const Country &country() const { return CountryCatalogue::country(m_selectedCountry); }
    void computeOffline(const Location &place, double perKWYield);
    // Selects `label` and calculates once for it, whether or not it was selected already.
    void selectAndCalculate(const QString &label);
    // The physical estimate of `place` for `quantity` turbines, or nothing with a reason.
    void updatePhysicalEstimate(const std::optional<Location> &place, qint64 quantity);
    std::optional<double> pointAltitude(const Location &place) const;
    void showEstimate(const Location &place, qint64 quantity, bool measured);
    void refuseEstimate(EstimateStatus status, const QString &text);
    // The point as a place among the online ones, its result saying the online data are
    // missing.
    void chooseOfflinePoint(TapPoint point);
    void showNoSearchHits(const QString &reason);
    // What the online flows found.
    void showSearchHits(const QString &query, const QList<PlaceSearchHit> &hits,
                        const std::optional<TapPoint> &tap);
    void showSearchFailure(const QString &query, const std::optional<TapPoint> &tap,
                           const QString &reason);
    void showClimate(const ClimateData &data);
    void showClimateFailure();
    void showTapName(TapPoint point, const QString &name);

    // What the latest download is for: it is shown with the estimate once it arrives.
    struct PendingDownload
    {
        Location place;
        qint64 quantity = 0;
        double perKWYield = 0.0;
    };

    ControllerServices m_services;

    CountryId m_selectedCountry = CountryId::Online;
    bool m_isOnlineMode = false;
    qint64 m_selectedTurbineKW = 2;
    QString m_quantityString;
    QString m_searchText;
    QString m_selectedLocationLabel;
    LocationMap m_allLocations;
    QStringList m_filteredLocationNames;
    SearchResultList m_onlineSearchResults;
    LocationMap m_onlineLocations;
    OptionalText m_selectedRegion;
    OptionalText m_selectedProvince;
    QString m_resultText;
    QString m_detailsText;
    QString m_pvResultText;
    QString m_pvDetailsText;
    EstimateStatus m_estimateStatus = EstimateStatus::Estimated;
    QString m_quantityNotice;
    bool m_climateMeasured = false;
    WindDistribution m_currentDistribution;
    WindRoseData m_currentRoseData;
    SolarData m_currentSolarData;
    bool m_isFetchingOnline = false;
    OptionalDegrees m_targetLat;
    OptionalDegrees m_targetLon;
    OptionalText m_targetName;
    LazyOutlines m_regionMap;
    LazyOutlines m_provinceMap;
    bool m_tablePending = false;
    ProvinceWindMap m_provinceWindMap;
    PhysicalSettings m_physicalSettings;
    OptionalPhysicalEstimate m_physicalEstimate;
    QString m_physicalMessage;
    QString m_physicalSettingsProblem;
    QString m_physicalResultText;
    OptionalTurbineSite m_physicalTurbineSite;
    // The labels of the places chosen because the online data could not be had: a tapped
    // point, or the gazetteer's hits of a search.
    QSet<QString> m_offlineLabels;
    QString m_offlineSearchNotice;
    std::optional<Economics::Inputs> m_economicsInputs;
    bool m_comparesTurbines = false;
    OptionalEconomics m_economics;
    QString m_economicsResultText;
    TurbineComparison m_turbineComparison;
    QString m_ruleNoteText;

    QLocale m_numberLocale{QLocale::Italian, QLocale::Italy};
    // Why the online list holds no place, after a search that found nothing.
    QString m_noPlaceReason;

    PlaceIndex m_placeIndex;
    PendingDownload m_download;
    std::unique_ptr<OnlineFlows> m_flows;
};
