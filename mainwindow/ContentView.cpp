#include "mainwindow/ContentView.h"

#include "engine/CalculationEngine.h"
#include "geodata/LocationParser.h"
#include "geodata/ResourceLocator.h"
#include "online/MeteoblueScraper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr double pi = 3.141592653589793;

const QString &italy()
{
    static const QString text = u"Italia"_qs;
    return text;
}

const QString &sanMarino()
{
    static const QString text = u"San Marino"_qs;
    return text;
}

const QString &vatican()
{
    static const QString text = u"Città del Vaticano"_qs;
    return text;
}

const QString &vaticanRegion()
{
    static const QString text = u"Vaticano"_qs;
    return text;
}

// Diagnostic lines go to standard output, one per failure, flushed at once.
void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Orders UTF-16 code units so that comparing them orders the code points they encode: the
// surrogates (code points above U+FFFF) move above U+E000..U+FFFF.
char16_t codePointOrder(char16_t unit)
{
    if (unit >= 0xD800)
        return unit >= 0xE000 ? char16_t(unit - 0x800) : char16_t(unit + 0x2000);
    return unit;
}

int compareCodePoints(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointOrder(x) < codePointOrder(y) ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool isCased(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Letter_Uppercase || category == QChar::Letter_Lowercase ||
           category == QChar::Letter_Titlecase;
}

bool isCaseIgnorable(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        return c == U'\'' || c == U'.' || c == U':' || c == U'\u00B7' || c == U'\u2019';
    }
}

// Full Unicode lower case without a locale. QString::toLower applies the unconditional
// mappings; the one language-independent conditional mapping, the final sigma, is added here.
QString fullLower(const QString &text)
{
    if (!text.contains(QChar(0x03A3)))
        return text.toLower();
    const QList<uint> points = text.toUcs4();
    QString lower;
    lower.reserve(text.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t c = points[i];
        if (c == 0x03A3) {
            qsizetype before = i - 1;
            while (before >= 0 && isCaseIgnorable(points[before]))
                --before;
            qsizetype after = i + 1;
            while (after < points.size() && isCaseIgnorable(points[after]))
                ++after;
            const bool final = before >= 0 && isCased(points[before]) &&
                               !(after < points.size() && isCased(points[after]));
            lower.append(QChar(final ? 0x03C2 : 0x03C3));
            continue;
        }
        lower.append(QString::fromUcs4(&c, 1).toLower());
    }
    return lower;
}

// Lower case in composed form, so that canonically equivalent texts compare equal and a
// precomposed accent never matches its base letter.
QString searchForm(const QString &text)
{
    return fullLower(text).normalized(QString::NormalizationForm_C);
}

Location locationFromHit(const MeteoblueSearchResult &hit)
{
    return Location(hit.label, hit.name, hit.country, hit.iso2, 3000.0, 6000.0, 9000.0, hit.lat,
                    hit.lon, QString(), QString(), u"Meteoblue Online"_qs);
}

// The image of a resource name: the embedded resources are the image catalogue, so both
// stages of the lookup end in the same PNG file.
std::optional<QImage> resourceImage(const QString &name)
{
    const std::optional<QString> path = ResourceLocator::path(name, u"png"_qs);
    if (!path)
        return std::nullopt;
    QImage image(*path);
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

class ContentView::OperationScope
{
public:
    explicit OperationScope(ContentView &view) : m_view(view) { m_view.beginOperation(); }
    ~OperationScope() { m_view.endOperation(); }
    OperationScope(const OperationScope &) = delete;
    OperationScope &operator=(const OperationScope &) = delete;

private:
    ContentView &m_view;
};

ContentView::ContentView(QObject *parent)
    : QObject(parent), m_selectedCountry(onlineCountry()), m_quantityString(u"1"_qs),
      m_currentDistribution(CalculationEngine::calculateMonthlyWindDistribution(
          3200.0, std::nullopt, std::nullopt, QString())),
      m_currentRoseData(CalculationEngine::calculateWindRoseData(
          u"Default"_qs, 3200.0, std::nullopt, std::nullopt, QString())),
      m_currentSolarData(CalculationEngine::calculateOfflineSolarData(42.0, std::nullopt, italy()))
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
    return {onlineCountry(), italy(), sanMarino(), vatican()};
}

// ---- Triggers ----

void ContentView::beginOperation()
{
    ++m_operationDepth;
}

void ContentView::endOperation()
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

void ContentView::queueTrigger(const PendingTrigger &change)
{
    const bool queued =
        std::any_of(m_pendingTriggers.cbegin(), m_pendingTriggers.cend(),
                    [&](const PendingTrigger &p) { return p.field == change.field; });
    if (!queued)
        m_pendingTriggers.append(change);
}

bool ContentView::stillChanged(const PendingTrigger &change) const
{
    switch (change.field) {
    case TriggerField::Country:
        return m_selectedCountry != change.previousText;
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

void ContentView::runTrigger(TriggerField field)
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

#define VENTORIA_TRIGGER_SETTER(Type, name, member, signal, field, previousMember)                 \
    void ContentView::name(Type value)                                                             \
    {                                                                                              \
        if (member == value)                                                                       \
            return;                                                                                \
        OperationScope scope(*this);                                                               \
        PendingTrigger change{field, {}, 0};                                                       \
        change.previousMember = member;                                                            \
        queueTrigger(change);                                                                      \
        member = value;                                                                            \
        Q_EMIT signal();                                                                           \
    }

VENTORIA_TRIGGER_SETTER(const QString &, setSelectedCountry, m_selectedCountry,
                        selectedCountryChanged, TriggerField::Country, previousText)
VENTORIA_TRIGGER_SETTER(qint64, setSelectedTurbineKW, m_selectedTurbineKW, selectedTurbineKWChanged,
                        TriggerField::TurbineKW, previousNumber)
VENTORIA_TRIGGER_SETTER(const QString &, setQuantityString, m_quantityString, quantityStringChanged,
                        TriggerField::Quantity, previousText)
VENTORIA_TRIGGER_SETTER(const QString &, setSearchText, m_searchText, searchTextChanged,
                        TriggerField::SearchText, previousText)
VENTORIA_TRIGGER_SETTER(const QString &, setSelectedLocationLabel, m_selectedLocationLabel,
                        selectedLocationLabelChanged, TriggerField::LocationLabel, previousText)

#undef VENTORIA_TRIGGER_SETTER

#define VENTORIA_SETTER(Type, name, member, signal)                                                \
    void ContentView::name(Type value)                                                             \
    {                                                                                              \
        if (member == value)                                                                       \
            return;                                                                                \
        member = value;                                                                            \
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

#undef VENTORIA_SETTER

void ContentView::setAllLocations(const LocationMap &value)
{
    if (m_allLocations == value)
        return;
    m_allLocations = value;
    rebuildLabelIndex();
    Q_EMIT allLocationsChanged();
}

// ---- Helpers ----

qint64 ContentView::parseQuantity(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return 1;
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit < u'0' || unit > u'9')
            return 1;
        const quint64 digit = unit - u'0';
        if (value > (limit - digit) / 10)
            return 1;
        value = value * 10 + digit;
    }
    if (!negative)
        return qint64(value);
    return value == 0 ? 0 : -qint64(value - 1) - 1;
}

QString ContentView::lowerCase(const QString &text)
{
    return fullLower(text);
}

bool ContentView::labelLess(const QString &a, const QString &b)
{
    const int order = compareCodePoints(a.normalized(QString::NormalizationForm_C),
                                        b.normalized(QString::NormalizationForm_C));
    if (order != 0)
        return order < 0;
    return compareCodePoints(a, b) < 0;
}

// ---- Place lists, search and selection ----

// Every keystroke in the search field lists and filters the whole table, and every change of
// country rebuilds the province wind map, so both are derived once, when the table is loaded.
void ContentView::rebuildLabelIndex()
{
    struct Keyed
    {
        QString key;
        IndexedLabel entry;
    };
    QList<Keyed> keyed;
    keyed.reserve(m_allLocations.size());
    for (auto it = m_allLocations.cbegin(); it != m_allLocations.cend(); ++it)
        keyed.append({it.key().normalized(QString::NormalizationForm_C),
                      {it.key(), it->region, searchForm(it.key())}});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        const int order = compareCodePoints(a.key, b.key);
        return order != 0 ? order < 0 : compareCodePoints(a.entry.label, b.entry.label) < 0;
    });
    m_labelIndex.clear();
    m_labelIndex.reserve(keyed.size());
    for (Keyed &k : keyed)
        m_labelIndex.append(std::move(k.entry));

    // The largest 1 kW yield per upper-cased province; the maximum does not depend on the
    // order of the records.
    m_tableWindMap.clear();
    for (const Location &location : std::as_const(m_allLocations)) {
        if (!location.kwh1kw)
            continue;
        double &stored = m_tableWindMap[location.province.toUpper()];
        stored = std::max(stored, *location.kwh1kw);
    }
}

QList<const ContentView::IndexedLabel *> ContentView::countryEntries() const
{
    enum class Rule { None, Italy, SanMarino, Vatican };
    Rule rule = Rule::None;
    if (m_selectedCountry == italy())
        rule = Rule::Italy;
    else if (m_selectedCountry == sanMarino())
        rule = Rule::SanMarino;
    else if (m_selectedCountry == vatican())
        rule = Rule::Vatican;

    QList<const IndexedLabel *> entries;
    if (rule == Rule::None)
        return entries;
    entries.reserve(m_labelIndex.size());
    for (const IndexedLabel &entry : m_labelIndex) {
        const QString &region = entry.region;
        bool belongs = false;
        switch (rule) {
        case Rule::Italy:
            belongs = region != sanMarino() && region != vaticanRegion();
            break;
        case Rule::SanMarino:
            belongs = region == sanMarino();
            break;
        case Rule::Vatican:
            belongs = region == vaticanRegion();
            break;
        case Rule::None:
            break;
        }
        if (belongs)
            entries.append(&entry);
    }
    return entries;
}

QStringList ContentView::getFilteredLocationNames() const
{
    const QList<const IndexedLabel *> entries = countryEntries();
    QStringList names;
    names.reserve(entries.size());
    for (const IndexedLabel *entry : entries)
        names.append(entry->label);
    return names;
}

void ContentView::filterLocations(const QString &query)
{
    OperationScope scope(*this);
    if (m_selectedCountry == onlineCountry())
        return;

    const QString needle = searchForm(query.trimmed());
    QStringList names;
    for (const IndexedLabel *entry : countryEntries()) {
        if (needle.isEmpty() || entry->searchForm.contains(needle))
            names.append(entry->label);
    }

    setFilteredLocationNames(names);
    if (!names.isEmpty()) {
        setSelectedLocationLabel(names.first());
        calculate();
    }
}

void ContentView::performOnlineSearch()
{
    OperationScope scope(*this);
    if (m_searchText.isEmpty())
        return;
    searchTask();
}

// A search applies its hits only while no newer search has started, so a slow answer never
// replaces the list of a later one; a failure is still reported.
QCoro::Task<> ContentView::searchTask()
{
    QPointer<ContentView> self(this);
    QString query;
    std::optional<double> clickLat;
    std::optional<double> clickLon;
    std::uint64_t generation = 0;
    {
        OperationScope scope(*this);
        ++m_runningTasks;
        generation = ++m_searchGeneration;
        beginFetch();
        query = m_searchText;
        clickLat = m_targetLat;
        clickLon = m_targetLon;
    }

    const ScraperResult<QList<MeteoblueSearchResult>> result =
        co_await MeteoblueScraper::shared().searchLocations(query, clickLat, clickLon);
    if (!self)
        co_return;

    OperationScope scope(*this);
    if (!result) {
        printLine(u"Online search error: "_qs + result.error().description);
    } else if (generation == m_searchGeneration) {
        const QList<MeteoblueSearchResult> &hits = result.value();
        setOnlineSearchResults(hits);
        setOnlineLocations({});
        LocationMap locations;
        QStringList names;
        for (const MeteoblueSearchResult &hit : hits) {
            locations.insert(hit.label, locationFromHit(hit));
            names.append(hit.label);
        }
        setOnlineLocations(locations);
        if (!names.isEmpty()) {
            setFilteredLocationNames(names);
            setSelectedLocationLabel(names.first());
            setIsOnlineMode(true);
            calculate();
        }
    }
    endFetch();
    --m_runningTasks;
    Q_EMIT taskFinished();
}

void ContentView::beginFetch()
{
    ++m_requestsInFlight;
    setIsFetchingOnline(true);
}

void ContentView::endFetch()
{
    --m_requestsInFlight;
    setIsFetchingOnline(m_requestsInFlight > 0);
}

// ---- Calculation and result texts ----

void ContentView::calculate()
{
    OperationScope scope(*this);
    const std::uint64_t generation = ++m_calculationGeneration;

    const qint64 quantity = parseQuantity(m_quantityString);
    if (quantity < 1) {
        setResultText(u"Inserisci una quantità valida."_qs);
        return;
    }

    const LocationMap &table =
        m_selectedCountry == onlineCountry() ? m_onlineLocations : m_allLocations;
    const auto found = table.constFind(m_selectedLocationLabel);
    if (found == table.cend()) {
        setResultText(u"Seleziona una località valida."_qs);
        return;
    }
    const Location place = *found;

    setTargetLat(place.latitude);
    setTargetLon(place.longitude);
    setTargetName(place.city);
    if (m_targetLat && m_targetLon) {
        setGlobeCenterLat(*m_targetLat * pi / 180.0);
        setGlobeCenterLon(*m_targetLon * pi / 180.0);
    }

    // The wind generators work on the scale of a 1 kW turbine, so they get the yield per kW:
    // every size then sees the same wind and only the production rule tells them apart.
    double yield = 0.0;
    double sizeKW = 3.0;
    if (m_selectedTurbineKW == 1) {
        yield = place.kwh1kw.value_or(3000.0);
        sizeKW = 1.0;
    } else if (m_selectedTurbineKW == 2) {
        yield = place.kwh2kw.value_or(6000.0);
        sizeKW = 2.0;
    } else {
        yield = place.kwh3kw.value_or(9000.0);
    }
    const double perKWYield = yield / sizeKW;

    if (m_isOnlineMode) {
        const auto hit = std::find_if(
            m_onlineSearchResults.cbegin(), m_onlineSearchResults.cend(),
            [&](const MeteoblueSearchResult &r) { return r.label == m_selectedLocationLabel; });
        if (hit != m_onlineSearchResults.cend()) {
            climateTask(*hit, place, quantity, perKWYield, generation);
            return;
        }
    }

    computeOffline(place, perKWYield);
    updateCalculationsDisplay(place, quantity, false);
}

void ContentView::computeOffline(const Location &place, double perKWYield)
{
    setCurrentDistribution(CalculationEngine::calculateMonthlyWindDistribution(
        perKWYield, m_targetLat, m_targetLon, place.region));
    setCurrentRoseData(CalculationEngine::calculateWindRoseData(
        place.label, perKWYield, m_targetLat, m_targetLon, place.region));
    setCurrentSolarData(
        CalculationEngine::calculateOfflineSolarData(m_targetLat, m_targetLon, place.region));
}

// A download applies its data (or its offline fallback) only while no newer calculation has
// run, so the texts always describe the place the user chose last.
QCoro::Task<> ContentView::climateTask(MeteoblueSearchResult hit, Location place, qint64 quantity,
                                       double perKWYield, std::uint64_t generation)
{
    QPointer<ContentView> self(this);
    {
        OperationScope scope(*this);
        ++m_runningTasks;
        beginFetch();
    }

    const ScraperResult<ClimateData> result =
        co_await MeteoblueScraper::shared().fetchClimateData(hit.slug);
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
                                           : CalculationEngine::calculateOfflineSolarData(
                                                 m_targetLat, m_targetLon, place.region));
            updateCalculationsDisplay(place, quantity, true);
        }
    } else {
        printLine(u"Meteoblue online fetch failed: "_qs + result.error().description +
                  u", fallback offline"_qs);
        if (current) {
            computeOffline(place, perKWYield);
            updateCalculationsDisplay(place, quantity, false);
        }
    }
    endFetch();
    --m_runningTasks;
    Q_EMIT taskFinished();
}

void ContentView::updateCalculationsDisplay(const Location &location, qint64 quantity,
                                            bool isOnline)
{
    using CalculationEngine::formatKWh;
    OperationScope scope(*this);

    const int kw = int(m_selectedTurbineKW);
    const double single =
        CalculationEngine::calculateProductionFromDistribution(m_currentDistribution, kw);
    const double q = double(quantity);
    const double windTotal = single * q;

    const double pv1 = CalculationEngine::calculateSolarProduction(m_currentSolarData, 1);
    const double pv2 = CalculationEngine::calculateSolarProduction(m_currentSolarData, 2);
    const double pv3 = CalculationEngine::calculateSolarProduction(m_currentSolarData, 3);
    const double pvTotal = (kw == 1 ? pv1 : kw == 2 ? pv2 : pv3) * q;

    const QString kwText = QString::number(m_selectedTurbineKW);
    const QString source = isOnline ? u"Meteoblue Online"_qs : u"Stime Centraline"_qs;
    const double coefficient = CalculationEngine::correctionCoefficient;

    setPvDetailsText(u"Stima produzione solare per impianto "_qs + kwText + u" kWp:\n• 1 kWp: "_qs +
                     formatKWh(pv1) + u" kWh/anno\n• 2 kWp: "_qs + formatKWh(pv2) +
                     u" kWh/anno\n• 3 kWp: "_qs + formatKWh(pv3) + u" kWh/anno"_qs);
    setPvResultText(u"Produzione Solare Lorda: "_qs + formatKWh(pvTotal) +
                    u" kWh/anno\nCoefficiente di Correzione: 70%\nProduzione Solare Attesa: "_qs +
                    formatKWh(pvTotal * coefficient) + u" kWh/anno"_qs);
    setDetailsText(location.region + u" - produzione singola turbina "_qs + kwText + u" kW: "_qs +
                   formatKWh(single) + u" kWh/anno ("_qs + source + u")"_qs);
    setResultText(u"Produzione Lorda: "_qs + formatKWh(windTotal) +
                  u" kWh/anno\nCoeff. di Correzione: 70%\nProduzione Attesa: "_qs +
                  formatKWh(coefficient * windTotal) + u" kWh/anno"_qs);
}

void ContentView::copyResult()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(m_detailsText + u"\n\n"_qs + m_resultText);
}

// ---- Start-up and change of country ----

void ContentView::initializeDatabase()
{
    OperationScope scope(*this);
    setAllLocations(LocationParser::shared().loadLocations());
    setFilteredLocationNames(getFilteredLocationNames());
    if (!m_filteredLocationNames.isEmpty())
        setSelectedLocationLabel(m_filteredLocationNames.first());
    loadGeoMapsForCountry(m_selectedCountry);
    calculate();
}

void ContentView::onCountryChanged(const QString &country)
{
    OperationScope scope(*this);
    setSelectedRegion(std::nullopt);
    setSelectedProvince(std::nullopt);
    if (country == onlineCountry()) {
        setFilteredLocationNames({onlinePlaceholder()});
        setSelectedLocationLabel(onlinePlaceholder());
    } else {
        setFilteredLocationNames(getFilteredLocationNames());
        if (!m_filteredLocationNames.isEmpty())
            setSelectedLocationLabel(m_filteredLocationNames.first());
    }
    loadGeoMapsForCountry(country);
    calculate();
}

void ContentView::loadGeoMapsForCountry(const QString &country)
{
    OperationScope scope(*this);
    QString regionFile;
    QString provinceFile;
    if (country == italy()) {
        regionFile = u"regioni.json"_qs;
        provinceFile = u"province.json"_qs;
    } else if (country == sanMarino()) {
        regionFile = u"san_marino_regioni.json"_qs;
        provinceFile = u"san_marino_province.json"_qs;
    } else if (country == vatican()) {
        regionFile = u"vatican_regioni.json"_qs;
        provinceFile = u"vatican_province.json"_qs;
    }
    if (!regionFile.isEmpty()) {
        setRegionMapData(LocationParser::shared().loadGeoJSON(regionFile));
        setProvinceMapData(LocationParser::shared().loadGeoJSON(provinceFile));
    }

    setProvinceWindMap(m_tableWindMap);
}

std::optional<QImage> ContentView::flagImage(const QString &country) const
{
    if (country == italy())
        return resourceImage(u"flag_it"_qs);
    if (country == sanMarino())
        return resourceImage(u"flag_sm"_qs);
    if (country == vatican())
        return resourceImage(u"flag_vc"_qs);
    return std::nullopt;
}

std::optional<QImage> ContentView::loadLogoImage() const
{
    return resourceImage(u"logo"_qs);
}

// ---- Globe ----

void ContentView::onGlobeTapped(double lat, double lon)
{
    OperationScope scope(*this);
    setTargetLat(lat);
    setTargetLon(lon);
    // The marker stands at a new point whose name is not known yet.
    setTargetName(std::nullopt);
    globeTapTask(lat, lon);
}

QCoro::Task<> ContentView::globeTapTask(double lat, double lon)
{
    QPointer<ContentView> self(this);
    ++m_runningTasks;
    const QString name =
        co_await MeteoblueScraper::shared().reverseGeocode(lat, lon, u"Località Globale"_qs);
    if (!self)
        co_return;

    OperationScope scope(*this);
    setSearchText(name);
    performOnlineSearch();
    --m_runningTasks;
    Q_EMIT taskFinished();
}
