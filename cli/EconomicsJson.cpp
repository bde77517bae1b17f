#include "cli/EconomicsJson.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace EconomicsJson {

namespace {

QJsonValue optionalNumber(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

enum class Unit { Euros, Percent };

struct Option
{
    QString name;
    Unit unit;
    std::optional<double> Overrides::*field;
    bool (*valid)(double);
    const char *problem;
};

const QList<Option> &options()
{
    static const QList<Option> all{
        {u"--price"_qs, Unit::Euros, &Overrides::priceEURPerKWh, Economics::isValidPrice,
         QT_TRANSLATE_NOOP("EstimateCommand", "--price vuole un prezzo da 0 a 5 €/kWh")},
        {u"--self-use"_qs, Unit::Percent, &Overrides::selfUseShare, Economics::isValidShare,
         QT_TRANSLATE_NOOP("EstimateCommand", "--self-use vuole una quota da 0 a 100 %")},
        {u"--cost-wind"_qs, Unit::Euros, &Overrides::windCostEURPerKW, Economics::isValidCost,
         QT_TRANSLATE_NOOP("EstimateCommand", "--cost-wind vuole un costo da 0 a 100000 €/kW")},
        {u"--cost-pv"_qs, Unit::Euros, &Overrides::pvCostEURPerKWp, Economics::isValidCost,
         QT_TRANSLATE_NOOP("EstimateCommand", "--cost-pv vuole un costo da 0 a 100000 €/kWp")},
        {u"--deduction-wind"_qs, Unit::Percent, &Overrides::windDeductionShare,
         Economics::isValidShare,
         QT_TRANSLATE_NOOP("EstimateCommand", "--deduction-wind vuole una quota da 0 a 100 %")},
        {u"--deduction-pv"_qs, Unit::Percent, &Overrides::pvDeductionShare, Economics::isValidShare,
         QT_TRANSLATE_NOOP("EstimateCommand", "--deduction-pv vuole una quota da 0 a 100 %")},
        {u"--discount"_qs, Unit::Percent, &Overrides::discountRate, Economics::isValidRate,
         QT_TRANSLATE_NOOP("EstimateCommand", "--discount vuole un tasso da 0 a 50 %")},
    };
    return all;
}

QJsonObject resultObject(const Economics::Result &result)
{
    return QJsonObject{
        {u"investmentEUR"_qs, result.investmentEUR},
        {u"yearlyValueEUR"_qs, result.yearlyValueEUR},
        {u"yearlyOmEUR"_qs, result.yearlyOmEUR},
        {u"paybackYears"_qs, optionalNumber(result.paybackYears)},
        {u"paybackRangeYears"_qs, QJsonArray{optionalNumber(result.paybackFastYears),
                                             optionalNumber(result.paybackSlowYears)}},
        {u"npvEUR"_qs, result.npvEUR},
        {u"lcoeEURPerKWh"_qs, optionalNumber(result.lcoeEURPerKWh)},
    };
}

QJsonObject technologyObject(const Economics::Technology &technology, const QString &costKey)
{
    return QJsonObject{
        {costKey, technology.costEURPerKW},
        {u"omShare"_qs, technology.omShare},
        {u"feedInEURPerKWh"_qs, technology.feedInEURPerKWh},
        {u"deductionShare"_qs, technology.deductionShare},
        {u"years"_qs, technology.years},
    };
}

} // namespace

bool Overrides::isEmpty() const
{
    for (const Option &option : options()) {
        if (this->*option.field)
            return false;
    }
    return true;
}

Economics::Inputs Overrides::appliedTo(Economics::Inputs inputs) const
{
    inputs.priceEURPerKWh = priceEURPerKWh.value_or(inputs.priceEURPerKWh);
    inputs.selfUseShare = selfUseShare.value_or(inputs.selfUseShare);
    inputs.discountRate = discountRate.value_or(inputs.discountRate);
    inputs.wind.costEURPerKW = windCostEURPerKW.value_or(inputs.wind.costEURPerKW);
    inputs.pv.costEURPerKW = pvCostEURPerKWp.value_or(inputs.pv.costEURPerKW);
    inputs.wind.deductionShare = windDeductionShare.value_or(inputs.wind.deductionShare);
    inputs.pv.deductionShare = pvDeductionShare.value_or(inputs.pv.deductionShare);
    return inputs;
}

const char *apply(const QString &name, const QString &value, Overrides &overrides)
{
    for (const Option &option : options()) {
        if (option.name != name)
            continue;
        bool ok = false;
        double number = value.toDouble(&ok); // locale-independent
        if (ok && option.unit == Unit::Percent)
            number /= 100.0;
        if (!ok || !std::isfinite(number) || !option.valid(number))
            return option.problem;
        overrides.*option.field = number;
        return nullptr;
    }
    return QT_TRANSLATE_NOOP("EstimateCommand", "opzione sconosciuta: %1");
}

QJsonValue economicsJson(const std::optional<EstimateEconomics::Results> &results,
                         const Economics::Inputs &inputs, const QString &sourcesDate)
{
    if (!results)
        return QJsonValue(QJsonValue::Null);
    const QJsonObject inputObject{
        {u"priceEURPerKWh"_qs, inputs.priceEURPerKWh},
        {u"selfUseShare"_qs, inputs.selfUseShare},
        {u"discountRate"_qs, inputs.discountRate},
        {u"wind"_qs, technologyObject(inputs.wind, u"costEURPerKW"_qs)},
        {u"pv"_qs, technologyObject(inputs.pv, u"costEURPerKWp"_qs)},
        {u"sourcesDate"_qs, sourcesDate},
    };
    return QJsonObject{
        {u"inputs"_qs, inputObject},
        {u"wind"_qs, resultObject(results->wind)},
        {u"pv"_qs, resultObject(results->pv)},
    };
}

QJsonValue comparisonJson(const std::vector<EstimateEconomics::Row> &rows)
{
    QJsonArray array;
    for (const EstimateEconomics::Row &row : rows) {
        array.append(QJsonObject{
            {u"turbine"_qs, row.turbine},
            {u"ratedKW"_qs, row.ratedKW},
            {u"referencePowerKW"_qs, row.referencePowerKW},
            {u"rotorM"_qs, row.rotorM},
            {u"annualKWh"_qs, row.annualKWh},
            {u"rangeKWh"_qs, QJsonArray{row.lowKWh, row.highKWh}},
            {u"capacityFactor"_qs, row.capacityFactor},
            {u"kWhPerM2"_qs, row.kWhPerM2},
            {u"paybackYears"_qs, optionalNumber(row.paybackYears)},
        });
    }
    return array;
}

} // namespace EconomicsJson
