#include "controller/EstimateController.h"

#include "controller/OfflinePlaces.h"
#include "controller/OnlineFlows.h"
#include "controller/ResultTexts.h"
#include "engine/RuleEstimate.h"

// The controller's side of the online flows: what a search, a download or a tap brings is
// shown here; OnlineFlows decides which of them still count.

namespace {

// A hit's place: the size defaults stand in for the yields the service does not give.
Location locationFromHit(const PlaceSearchHit &hit, const QString &sourceName)
{
    Location place(hit.label, hit.name, QString(), QString(), defaultAnnualYieldKWh(1),
                   defaultAnnualYieldKWh(2), defaultAnnualYieldKWh(3), hit.lat, hit.lon, QString(),
                   QString(), ResultTexts::onlineSource(sourceName));
    place.country = hit.country;
    place.countryCode = hit.iso2;
    return place;
}

} // namespace

void EstimateController::performOnlineSearch()
{
    if (!m_searchText.isEmpty())
        m_flows->search(m_searchText, m_targetLat, m_targetLon);
}

// A search made for a tapped point that fails or finds nothing chooses the point itself.
void EstimateController::showSearchHits(const QString &query, const QList<PlaceSearchHit> &hits,
                                        const std::optional<TapPoint> &tap)
{
    setOnlineSearchResults(hits);
    setOnlineLocations({});
    LocationMap locations;
    QStringList names;
    const QString source = m_flows->sourceName();
    for (const PlaceSearchHit &hit : hits) {
        locations.insert(hit.label, locationFromHit(hit, source));
        names.append(hit.label);
    }
    setOnlineLocations(locations);
    if (!names.isEmpty()) {
        m_noPlaceReason.clear();
        m_offlineLabels.clear();
        setOfflineSearchNotice(QString());
        setFilteredLocationNames(names);
        setIsOnlineMode(true);
        selectAndCalculate(names.first());
    } else if (tap) {
        chooseOfflinePoint(*tap);
    } else if (m_selectedCountry == CountryId::Online &&
               !showOfflineHits(query, OfflinePlaceTexts::nothingFoundOnline())) {
        setOfflineSearchNotice(QString());
        showNoSearchHits(ResultTexts::noSearchHits(query));
    }
}

// A failed search lists the gazetteer's hits instead, saying why. With none, the result says
// why no place is shown, with the placeholder selected, and the notice that nothing was found
// offline either.
void EstimateController::showSearchFailure(const QString &query, const std::optional<TapPoint> &tap,
                                           const QString &reason)
{
    if (tap) {
        chooseOfflinePoint(*tap);
        return;
    }
    if (showOfflineHits(query, OfflinePlaceTexts::searchFailed(reason)))
        return;
    if (m_selectedCountry == CountryId::Online)
        showNoSearchHits(ResultTexts::searchFailed(reason));
    setOfflineSearchNotice(OfflinePlaceTexts::searchFailedNothingOffline(reason));
}

bool EstimateController::showOfflineHits(const QString &query, const QString &notice)
{
    if (!m_services.gazetteer)
        return false;
    OfflinePlaces::Hits hits = OfflinePlaces::search(*m_services.gazetteer, query,
                                                     OfflinePlaces::language(m_numberLocale));
    if (hits.labels.isEmpty())
        return false;
    m_noPlaceReason.clear();
    m_offlineLabels = QSet<QString>(hits.labels.cbegin(), hits.labels.cend());
    // No hit of the online service is listed, so none is downloaded: each is estimated like a
    // tapped point.
    setOnlineSearchResults({});
    setOnlineLocations(hits.places);
    setFilteredLocationNames(hits.labels);
    setOfflineSearchNotice(notice);
    selectAndCalculate(hits.labels.constFirst());
    return true;
}

// The earlier hits are gone: the list shows the placeholder again, selected, and the result
// says why there is no place until a search finds one.
void EstimateController::showNoSearchHits(const QString &reason)
{
    m_noPlaceReason = reason;
    const QString placeholder = CountryCatalogue::onlinePlaceholder();
    setFilteredLocationNames({placeholder});
    selectAndCalculate(placeholder);
}

void EstimateController::showClimate(const ClimateData &data)
{
    const Location &place = m_download.place;
    setCurrentDistribution(data.distribution);
    setCurrentRoseData(data.rose);
    setCurrentSolarData(data.solar ? *data.solar
                                   : RuleEstimate::calculateOfflineSolarData(
                                         m_targetLat, m_targetLon, place.region));
    showEstimate(place, m_download.quantity, true);
}

void EstimateController::showClimateFailure()
{
    computeOffline(m_download.place, m_download.perKWYield);
    showEstimate(m_download.place, m_download.quantity, false);
}

// Only the latest tap is applied. Where the point has no name or the search finds nothing,
// the point itself is estimated offline.
void EstimateController::onGlobeTapped(double lat, double lon)
{
    setTargetLat(lat);
    setTargetLon(lon);
    // The marker stands at a new point whose name is not known yet.
    setTargetName(std::nullopt);
    m_flows->nameTap({lat, lon});
}

void EstimateController::showTapName(TapPoint point, const QString &name)
{
    if (name.isEmpty()) {
        chooseOfflinePoint(point);
        return;
    }
    setSearchText(name);
    m_flows->search(m_searchText, m_targetLat, m_targetLon, point);
}

// Named after the nearest gazetteer place within 25 km, else by its coordinates.
void EstimateController::chooseOfflinePoint(TapPoint point)
{
    std::optional<QString> label;
    if (m_services.gazetteer)
        label = OfflinePlaces::tapName(*m_services.gazetteer, point.lat, point.lon,
                                       OfflinePlaces::language(m_numberLocale));
    if (!label)
        label = ResultTexts::pointLabel(point.lat, point.lon);
    m_offlineLabels = {*label};
    choosePoint(point.lat, point.lon, *label);
}

void EstimateController::choosePoint(double lat, double lon, const QString &label)
{
    if (!m_offlineLabels.contains(label))
        m_offlineLabels.clear();
    // A change of country runs its own flow first, so it cannot reset the point's label.
    setSelectedCountry(CountryId::Online);
    const Location place = OfflinePlaces::point(label, lat, lon);
    setOfflineSearchNotice(QString());
    setOnlineSearchResults({});
    setOnlineLocations({{label, place}});
    setFilteredLocationNames({label});
    selectAndCalculate(label);
}
