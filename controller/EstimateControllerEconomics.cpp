// The controller's money figures and turbine comparison, on top of the physical estimate.
#include "controller/EconomicsText.h"
#include "controller/EstimateController.h"
#include "controller/QuantityParsing.h"
#include "datafiles/PhysicalData.h"

namespace {

// Whether the rule-based estimate of `place` for a turbine of `turbineKW` rests on the default
// yield rather than a figure of the place's own.
bool usesDefaultYield(const Location &place, qint64 turbineKW)
{
    return turbineKW == 1 ? !place.kwh1kw : turbineKW == 2 ? !place.kwh2kw : !place.kwh3kw;
}

} // namespace

const std::optional<Economics::Defaults> &EstimateController::economicsDefaults() const
{
    static const std::optional<Economics::Defaults> none;
    return m_services.physicalData ? m_services.physicalData->economicsDefaults() : none;
}

Economics::Inputs EstimateController::economicsInputs() const
{
    if (m_economicsInputs)
        return *m_economicsInputs;
    const std::optional<Economics::Defaults> &defaults = economicsDefaults();
    return defaults ? defaults->inputs : Economics::Inputs{};
}

void EstimateController::setEconomicsInputs(const Economics::Inputs &value)
{
    if (Economics::invalidField(value) || economicsInputs() == value)
        return;
    m_economicsInputs = value;
    Q_EMIT economicsInputsChanged();
    reevaluateEconomics();
}

void EstimateController::setComparesTurbines(bool value)
{
    if (m_comparesTurbines == value)
        return;
    m_comparesTurbines = value;
    Q_EMIT comparesTurbinesChanged();
    if (value)
        updatePhysicalEstimate(selectedPlace(), parseQuantity(m_quantityString));
    else
        setTurbineComparison({});
}

TurbineComparison EstimateController::turbineComparisonNow() const
{
    if (m_comparesTurbines || !m_physicalEstimate)
        return m_turbineComparison;
    const std::optional<Location> place = selectedPlace();
    const std::optional<PhysicalEstimate::Options> options =
        place ? m_physicalSettings.options(*m_services.physicalData, m_selectedTurbineKW,
                                           m_physicalEstimate->wind.quantity)
              : std::nullopt;
    const std::optional<PhysicalEstimate::Place> at =
        options ? m_services.physicalData->placeOf(*place) : std::nullopt;
    if (!at)
        return {};
    const bool usable = m_economicsInputs || economicsDefaults();
    return EstimateEconomics::compareTurbines(
        m_services.physicalData->stations(), *at, *options, physicalTurbines(),
        usable ? std::optional(economicsInputs()) : std::nullopt);
}

bool EstimateController::usesDefaultYields(const Location &place, bool measured) const
{
    // A place of the world that is not downloaded, a point or a search hit, gets the
    // default yields as a table row without its own does.
    return !measured &&
           (m_selectedCountry == CountryId::Online || usesDefaultYield(place, m_selectedTurbineKW));
}

bool EstimateController::ruleUsesDefaultYields() const
{
    const std::optional<Location> place = selectedPlace();
    return place && usesDefaultYields(*place, m_climateMeasured);
}

QString EstimateController::ruleNoteFor(const Location &place, bool measured) const
{
    return EconomicsText::ruleNote(usesDefaultYields(place, measured));
}

void EstimateController::updateEconomics(const std::optional<Location> &place,
                                         const std::optional<PhysicalEstimate::Options> &options)
{
    TurbineComparison rows;
    if (m_comparesTurbines && m_physicalEstimate && options) {
        if (const std::optional<PhysicalEstimate::Place> at =
                m_services.physicalData->placeOf(*place)) {
            rows = EstimateEconomics::compareTurbines(m_services.physicalData->stations(), *at,
                                                      *options, physicalTurbines(), std::nullopt);
        }
    }
    applyEconomics(std::move(rows));
}

void EstimateController::reevaluateEconomics()
{
    applyEconomics(m_turbineComparison);
}

void EstimateController::applyEconomics(TurbineComparison comparison)
{
    // The defaults are read only for an estimate to put a price on.
    OptionalEconomics results;
    std::optional<Economics::Inputs> inputs;
    if (m_physicalEstimate) {
        if (m_economicsInputs || economicsDefaults())
            inputs = economicsInputs();
        if (inputs)
            results = EstimateEconomics::evaluate(*inputs, *m_physicalEstimate);
        EstimateEconomics::setPaybacks(comparison, inputs, m_physicalEstimate->wind.quantity);
    }
    setEconomics(results);
    setEconomicsResultText(inputs ? EconomicsText::compose(m_economics, *inputs, m_numberLocale)
                                  : QString());
    setTurbineComparison(comparison);
}

void EstimateController::setEconomics(const OptionalEconomics &value)
{
    if (m_economics == value)
        return;
    m_economics = value;
    Q_EMIT economicsChanged();
}

void EstimateController::setEconomicsResultText(const QString &value)
{
    if (m_economicsResultText == value)
        return;
    m_economicsResultText = value;
    Q_EMIT economicsResultTextChanged();
    Q_EMIT copyTextChanged();
}

void EstimateController::setTurbineComparison(const TurbineComparison &value)
{
    if (m_turbineComparison == value)
        return;
    m_turbineComparison = value;
    Q_EMIT turbineComparisonChanged();
}

void EstimateController::setRuleNoteText(const QString &value)
{
    if (m_ruleNoteText == value)
        return;
    m_ruleNoteText = value;
    Q_EMIT ruleNoteTextChanged();
}
