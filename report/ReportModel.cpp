#include "report/ReportModel.h"

#include "controller/CountryCatalogue.h"
#include "controller/EstimateController.h"
#include "controller/QuantityParsing.h"
#include "controller/ResultTexts.h"
#include "engine/RuleEstimate.h"

#include <cmath>
#include <numbers>

namespace {

QString areaOf(const Location &place, const Country &country)
{
    if (country.id == CountryId::Online)
        return place.country;
    QStringList parts;
    if (!place.region.isEmpty())
        parts.append(place.region);
    if (!place.province.isEmpty())
        parts.append(ReportModel::tr("provincia %1").arg(place.province));
    parts.append(country.displayName());
    return parts.join(u", "_qs);
}

} // namespace

std::optional<ReportModel> ReportModel::from(const EstimateController &controller, QDate date)
{
    const std::optional<Location> place = controller.selectedPlace();
    if (!place || controller.estimateStatus() != EstimateController::EstimateStatus::Estimated)
        return std::nullopt;

    ReportModel model;
    model.date = date;
    model.numbers = controller.numberLocale();
    model.country = controller.selectedCountry();
    model.place = *place;
    const Country &country = CountryCatalogue::country(controller.selectedCountry());
    model.area = areaOf(*place, country);
    model.turbineKW = controller.selectedTurbineKW();
    model.quantity = parseQuantity(controller.quantityString());
    model.climateMeasured = controller.climateMeasured();
    model.climateSource = controller.climateSourceName();
    model.resultText = controller.resultText();
    model.pointEstimatedOffline =
        model.resultText.endsWith(u'\n' + ResultTexts::onlineUnavailable());
    model.detailsText = controller.detailsText();
    model.pvResultText = controller.pvResultText();
    model.pvDetailsText = controller.pvDetailsText();
    model.distribution = controller.currentDistribution();
    model.rose = controller.currentRoseData();
    model.solar = controller.currentSolarData();
    model.physicalSettings = controller.physicalSettings();
    model.physical = controller.physicalEstimate();
    model.physicalMessage = controller.physicalMessage();
    model.economics = controller.economics();
    model.economicsInputs = controller.economicsInputs();
    model.economicsDefaults = controller.economicsDefaults();
    model.comparison = controller.turbineComparisonNow();
    model.ruleNote = controller.ruleNoteText();
    model.defaultYields = controller.ruleUsesDefaultYields();

    // The province map shows the place most closely; a country without one shows its regions.
    const OptionalGeoMap &provinces = controller.provinceMapData();
    const OptionalGeoMap &regions = controller.regionMapData();
    model.showsGlobe = country.id == CountryId::Online || (!provinces && !regions);
    if (!model.showsGlobe) {
        model.map.mapType = provinces ? MapType::province : MapType::region;
        model.map.geoData = provinces ? provinces : regions;
        if (provinces && !place->province.isEmpty())
            model.map.selectedProvince = place->province;
        else if (!provinces && !place->region.isEmpty())
            model.map.selectedRegion = place->region;
        model.map.targetLat = place->latitude;
        model.map.targetLon = place->longitude;
    } else {
        constexpr double radians = std::numbers::pi / 180.0;
        model.globe.centerLat = place->latitude.value_or(0.0) * radians;
        model.globe.centerLon = place->longitude.value_or(0.0) * radians;
        model.globe.targetLat = place->latitude;
        model.globe.targetLon = place->longitude;
        model.globe.targetName = place->city;
        model.globe.showHint = false;
        model.worldOutlines = controller.worldOutlines();
    }
    return model;
}

void ReportModel::retell(const QLocale &locale)
{
    numbers = locale;
    area = areaOf(place, CountryCatalogue::country(country));
    ResultTexts texts = ResultTexts::compose(
        place, turbineKW, quantity, distribution, solar,
        climateMeasured ? std::optional(climateSource) : std::nullopt, numbers);
    if (pointEstimatedOffline)
        texts.result += u'\n' + ResultTexts::onlineUnavailable();
    resultText = texts.result;
    detailsText = texts.details;
    pvResultText = texts.pvResult;
    pvDetailsText = texts.pvDetails;
    if (!physical && !physicalMessage.isEmpty())
        physicalMessage = PhysicalEstimate::noStationMessage();
}

QString ReportModel::suggestedFileName(const QString &suffix) const
{
    QString name = place.city.isEmpty() ? place.label : place.city;
    // Characters that Windows, macOS or Linux refuse in a name, and control characters.
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    name = name.trimmed();
    if (name.isEmpty() || name.startsWith(u'.'))
        name.prepend(tr("Rapporto"));
    return name + u' ' + date.toString(Qt::ISODate) + u'.' + suffix;
}

namespace ReportFormat {

QLocale italian()
{
    return QLocale(QLocale::Italian, QLocale::Italy);
}

QString kWh(double value, const QLocale &numbers)
{
    return ResultTexts::formatKWh(value, numbers);
}

namespace {

QString withDecimalMark(QString text, const QLocale &numbers)
{
    if (numbers.language() != QLocale::Italian)
        text.replace(u',', numbers.decimalPoint());
    return text;
}

} // namespace

QString decimal(double value, int decimals, const QLocale &numbers)
{
    return withDecimalMark(RuleEstimate::formatDecimal(value, decimals), numbers);
}

QString plain(double value, int decimals, const QLocale &numbers)
{
    return withDecimalMark(RuleEstimate::formatDecimal(value, decimals, true), numbers);
}

QString percent(double share, const QLocale &numbers)
{
    const double value = share * 100.0;
    return decimal(value, std::abs(value) < 1.0 ? 2 : 1, numbers) + u" %"_qs;
}

QString coordinates(double lat, double lon, const QLocale &numbers)
{
    //: Hemisphere letters of a latitude and a longitude: north, south, east, west.
    const QString north = ReportModel::tr("N"), south = ReportModel::tr("S");
    const QString east = ReportModel::tr("E"), west = ReportModel::tr("O");
    return decimal(std::abs(lat), 4, numbers) + u"° "_qs + (lat < 0 ? south : north) + u", "_qs +
           decimal(std::abs(lon), 4, numbers) + u"° "_qs + (lon < 0 ? west : east);
}

} // namespace ReportFormat
