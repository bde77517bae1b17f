#include "controller/EstimateController.h"

#include "controller/ControllerLog.h"
#include "controller/PhysicalResultText.h"
#include "controller/QuantityParsing.h"
#include "controller/ResultTexts.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceRoot.h"
#include "engine/RuleEstimate.h"
#include "online/ClimateService.h"
#include "online/ReverseGeocoder.h"

#include <QPointer>

#include <algorithm>

namespace {

constexpr double pi = 3.141592653589793;

void logProblem(const QString &line)
{
    qCWarning(lcController).noquote() << line;
}

// A hit's place: the size defaults stand in for the yields the service does not give.
Location locationFromHit(const PlaceSearchHit &hit)
{
    return Location(hit.label, hit.name, hit.country, hit.iso2, defaultAnnualYieldKWh(1),
                    defaultAnnualYieldKWh(2), defaultAnnualYieldKWh(3), hit.lat, hit.lon, QString(),
                    QString(), u"Meteoblue Online"_qs);
}

ServiceError missingService()
{
    return ServiceError::own(u"ServiceUnavailable"_qs, 503);
}

} // namespace

class EstimateController::OperationScope
{
public:
    explicit OperationScope(EstimateController &controller) : m_controller(controller)
    {
        m_controller.beginOperation();
    }
    ~OperationScope() { m_controller.endOperation(); }
    OperationScope(const OperationScope &) = delete;
    OperationScope &operator=(const OperationScope &) = delete;

private:
    EstimateController &m_controller;
};

EstimateController::EstimateController(ControllerServices services, QObject *parent)
    : QObject(parent), m_services(services), m_quantityString(u"1"_qs),
      m_currentDistribution(RuleEstimate::calculateMonthlyWindDistribution(
          3200.0, std::nullopt, std::nullopt, QString())),
      m_currentRoseData(RuleEstimate::calculateWindRoseData(u"Default"_qs, 3200.0, std::nullopt,
                                                            std::nullopt, QString())),
      m_currentSolarData(RuleEstimate::calculateOfflineSolarData(42.0, std::nullopt, u"Italia"_qs))
{
}

EstimateController::~EstimateController()
{
    // Nothing is left to show what is still downloading.
    for (const CancelToken &token : {m_searchCancel, m_calculationCancel}) {
        if (token)
            token->cancel();
    }
}

// ---- Triggers ----

void EstimateController::beginOperation()
{
    ++m_operationDepth;
}

void EstimateController::endOperation()
{
    if (--m_operationDepth > 0 || m_runningTriggers)
        return;
    m_runningTriggers = true;
    while (!m_pendingTriggers.isEmpty()) {
        const PendingTrigger change = m_pendingTriggers.takeFirst();
        if (stillChanged(change))
            runTrigger(change.field);
    }
    m_runningTriggers = false;
}

void EstimateController::queueTrigger(const PendingTrigger &change)
{
    const bool queued =
        std::any_of(m_pendingTriggers.cbegin(), m_pendingTriggers.cend(),
                    [&](const PendingTrigger &p) { return p.field == change.field; });
    if (!queued)
        m_pendingTriggers.append(change);
}

bool EstimateController::stillChanged(const PendingTrigger &change) const
{
    switch (change.field) {
    case TriggerField::Country:
        return qint64(m_selectedCountry) != change.previousNumber;
    case TriggerField::SearchText:
        return m_searchText != change.previousText;
    case TriggerField::LocationLabel:
        return m_selectedLocationLabel != change.previousText;
    case TriggerField::TurbineKW:
        return m_selectedTurbineKW != change.previousNumber;
    case TriggerField::Quantity:
        return m_quantityString != change.previousText;
    }
    return false;
}

void EstimateController::runTrigger(TriggerField field)
{
    switch (field) {
    case TriggerField::Country:
        onCountryChanged(m_selectedCountry);
        break;
    case TriggerField::SearchText:
        filterLocations(m_searchText);
        break;
    case TriggerField::LocationLabel:
    case TriggerField::TurbineKW:
    case TriggerField::Quantity:
        calculate();
        break;
    }
}

// ---- Setters ----

#define VENTORIA_TRIGGER_SETTER(Type, name, member, signal, field, previousMember, Stored)         \
    void EstimateController::name(Type value)                                                      \
    {                                                                                              \
        if ((member) == value)                                                                     \
            return;                                                                                \
        OperationScope scope(*this);                                                               \
        PendingTrigger change{field, {}, 0};                                                       \
        change.previousMember = Stored(member);                                                    \
        queueTrigger(change);                                                                      \
        (member) = value;                                                                          \
        Q_EMIT signal();                                                                           \
    }

VENTORIA_TRIGGER_SETTER(CountryId, setSelectedCountry, m_selectedCountry, selectedCountryChanged,
                        TriggerField::Country, previousNumber, qint64)
VENTORIA_TRIGGER_SETTER(qint64, setSelectedTurbineKW, m_selectedTurbineKW, selectedTurbineKWChanged,
                        TriggerField::TurbineKW, previousNumber, qint64)
VENTORIA_TRIGGER_SETTER(const QString &, setQuantityString, m_quantityString, quantityStringChanged,
                        TriggerField::Quantity, previousText, QString)
VENTORIA_TRIGGER_SETTER(const QString &, setSearchText, m_searchText, searchTextChanged,
                        TriggerField::SearchText, previousText, QString)
VENTORIA_TRIGGER_SETTER(const QString &, setSelectedLocationLabel, m_selectedLocationLabel,
                        selectedLocationLabelChanged, TriggerField::LocationLabel, previousText,
                        QString)

#undef VENTORIA_TRIGGER_SETTER

#define VENTORIA_SETTER(Type, name, member, signal)                                                \
    void EstimateController::name(Type value)                                                      \
    {                                                                                              \
        if ((member) == value)                                                                     \
            return;                                                                                \
        (member) = value;                                                                          \
        Q_EMIT signal();                                                                           \
    }

VENTORIA_SETTER(bool, setIsOnlineMode, m_isOnlineMode, isOnlineModeChanged)
VENTORIA_SETTER(const QStringList &, setFilteredLocationNames, m_filteredLocationNames,
                filteredLocationNamesChanged)
VENTORIA_SETTER(const SearchResultList &, setOnlineSearchResults, m_onlineSearchResults,
                onlineSearchResultsChanged)
VENTORIA_SETTER(const LocationMap &, setOnlineLocations, m_onlineLocations, onlineLocationsChanged)
VENTORIA_SETTER(const OptionalText &, setSelectedRegion, m_selectedRegion, selectedRegionChanged)
VENTORIA_SETTER(const OptionalText &, setSelectedProvince, m_selectedProvince,
                selectedProvinceChanged)
VENTORIA_SETTER(const QString &, setPvResultText, m_pvResultText, pvResultTextChanged)
VENTORIA_SETTER(const QString &, setPvDetailsText, m_pvDetailsText, pvDetailsTextChanged)
VENTORIA_SETTER(EstimateStatus, setEstimateStatus, m_estimateStatus, estimateStatusChanged)
VENTORIA_SETTER(bool, setClimateMeasured, m_climateMeasured, climateMeasuredChanged)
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
VENTORIA_SETTER(const ProvinceWindMap &, setProvinceWindMap, m_provinceWindMap,
                provinceWindMapChanged)
VENTORIA_SETTER(const OptionalPhysicalEstimate &, setPhysicalEstimate, m_physicalEstimate,
                physicalEstimateChanged)
VENTORIA_SETTER(const QString &, setPhysicalMessage, m_physicalMessage, physicalMessageChanged)
VENTORIA_SETTER(const QString &, setPhysicalSettingsProblem, m_physicalSettingsProblem,
                physicalSettingsProblemChanged)
VENTORIA_SETTER(const OptionalTurbineSite &, setPhysicalTurbineSite, m_physicalTurbineSite,
                physicalTurbineSiteChanged)

#undef VENTORIA_SETTER

void EstimateController::setResultText(const QString &value)
{
    if (m_resultText == value)
        return;
    m_resultText = value;
    Q_EMIT resultTextChanged();
    Q_EMIT copyTextChanged();
}

void EstimateController::setDetailsText(const QString &value)
{
    if (m_detailsText == value)
        return;
    m_detailsText = value;
    Q_EMIT detailsTextChanged();
    Q_EMIT copyTextChanged();
}

void EstimateController::setPhysicalResultText(const QString &value)
{
    if (m_physicalResultText == value)
        return;
    m_physicalResultText = value;
    Q_EMIT physicalResultTextChanged();
    Q_EMIT copyTextChanged();
}

void EstimateController::setPhysicalSettings(const PhysicalSettings &value)
{
    OperationScope scope(*this);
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
    QString text = m_detailsText + u"\n\n"_qs + m_resultText;
    if (!m_physicalResultText.isEmpty())
        text += u"\n\n"_qs + PhysicalResultText::title() + u'\n' + m_physicalResultText;
    return text;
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
    OperationScope scope(*this);
    if (m_selectedCountry == CountryId::Online)
        return;

    const QStringList names = m_placeIndex.matching(country(), query);
    setFilteredLocationNames(names);
    if (!names.isEmpty()) {
        setSelectedLocationLabel(names.first());
        calculate();
    }
}

void EstimateController::performOnlineSearch()
{
    OperationScope scope(*this);
    if (m_searchText.isEmpty())
        return;
    searchTask();
}

// A search applies its hits only while no newer search has started, so a slow answer never
// replaces the list of a later one; a failure is still reported. A tapped point's search that
// fails or finds nothing chooses the point itself.
QCoro::Task<> EstimateController::searchTask(std::optional<TapPoint> tap)
{
    QPointer<EstimateController> self(this);
    QString query;
    std::optional<double> nearLat;
    std::optional<double> nearLon;
    std::uint64_t generation = 0;
    CancelToken cancel;
    {
        OperationScope scope(*this);
        ++m_runningTasks;
        generation = ++m_searchGeneration;
        // The search this one replaces frees its connection at once.
        replaceToken(m_searchCancel);
        cancel = m_searchCancel;
        beginFetch();
        query = m_searchText;
        nearLat = m_targetLat;
        nearLon = m_targetLon;
    }

    // (No co_await inside a conditional expression: GCC 12 miscompiles it.)
    ServiceResult<QList<PlaceSearchHit>> result = missingService();
    if (m_services.climate)
        result = co_await m_services.climate->searchPlaces(query, nearLat, nearLon, cancel);
    if (!self)
        co_return;

    OperationScope scope(*this);
    if (!result && result.error().isCancellation()) {
        // Replaced by a newer search, which reports for itself.
    } else if (!result) {
        logProblem(u"Online search error: "_qs + result.error().description);
        if (tap && generation == m_searchGeneration)
            chooseOfflinePoint(*tap);
    } else if (generation == m_searchGeneration) {
        const QList<PlaceSearchHit> &hits = result.value();
        setOnlineSearchResults(hits);
        setOnlineLocations({});
        LocationMap locations;
        QStringList names;
        for (const PlaceSearchHit &hit : hits) {
            locations.insert(hit.label, locationFromHit(hit));
            names.append(hit.label);
        }
        setOnlineLocations(locations);
        if (!names.isEmpty()) {
            m_noPlaceReason.clear();
            setFilteredLocationNames(names);
            setIsOnlineMode(true);
            selectAndCalculate(names.first());
        } else if (tap) {
            chooseOfflinePoint(*tap);
        } else if (m_selectedCountry == CountryId::Online) {
            showNoSearchHits(ResultTexts::noSearchHits(query));
        }
    }
    endFetch();
    --m_runningTasks;
    Q_EMIT taskFinished();
}

// The earlier hits are gone: the list shows the placeholder again, selected, and the result
// says why there is no place until a search finds one.
void EstimateController::showNoSearchHits(const QString &reason)
{
    OperationScope scope(*this);
    m_noPlaceReason = reason;
    const QString placeholder = CountryCatalogue::onlinePlaceholder();
    setFilteredLocationNames({placeholder});
    setSelectedLocationLabel(placeholder);
    calculate();
}

void EstimateController::beginFetch()
{
    ++m_requestsInFlight;
    setIsFetchingOnline(true);
}

void EstimateController::endFetch()
{
    --m_requestsInFlight;
    setIsFetchingOnline(m_requestsInFlight > 0);
}

// ---- Calculation ----

void EstimateController::refuseEstimate(EstimateStatus status, const QString &text)
{
    setResultText(text);
    setEstimateStatus(status);
}

void EstimateController::replaceToken(CancelToken &token)
{
    if (token)
        token->cancel();
    token = newCancelToken();
}

void EstimateController::calculate()
{
    OperationScope scope(*this);
    const std::uint64_t generation = ++m_calculationGeneration;
    // Whatever this calculation shows, the download of the one before is no longer wanted.
    replaceToken(m_calculationCancel);

    const qint64 quantity = parseQuantity(m_quantityString);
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
    if (m_targetLat && m_targetLon) {
        setGlobeCenterLat(*m_targetLat * pi / 180.0);
        setGlobeCenterLon(*m_targetLon * pi / 180.0);
    }

    const double perKWYield = yieldPerKW(place, m_selectedTurbineKW);

    if (m_isOnlineMode) {
        const auto hit = std::find_if(
            m_onlineSearchResults.cbegin(), m_onlineSearchResults.cend(),
            [&](const PlaceSearchHit &r) { return r.label == m_selectedLocationLabel; });
        if (hit != m_onlineSearchResults.cend()) {
            climateTask(*hit, place, quantity, perKWYield, generation, m_calculationCancel);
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
    if (place && options)
        estimate = m_services.physicalData->estimate(*place, *options);
    setPhysicalEstimate(estimate);
    const bool placed = place && place->latitude && place->longitude;
    QString message;
    if (!estimate && placed && options)
        message = m_services.physicalData->isAtSea(*place) ? PhysicalEstimate::notOnLandMessage()
                                                           : PhysicalEstimate::noStationMessage();
    setPhysicalMessage(message);
    setPhysicalResultText(PhysicalResultText::compose(m_physicalEstimate, m_physicalMessage));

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

// A download applies its data (or its offline fallback) only while no newer calculation has
// run, so the texts always describe the place the user chose last.
QCoro::Task<> EstimateController::climateTask(PlaceSearchHit hit, Location place, qint64 quantity,
                                              double perKWYield, std::uint64_t generation,
                                              CancelToken cancel)
{
    QPointer<EstimateController> self(this);
    {
        OperationScope scope(*this);
        ++m_runningTasks;
        beginFetch();
    }

    ServiceResult<ClimateData> result = missingService();
    if (m_services.climate)
        result = co_await m_services.climate->fetchClimateData(hit, cancel);
    if (!self)
        co_return;

    OperationScope scope(*this);
    const bool current = generation == m_calculationGeneration;
    if (result) {
        if (current) {
            const ClimateData &data = result.value();
            setCurrentDistribution(data.distribution);
            setCurrentRoseData(data.rose);
            setCurrentSolarData(data.solar ? *data.solar
                                           : RuleEstimate::calculateOfflineSolarData(
                                                 m_targetLat, m_targetLon, place.region));
            showEstimate(place, quantity, true);
        }
    } else if (!result.error().isCancellation()) {
        logProblem(u"Meteoblue online fetch failed: "_qs + result.error().description +
                   u", fallback offline"_qs);
        if (current) {
            computeOffline(place, perKWYield);
            showEstimate(place, quantity, false);
        }
    }
    endFetch();
    --m_runningTasks;
    Q_EMIT taskFinished();
}

void EstimateController::showEstimate(const Location &place, qint64 quantity, bool measured)
{
    OperationScope scope(*this);
    ResultTexts texts =
        ResultTexts::compose(place, m_selectedTurbineKW, quantity, m_currentDistribution,
                             m_currentSolarData, measured, m_numberLocale);
    if (!m_offlinePointLabel.isEmpty() && place.label == m_offlinePointLabel)
        texts.result += u'\n' + ResultTexts::onlineUnavailable();
    setPvDetailsText(texts.pvDetails);
    setPvResultText(texts.pvResult);
    setDetailsText(texts.details);
    setResultText(texts.result);
    setClimateMeasured(measured);
    setEstimateStatus(EstimateStatus::Estimated);
}

// ---- Start-up and change of country ----

void EstimateController::initializeDatabase(TableLoad table)
{
    OperationScope scope(*this);
    if (table == TableLoad::Now || m_selectedCountry != CountryId::Online)
        loadTable();
    else
        m_tablePending = true;
    showInitialPlace();
}

void EstimateController::initializeDatabase(const QString &onlyLabel)
{
    OperationScope scope(*this);
    loadTable(onlyLabel);
    showInitialPlace();
}

void EstimateController::showInitialPlace()
{
    setFilteredLocationNames(countryLocationNames());
    if (!m_filteredLocationNames.isEmpty())
        setSelectedLocationLabel(m_filteredLocationNames.constFirst());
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
    OperationScope scope(*this);
    loadTable();
    setProvinceWindMap(m_placeIndex.provinceWindMap());
}

void EstimateController::onCountryChanged(CountryId id)
{
    OperationScope scope(*this);
    loadDeferredTable();
    setSelectedRegion(std::nullopt);
    setSelectedProvince(std::nullopt);
    m_noPlaceReason.clear();
    if (id == CountryId::Online) {
        const QString placeholder = CountryCatalogue::onlinePlaceholder();
        setFilteredLocationNames({placeholder});
        setSelectedLocationLabel(placeholder);
    } else {
        setFilteredLocationNames(m_placeIndex.labels(CountryCatalogue::country(id)));
        if (!m_filteredLocationNames.isEmpty())
            setSelectedLocationLabel(m_filteredLocationNames.constFirst());
    }
    loadGeoMapsForCountry(id);
    calculate();
}

void EstimateController::loadGeoMapsForCountry(CountryId id)
{
    OperationScope scope(*this);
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

// ---- Globe ----

void EstimateController::onGlobeTapped(double lat, double lon)
{
    OperationScope scope(*this);
    setTargetLat(lat);
    setTargetLon(lon);
    // The marker stands at a new point whose name is not known yet.
    setTargetName(std::nullopt);
    globeTapTask(lat, lon);
}

void EstimateController::chooseOfflinePoint(const TapPoint &point)
{
    const QString label = ResultTexts::pointLabel(point.lat, point.lon);
    m_offlinePointLabel = label;
    choosePoint(point.lat, point.lon, label);
}

void EstimateController::choosePoint(double lat, double lon, const QString &label)
{
    if (label != m_offlinePointLabel)
        m_offlinePointLabel.clear();
    // A change of country runs its own flow first, so it cannot reset the point's label.
    setSelectedCountry(CountryId::Online);
    OperationScope scope(*this);
    const Location place(label, label, QString(), QString(), defaultAnnualYieldKWh(1),
                         defaultAnnualYieldKWh(2), defaultAnnualYieldKWh(3), lat, lon, QString(),
                         QString(), QString());
    setOnlineSearchResults({});
    setOnlineLocations({{label, place}});
    setFilteredLocationNames({label});
    selectAndCalculate(label);
}

void EstimateController::selectAndCalculate(const QString &label)
{
    // A new label calculates by its own trigger once the operation ends; calculating here as
    // well would calculate (and download) twice.
    const bool relabelled = m_selectedLocationLabel != label;
    setSelectedLocationLabel(label);
    if (!relabelled)
        calculate();
}

// Only the latest tap is applied. Where the point has no name or the search finds nothing,
// the point itself is estimated offline.
QCoro::Task<> EstimateController::globeTapTask(double lat, double lon)
{
    QPointer<EstimateController> self(this);
    ++m_runningTasks;
    const std::uint64_t tap = ++m_tapGeneration;
    // The look-up of the name counts as fetching, so the window shows it is busy.
    beginFetch();
    const QString fallbackName = u"Località Globale"_qs;
    QString name = fallbackName;
    if (m_services.geocoder)
        name = co_await m_services.geocoder->placeName(lat, lon, fallbackName);
    if (!self)
        co_return;

    OperationScope scope(*this);
    if (tap == m_tapGeneration) {
        if (name.isEmpty() || name == fallbackName) {
            chooseOfflinePoint({lat, lon});
        } else {
            setSearchText(name);
            searchTask(TapPoint{lat, lon});
        }
    }
    endFetch();
    --m_runningTasks;
    Q_EMIT taskFinished();
}
