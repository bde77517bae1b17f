#include "controller/EstimateController.h"

#include "controller/OnlineFlows.h"
#include "controller/PhysicalResultText.h"
#include "controller/QuantityParsing.h"
#include "controller/ResultTexts.h"
#include "datafiles/Gazetteer.h"
#include "datafiles/PhysicalData.h"
#include "engine/RuleEstimate.h"

#include <algorithm>

EstimateController::EstimateController(ControllerServices services, QObject *parent)
    : QObject(parent), m_services(services), m_quantityString(u"1"_qs),
      m_currentDistribution(RuleEstimate::calculateMonthlyWindDistribution(
          3200.0, std::nullopt, std::nullopt, QString())),
      m_currentRoseData(RuleEstimate::calculateWindRoseData(u"Default"_qs, 3200.0, std::nullopt,
                                                            std::nullopt, QString())),
      m_currentSolarData(RuleEstimate::calculateOfflineSolarData(42.0, std::nullopt, u"Italia"_qs)),
      m_flows(std::make_unique<OnlineFlows>(services.climate, services.geocoder))
{
    OnlineFlows *flows = m_flows.get();
    connect(flows, &OnlineFlows::searchFound, this, &EstimateController::showSearchHits);
    connect(flows, &OnlineFlows::searchFailed, this, &EstimateController::showSearchFailure);
    connect(flows, &OnlineFlows::climateDownloaded, this, &EstimateController::showClimate);
    connect(flows, &OnlineFlows::climateFailed, this, &EstimateController::showClimateFailure);
    connect(flows, &OnlineFlows::tapNamed, this, &EstimateController::showTapName);
    connect(flows, &OnlineFlows::fetchingChanged, this,
            [this] { setIsFetchingOnline(m_flows->isFetching()); });
    connect(flows, &OnlineFlows::taskFinished, this, &EstimateController::taskFinished);
}

// The flows go first: nothing is left to show what is still downloading.
EstimateController::~EstimateController() = default;

QString EstimateController::climateSourceName() const
{
    return m_flows->sourceName();
}

int EstimateController::runningTaskCount() const
{
    return m_flows->runningTasks();
}

// ---- Inputs ----

void EstimateController::setSelectedCountry(CountryId value)
{
    if (assign(m_selectedCountry, value, &EstimateController::selectedCountryChanged))
        onCountryChanged(value);
}

void EstimateController::setSelectedTurbineKW(qint64 value)
{
    if (assign(m_selectedTurbineKW, value, &EstimateController::selectedTurbineKWChanged))
        calculate();
}

void EstimateController::setQuantityString(const QString &value)
{
    if (assign(m_quantityString, value, &EstimateController::quantityStringChanged))
        calculate();
}

void EstimateController::setSearchText(const QString &value)
{
    if (assign(m_searchText, value, &EstimateController::searchTextChanged))
        filterLocations(value);
}

void EstimateController::setSelectedLocationLabel(const QString &value)
{
    if (assign(m_selectedLocationLabel, value, &EstimateController::selectedLocationLabelChanged))
        calculate();
}

void EstimateController::setIsOnlineMode(bool value)
{
    assign(m_isOnlineMode, value, &EstimateController::isOnlineModeChanged);
}

void EstimateController::setSelectedRegion(const OptionalText &value)
{
    assign(m_selectedRegion, value, &EstimateController::selectedRegionChanged);
}

void EstimateController::setSelectedProvince(const OptionalText &value)
{
    assign(m_selectedProvince, value, &EstimateController::selectedProvinceChanged);
}

// ---- Outputs ----

void EstimateController::setEstimateStatus(EstimateStatus value)
{
    // A refused estimate copies without the physical card.
    if (assign(m_estimateStatus, value, &EstimateController::estimateStatusChanged))
        Q_EMIT copyTextChanged();
}

// The three texts "Copia Risultato" joins.
void EstimateController::setResultText(const QString &value)
{
    if (assign(m_resultText, value, &EstimateController::resultTextChanged))
        Q_EMIT copyTextChanged();
}

void EstimateController::setDetailsText(const QString &value)
{
    if (assign(m_detailsText, value, &EstimateController::detailsTextChanged))
        Q_EMIT copyTextChanged();
}

void EstimateController::setPhysicalResultText(const QString &value)
{
    if (assign(m_physicalResultText, value, &EstimateController::physicalResultTextChanged))
        Q_EMIT copyTextChanged();
}

void EstimateController::setPhysicalSettings(const PhysicalSettings &value)
{
    const QString problem =
        m_services.physicalData ? value.problem(*m_services.physicalData) : QString();
    setPhysicalSettingsProblem(problem);
    if (!problem.isEmpty() || m_physicalSettings == value)
        return;
    m_physicalSettings = value;
    Q_EMIT physicalSettingsChanged();
    updatePhysicalEstimate(selectedPlace(), parseQuantity(m_quantityString));
}

void EstimateController::setAllLocations(const LocationMap &value)
{
    if (m_allLocations == value)
        return;
    m_allLocations = value;
    m_placeIndex = PlaceIndex(m_allLocations);
    Q_EMIT allLocationsChanged();
}

QString EstimateController::copyText() const
{
    QStringList parts;
    if (!m_detailsText.isEmpty())
        parts.append(m_detailsText);
    parts.append(m_resultText);
    // A refused estimate's reason is said once, by the result; the money follows the physical
    // lines.
    if (!m_physicalResultText.isEmpty() && m_estimateStatus == EstimateStatus::Estimated) {
        QString physical = PhysicalResultText::title() + u'\n' + m_physicalResultText;
        if (!m_economicsResultText.isEmpty())
            physical += u'\n' + m_economicsResultText;
        parts.append(physical);
    }
    return parts.join(u"\n\n"_qs);
}

const std::vector<Turbine> &EstimateController::physicalTurbines() const
{
    static const std::vector<Turbine> none;
    return m_services.physicalData ? m_services.physicalData->turbines() : none;
}

std::optional<Location> EstimateController::selectedPlace() const
{
    const LocationMap &table =
        m_selectedCountry == CountryId::Online ? m_onlineLocations : m_allLocations;
    const auto found = table.constFind(m_selectedLocationLabel);
    if (found == table.cend())
        return std::nullopt;
    return *found;
}

// ---- Place lists, search and selection ----

QStringList EstimateController::countryLocationNames() const
{
    return m_placeIndex.labels(country());
}

void EstimateController::filterLocations(const QString &query)
{
    if (m_selectedCountry == CountryId::Online)
        return;
    const QStringList names = m_placeIndex.matching(country(), query);
    setFilteredLocationNames(names);
    // No match selects nothing, so that no hidden place is estimated or exported.
    selectAndCalculate(names.isEmpty() ? QString() : names.first());
}

void EstimateController::selectAndCalculate(const QString &label)
{
    assign(m_selectedLocationLabel, label, &EstimateController::selectedLocationLabelChanged);
    calculate();
}

// ---- Calculation ----

void EstimateController::refuseEstimate(EstimateStatus status, const QString &text)
{
    if (status == EstimateStatus::InvalidPlace)
        clearEstimate();
    setResultText(text);
    setEstimateStatus(status);
    setRuleNoteText(QString());
}

void EstimateController::clearEstimate()
{
    setDetailsText(QString());
    setPvDetailsText(QString());
    setPvResultText(QString());
    setClimateMeasured(false);
    setCurrentDistribution({});
    setCurrentRoseData({});
    setCurrentSolarData({});
}
void EstimateController::calculate()
{
    // Whatever this calculation shows, the download of the one before is no longer wanted.
    m_flows->dropDownload();

    const qint64 quantity = parseQuantity(m_quantityString);
    setQuantityNotice(parseWholeNumber(m_quantityString) ? QString()
                                                         : ResultTexts::quantityFallback());
    const std::optional<Location> found = selectedPlace();
    updatePhysicalEstimate(found, quantity);
    if (quantity < 1) {
        refuseEstimate(EstimateStatus::InvalidQuantity, ResultTexts::invalidQuantity());
        return;
    }
    if (!found) {
        refuseEstimate(EstimateStatus::InvalidPlace,
                       m_noPlaceReason.isEmpty() ? ResultTexts::invalidPlace() : m_noPlaceReason);
        return;
    }
    const Location &place = *found;

    setTargetLat(place.latitude);
    setTargetLon(place.longitude);
    setTargetName(place.city);
    if (m_targetLat && m_targetLon)
        Q_EMIT targetPlaced();

    const double perKWYield = yieldPerKW(place, m_selectedTurbineKW);
    if (m_isOnlineMode) {
        const auto hit = std::find_if(
            m_onlineSearchResults.cbegin(), m_onlineSearchResults.cend(),
            [&](const PlaceSearchHit &r) { return r.label == m_selectedLocationLabel; });
        if (hit != m_onlineSearchResults.cend()) {
            m_download = {place, quantity, perKWYield};
            m_flows->download(*hit);
            return;
        }
    }

    computeOffline(place, perKWYield);
    showEstimate(place, quantity, false);
}

void EstimateController::updatePhysicalEstimate(const std::optional<Location> &place,
                                                qint64 quantity)
{
    // Without a place nothing is loaded: the turbine library waits for the first estimate.
    std::optional<PhysicalEstimate::Options> options;
    if (m_services.physicalData && place)
        options =
            m_physicalSettings.options(*m_services.physicalData, m_selectedTurbineKW, quantity);
    OptionalPhysicalEstimate estimate;
    // A point or an online place is no row of the table: its references stay unread.
    if (place && options)
        estimate = m_services.physicalData->estimate(*place, *options, pointAltitude(*place),
                                                     m_selectedCountry == CountryId::Online
                                                         ? PhysicalData::Origin::Elsewhere
                                                         : PhysicalData::Origin::Table);
    setPhysicalEstimate(estimate);
    const bool placed = place && place->latitude && place->longitude;
    QString message;
    // A quantity the rule-based figure refuses is refused here for the same reason.
    if (place && quantity < 1)
        message = ResultTexts::invalidQuantity();
    else if (!estimate && placed && options)
        message = m_services.physicalData->isAtSea(*place) ? PhysicalEstimate::notOnLandMessage()
                                                           : PhysicalEstimate::noStationMessage();
    setPhysicalMessage(message);
    setPhysicalResultText(
        PhysicalResultText::compose(m_physicalEstimate, m_physicalMessage, m_numberLocale));

    OptionalTurbineSite site;
    if (options)
        site = PhysicalWind::TurbineSite{options->turbine, options->hubHeightM, std::nullopt,
                                         options->weibullK};
    // Only an estimate reads the stations: the table stays unloaded until a place is chosen.
    if (site && estimate) {
        const ClimateStations &stations = m_services.physicalData->stations();
        if (const std::optional<std::size_t> index = stations.indexOf(estimate->station.id))
            site->hubWindMs = PhysicalWind::monthlyHubWindMs(
                stations.station(*index), options->hubHeightM, options->site, *place->latitude);
    }
    setPhysicalTurbineSite(site);
    updateEconomics(place, options);
}

// A place off the table stands at the terrain elevation of the nearest gazetteer place within
// 10 km; without one its station's elevation counts. The table's places have their own.
std::optional<double> EstimateController::pointAltitude(const Location &place) const
{
    if (!m_services.gazetteer || m_selectedCountry != CountryId::Online || !place.latitude ||
        !place.longitude)
        return std::nullopt;
    return m_services.gazetteer->index().elevationNear(*place.latitude, *place.longitude);
}

void EstimateController::computeOffline(const Location &place, double perKWYield)
{
    setCurrentDistribution(RuleEstimate::calculateMonthlyWindDistribution(
        perKWYield, m_targetLat, m_targetLon, place.region));
    setCurrentRoseData(RuleEstimate::calculateWindRoseData(place.label, perKWYield, m_targetLat,
                                                           m_targetLon, place.region));
    setCurrentSolarData(
        RuleEstimate::calculateOfflineSolarData(m_targetLat, m_targetLon, place.region));
}

void EstimateController::showEstimate(const Location &place, qint64 quantity, bool measured)
{
    ResultTexts texts = ResultTexts::compose(
        place, m_selectedTurbineKW, quantity, m_currentDistribution, m_currentSolarData,
        measured ? std::optional<QString>(m_flows->sourceName()) : std::nullopt, m_numberLocale);
    if (m_offlineLabels.contains(place.label))
        texts.result += u'\n' + ResultTexts::onlineUnavailable();
    setPvDetailsText(texts.pvDetails);
    setPvResultText(texts.pvResult);
    setDetailsText(texts.details);
    setResultText(texts.result);
    setClimateMeasured(measured);
    setEstimateStatus(EstimateStatus::Estimated);
    setRuleNoteText(ruleNoteFor(place, measured));
}

// ---- Start-up and change of country ----

void EstimateController::loadPlaceTable(TableLoad table)
{
    if (table == TableLoad::Now || m_selectedCountry != CountryId::Online)
        loadTable();
    else
        m_tablePending = true;
    showInitialPlace();
}

void EstimateController::loadPlaceTable(const QString &onlyLabel)
{
    loadTable(onlyLabel);
    showInitialPlace();
}

void EstimateController::showInitialPlace()
{
    setFilteredLocationNames(countryLocationNames());
    if (!m_filteredLocationNames.isEmpty())
        assign(m_selectedLocationLabel, m_filteredLocationNames.constFirst(),
               &EstimateController::selectedLocationLabelChanged);
    loadGeoMapsForCountry(m_selectedCountry);
    calculate();
}

void EstimateController::loadTable(const std::optional<QString> &onlyLabel)
{
    m_tablePending = false;
    if (!m_services.offlineData)
        return;
    if (!onlyLabel) {
        setAllLocations(m_services.offlineData->loadLocations());
    } else {
        LocationMap one;
        if (std::optional<Location> place = m_services.offlineData->loadLocation(*onlyLabel))
            one.insert(*onlyLabel, *place);
        setAllLocations(one);
    }
    // The physical estimate's reference stations came with the table's own pass, also when it
    // failed: a table that cannot be read is not read a second time.
    if (m_services.physicalData && (!onlyLabel || !m_allLocations.isEmpty()))
        m_services.physicalData->providePlaceReferences(m_services.offlineData->placeReferences());
}

void EstimateController::loadDeferredTable()
{
    if (!m_tablePending)
        return;
    loadTable();
    setProvinceWindMap(m_placeIndex.provinceWindMap());
}

void EstimateController::onCountryChanged(CountryId id)
{
    loadDeferredTable();
    setSelectedRegion(std::nullopt);
    setSelectedProvince(std::nullopt);
    m_noPlaceReason.clear();
    setOfflineSearchNotice(QString());
    const QStringList names = id == CountryId::Online
                                  ? QStringList{CountryCatalogue::onlinePlaceholder()}
                                  : m_placeIndex.labels(CountryCatalogue::country(id));
    setFilteredLocationNames(names);
    if (!names.isEmpty())
        assign(m_selectedLocationLabel, names.constFirst(),
               &EstimateController::selectedLocationLabelChanged);
    loadGeoMapsForCountry(id);
    calculate();
}

void EstimateController::loadGeoMapsForCountry(CountryId id)
{
    const Country &country = CountryCatalogue::country(id);
    if (!country.regionOutlines.isEmpty() && m_services.offlineData) {
        setOutlines(m_regionMap, country.regionOutlines, &EstimateController::regionMapDataChanged);
        setOutlines(m_provinceMap, country.provinceOutlines,
                    &EstimateController::provinceMapDataChanged);
    }
    setProvinceWindMap(m_placeIndex.provinceWindMap());
}

// Another file is another map; the same file again keeps what was read.
void EstimateController::setOutlines(LazyOutlines &map, const QString &resource,
                                     void (EstimateController::*changed)())
{
    if (map.resource == resource)
        return;
    map.resource = resource;
    map.data.reset();
    map.read = false;
    Q_EMIT(this->*changed)();
}

const OptionalGeoMap &EstimateController::outlines(const LazyOutlines &map) const
{
    if (!map.read) {
        map.read = true;
        if (m_services.offlineData)
            map.data = m_services.offlineData->loadGeoJSON(map.resource);
    }
    return map.data;
}

QList<GeoRing> EstimateController::worldOutlines() const
{
    return m_services.offlineData ? m_services.offlineData->loadWorldCountryRings()
                                  : QList<GeoRing>();
}
