#pragma once

#include "engine/Economics.h"
#include "engine/EstimateEconomics.h"

#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

// The estimator's money: its options (percent where the JSON has shares), its "economics"
// member and the turbine "comparison".
namespace EconomicsJson {

// The inputs the options change; the others keep the shipped defaults.
struct Overrides
{
    std::optional<double> priceEURPerKWh;
    std::optional<double> selfUseShare;
    std::optional<double> windCostEURPerKW;
    std::optional<double> pvCostEURPerKWp;
    std::optional<double> windDeductionShare;
    std::optional<double> pvDeductionShare;
    std::optional<double> discountRate;

    bool isEmpty() const;
    Economics::Inputs appliedTo(Economics::Inputs inputs) const;
};

// Writes the value of one of the money's options (--price, --self-use, --cost-wind, --cost-pv,
// --deduction-wind, --deduction-pv, --discount), or returns what is wrong with it: a text of the
// estimator's catalogue, untranslated.
const char *apply(const QString &option, const QString &value, Overrides &overrides);

// {inputs {...}, wind {...}, pv {...}}, or null without results.
QJsonValue economicsJson(const std::optional<EstimateEconomics::Results> &results,
                         const Economics::Inputs &inputs, const QString &sourcesDate);

// One object per row: turbine, ratedKW, referencePowerKW, rotorM, annualKWh, rangeKWh,
// capacityFactor, kWhPerM2, paybackYears.
QJsonValue comparisonJson(const std::vector<EstimateEconomics::Row> &rows);

} // namespace EconomicsJson
