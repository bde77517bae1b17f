#include "engine/Economics.h"

#include <cmath>

namespace Economics {

namespace {

// 1 / (1 + r)^t for t = 1..years.
std::vector<double> discountFactors(double rate, int years)
{
    std::vector<double> factors;
    factors.reserve(std::size_t(std::max(years, 0)));
    double factor = 1.0;
    for (int t = 1; t <= years; ++t) {
        factor /= 1.0 + rate;
        factors.push_back(factor);
    }
    return factors;
}

double deductionInstalmentEUR(double investment, const Technology &technology)
{
    return technology.deductionShare * investment / deductionInstalments;
}

} // namespace

double yearlyValueEUR(double energyKWh, const Inputs &inputs, const Technology &technology)
{
    const double s = inputs.selfUseShare;
    return energyKWh * (s * inputs.priceEURPerKWh + (1.0 - s) * technology.feedInEURPerKWh);
}

std::vector<double> cashFlowsEUR(double yearlyValue, double yearlyOm, double investment,
                                 const Technology &technology)
{
    const double instalment = deductionInstalmentEUR(investment, technology);
    std::vector<double> flows;
    flows.reserve(std::size_t(std::max(technology.years, 0)));
    for (int t = 1; t <= technology.years; ++t)
        flows.push_back(yearlyValue - yearlyOm + (t <= deductionInstalments ? instalment : 0.0));
    return flows;
}

std::optional<double> paybackYears(double investment, const std::vector<double> &cashFlows)
{
    if (investment <= 0.0)
        return 0.0;
    double cumulative = 0.0;
    for (std::size_t i = 0; i < cashFlows.size(); ++i) {
        const double flow = cashFlows[i];
        if (cumulative + flow >= investment)
            return double(i) + (investment - cumulative) / flow;
        cumulative += flow;
    }
    return std::nullopt;
}

double netPresentValueEUR(double investment, const std::vector<double> &cashFlows, double rate)
{
    const std::vector<double> factors = discountFactors(rate, int(cashFlows.size()));
    double value = -investment;
    for (std::size_t i = 0; i < cashFlows.size(); ++i)
        value += cashFlows[i] * factors[i];
    return value;
}

std::optional<double> levelisedCostEURPerKWh(double investment, double yearlyOm, double energyKWh,
                                             const Technology &technology, double rate)
{
    const std::vector<double> factors = discountFactors(rate, technology.years);
    const double instalment = deductionInstalmentEUR(investment, technology);
    double costs = investment;
    double energy = 0.0;
    for (int t = 1; t <= technology.years; ++t) {
        const double factor = factors[std::size_t(t - 1)];
        costs += yearlyOm * factor;
        if (t <= deductionInstalments)
            costs -= instalment * factor;
        energy += energyKWh * factor;
    }
    if (!(energy > 0.0))
        return std::nullopt;
    return costs / energy;
}

Result evaluate(const Inputs &inputs, const Technology &technology, double sizeKW,
                const Energy &energy)
{
    Result result;
    result.investmentEUR = technology.costEURPerKW * sizeKW;
    result.yearlyValueEUR = yearlyValueEUR(energy.annualKWh, inputs, technology);
    result.yearlyOmEUR = technology.omShare * result.investmentEUR;
    const auto paybackAt = [&](double energyKWh) {
        return paybackYears(result.investmentEUR,
                            cashFlowsEUR(yearlyValueEUR(energyKWh, inputs, technology),
                                         result.yearlyOmEUR, result.investmentEUR, technology));
    };
    const std::vector<double> flows =
        cashFlowsEUR(result.yearlyValueEUR, result.yearlyOmEUR, result.investmentEUR, technology);
    result.paybackYears = paybackYears(result.investmentEUR, flows);
    result.paybackFastYears = paybackAt(energy.highKWh);
    result.paybackSlowYears = paybackAt(energy.lowKWh);
    result.npvEUR = netPresentValueEUR(result.investmentEUR, flows, inputs.discountRate);
    result.lcoeEURPerKWh =
        levelisedCostEURPerKWh(result.investmentEUR, result.yearlyOmEUR, energy.annualKWh,
                               technology, inputs.discountRate);
    return result;
}

bool isValidPrice(double eurPerKWh)
{
    return eurPerKWh >= 0.0 && eurPerKWh <= 5.0;
}

bool isValidShare(double share)
{
    return share >= 0.0 && share <= 1.0;
}

bool isValidCost(double eurPerKW)
{
    return eurPerKW >= 0.0 && eurPerKW <= 100000.0;
}

bool isValidRate(double rate)
{
    return rate >= 0.0 && rate <= 0.5;
}

bool isValidYears(int years)
{
    return years >= 1 && years <= 50;
}

std::optional<QString> invalidField(const Inputs &inputs)
{
    if (!isValidPrice(inputs.priceEURPerKWh))
        return u"priceEURPerKWh"_qs;
    if (!isValidShare(inputs.selfUseShare))
        return u"selfUseShare"_qs;
    if (!isValidRate(inputs.discountRate))
        return u"discountRate"_qs;
    for (const auto &[name, technology] :
         {std::pair{u"wind"_qs, &inputs.wind}, std::pair{u"pv"_qs, &inputs.pv}}) {
        if (!isValidCost(technology->costEURPerKW))
            return name + (name == u"wind" ? u".costEURPerKW"_qs : u".costEURPerKWp"_qs);
        if (!isValidShare(technology->omShare))
            return name + u".omShare"_qs;
        if (!isValidPrice(technology->feedInEURPerKWh))
            return name + u".feedInEURPerKWh"_qs;
        if (!isValidShare(technology->deductionShare))
            return name + u".deductionShare"_qs;
        if (!isValidYears(technology->years))
            return name + u".years"_qs;
    }
    return std::nullopt;
}

} // namespace Economics
