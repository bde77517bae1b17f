#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <vector>

// What an installation costs and returns: simple payback, net present value and levelised cost
// of energy over its life, in real terms (constant money, a real discount rate). Pure functions
// over value types; shares are fractions (0.3 for 30 %).
namespace Economics {

// The tax deduction is paid back in this many equal yearly instalments, from year 1.
constexpr int deductionInstalments = 10;

// The inputs that differ between wind and PV.
struct Technology
{
    double costEURPerKW = 0.0;    // installed cost per kW (wind) or kWp (PV)
    double omShare = 0.0;         // yearly operation and maintenance, share of the investment
    double feedInEURPerKWh = 0.0; // what a fed-in kWh earns
    double deductionShare = 0.0;  // tax deduction, share of the investment
    int years = 0;                // life

    friend bool operator==(const Technology &, const Technology &) = default;
};

struct Inputs
{
    double priceEURPerKWh = 0.0; // retail price of a kWh bought from the grid
    double selfUseShare = 0.0;   // share of the energy used on the spot
    double discountRate = 0.0;   // real, per year
    Technology wind;
    Technology pv;

    friend bool operator==(const Inputs &, const Inputs &) = default;
};

// Where a default input comes from.
struct Source
{
    QString key; // the input's JSON name, "wind.costEURPerKW" for a technology's
    QString text;
    QString date;

    friend bool operator==(const Source &, const Source &) = default;
};

// The shipped defaults: the inputs, each one's source and the date they were gathered.
struct Defaults
{
    Inputs inputs;
    QList<Source> sources;
    QString sourcesDate;

    friend bool operator==(const Defaults &, const Defaults &) = default;
};

// A yearly energy and the range it may lie in.
struct Energy
{
    double annualKWh = 0.0;
    double lowKWh = 0.0;
    double highKWh = 0.0;
};

struct Result
{
    double investmentEUR = 0.0;
    double yearlyValueEUR = 0.0;
    double yearlyOmEUR = 0.0;
    std::optional<double> paybackYears;     // none when not reached within the life
    std::optional<double> paybackFastYears; // from the high energy
    std::optional<double> paybackSlowYears; // from the low energy
    double npvEUR = 0.0;
    std::optional<double> lcoeEURPerKWh; // none without energy

    friend bool operator==(const Result &, const Result &) = default;
};

// V = E (s p + (1 - s) f): the bill saved on the self-used share, the fed-in rest sold.
double yearlyValueEUR(double energyKWh, const Inputs &inputs, const Technology &technology);

// C_t for t = 1..N: V - M, plus D/10 in years 1 to 10 (D = d I).
std::vector<double> cashFlowsEUR(double yearlyValue, double yearlyOm, double investment,
                                 const Technology &technology);

// The first T with the flows' running sum reaching the investment, linear within that year:
// T = (t - 1) + (I - cum_{t-1}) / C_t. None when the sum stays below it. An investment of
// nothing is paid back at once.
std::optional<double> paybackYears(double investment, const std::vector<double> &cashFlows);

// -I + sum C_t / (1 + r)^t.
double netPresentValueEUR(double investment, const std::vector<double> &cashFlows, double rate);

// (I + sum M/(1+r)^t - sum_{t<=10} (D/10)/(1+r)^t) / sum E/(1+r)^t; none when E is 0.
std::optional<double> levelisedCostEURPerKWh(double investment, double yearlyOm, double energyKWh,
                                             const Technology &technology, double rate);

// Everything for `sizeKW` kW (or kWp) producing `energy`.
Result evaluate(const Inputs &inputs, const Technology &technology, double sizeKW,
                const Energy &energy);

// The limits the window and the estimator accept.
bool isValidPrice(double eurPerKWh); // 0 to 5 EUR/kWh
bool isValidShare(double share);     // 0 to 1
bool isValidCost(double eurPerKW);   // 0 to 100,000 EUR/kW
bool isValidRate(double rate);       // 0 to 0.5
bool isValidYears(int years);        // 1 to 50
// Why the inputs cannot be used (the first bad field's name), or nothing.
std::optional<QString> invalidField(const Inputs &inputs);

} // namespace Economics
