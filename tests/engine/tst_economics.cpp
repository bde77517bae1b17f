// Payback, net present value and levelised cost on cases worked by hand.
#include "engine/Economics.h"

#include <QTest>

#include <cmath>

using namespace Economics;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

Technology technology(double deductionShare, int years)
{
    Technology t;
    t.deductionShare = deductionShare;
    t.years = years;
    return t;
}

// The shipped defaults' PV side: 0.30 EUR/kWh, 30 % self-used, 0.0464 EUR/kWh fed in,
// 1,800 EUR/kWp, 1 % upkeep, 50 % deduction, 25 years, 3 %.
Inputs pvDefaults()
{
    Inputs inputs;
    inputs.priceEURPerKWh = 0.30;
    inputs.selfUseShare = 0.30;
    inputs.discountRate = 0.03;
    inputs.pv = {1800.0, 0.01, 0.0464, 0.5, 25};
    inputs.wind = {6000.0, 0.02, 0.0582, 0.0, 20};
    return inputs;
}

void compareOptional(const std::optional<double> &actual, const std::optional<double> &expected)
{
    QCOMPARE(actual.has_value(), expected.has_value());
    if (expected)
        QVERIFY2(std::abs(*actual - *expected) < 1e-9,
                 qPrintable(QString::number(*actual, 'g', 17)));
}

} // namespace

class TestEconomics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void yearlyValue_data()
    {
        QTest::addColumn<double>("energy");
        QTest::addColumn<double>("selfUse");
        QTest::addColumn<double>("expected");
        // 1000 (0.3 * 0.30 + 0.7 * 0.0582) = 1000 (0.09 + 0.04074)
        QTest::newRow("30 % self-used") << 1000.0 << 0.3 << 130.74;
        QTest::newRow("all self-used") << 1000.0 << 1.0 << 300.0;
        QTest::newRow("all fed in") << 1000.0 << 0.0 << 58.2;
        QTest::newRow("no energy") << 0.0 << 0.3 << 0.0;
    }

    void yearlyValue()
    {
        QFETCH(double, energy);
        QFETCH(double, selfUse);
        QFETCH(double, expected);
        Inputs inputs;
        inputs.priceEURPerKWh = 0.30;
        inputs.selfUseShare = selfUse;
        Technology wind;
        wind.feedInEURPerKWh = 0.0582;
        QCOMPARE_LT(std::abs(yearlyValueEUR(energy, inputs, wind) - expected), 1e-9);
    }

    void cashFlows()
    {
        // V - M = 40 and D / 10 = 50 for I = 1000 at 50 %: 90 in years 1-10, 40 after.
        const std::vector<double> flows = cashFlowsEUR(100.0, 60.0, 1000.0, technology(0.5, 12));
        QCOMPARE(flows.size(), std::size_t(12));
        QCOMPARE(flows.front(), 90.0);
        QCOMPARE(flows[9], 90.0);
        QCOMPARE(flows[10], 40.0);
        QCOMPARE(flows.back(), 40.0);
    }

    void payback_data()
    {
        QTest::addColumn<double>("investment");
        QTest::addColumn<std::vector<double>>("flows");
        QTest::addColumn<std::optional<double>>("expected");
        // 900 after three years, the last 100 of 300 a third into the fourth.
        QTest::newRow("inside a year")
            << 1000.0 << std::vector<double>(10, 300.0) << std::optional<double>(10.0 / 3.0);
        QTest::newRow("at a year's end")
            << 1000.0 << std::vector<double>(10, 250.0) << std::optional<double>(4.0);
        QTest::newRow("never within the life")
            << 1000.0 << std::vector<double>(10, 50.0) << std::optional<double>();
        // 90 a year with the deduction, 40 after: 900 after ten, 980 after twelve, and the
        // last 20 of 40 half into the thirteenth.
        std::vector<double> deduction(10, 90.0);
        deduction.resize(20, 40.0);
        QTest::newRow("after the deduction's years")
            << 1000.0 << deduction << std::optional<double>(12.5);
        // A loss first: -100, then 550 twice: 450 after two, 550 more needed, 1000 in three.
        QTest::newRow("a loss in the first year")
            << 1000.0 << std::vector<double>{-100.0, 550.0, 550.0, 550.0}
            << std::optional<double>(2.0 + 550.0 / 550.0);
        QTest::newRow("nothing invested")
            << 0.0 << std::vector<double>(5, 10.0) << std::optional<double>(0.0);
        QTest::newRow("losses only")
            << 1000.0 << std::vector<double>(20, -30.0) << std::optional<double>();
    }

    void payback()
    {
        QFETCH(double, investment);
        QFETCH(std::vector<double>, flows);
        QFETCH(std::optional<double>, expected);
        compareOptional(paybackYears(investment, flows), expected);
    }

    void netPresentValue_data()
    {
        QTest::addColumn<std::vector<double>>("flows");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("expected");
        // -1000 + 600 / 1.1 + 600 / 1.21 = -1000 + 545.4545... + 495.8677...
        QTest::newRow("two years at 10 %")
            << std::vector<double>{600.0, 600.0} << 0.1 << (-1000.0 + 600.0 / 1.1 + 600.0 / 1.21);
        QTest::newRow("no discount") << std::vector<double>(4, 200.0) << 0.0 << -200.0;
        QTest::newRow("no flows") << std::vector<double>{} << 0.03 << -1000.0;
    }

    void netPresentValue()
    {
        QFETCH(std::vector<double>, flows);
        QFETCH(double, rate);
        QFETCH(double, expected);
        QCOMPARE_LT(std::abs(netPresentValueEUR(1000.0, flows, rate) - expected), 1e-9);
    }

    void levelisedCost_data()
    {
        QTest::addColumn<double>("yearlyOm");
        QTest::addColumn<double>("energy");
        QTest::addColumn<double>("deduction");
        QTest::addColumn<int>("years");
        QTest::addColumn<double>("rate");
        QTest::addColumn<std::optional<double>>("expected");
        // Undiscounted: (1000 + 20 * 20 - 500) / (20 * 1000) = 900 / 20000.
        QTest::newRow("deduction, no discount")
            << 20.0 << 1000.0 << 0.5 << 20 << 0.0 << std::optional<double>(0.045);
        // (1000 + 10 / 1.1 + 10 / 1.21) / (100 / 1.1 + 100 / 1.21) = 1017.355... / 173.553...
        QTest::newRow("two years at 10 %")
            << 10.0 << 100.0 << 0.0 << 2 << 0.1
            << std::optional<double>((1000.0 + 10.0 / 1.1 + 10.0 / 1.21) /
                                     (100.0 / 1.1 + 100.0 / 1.21));
        // A life shorter than the instalments gets only its years' share: (1000 - 250) / 500.
        QTest::newRow("life inside the deduction")
            << 0.0 << 100.0 << 0.5 << 5 << 0.0 << std::optional<double>(1.5);
        QTest::newRow("zero energy") << 20.0 << 0.0 << 0.5 << 20 << 0.03 << std::optional<double>();
    }

    void levelisedCost()
    {
        QFETCH(double, yearlyOm);
        QFETCH(double, energy);
        QFETCH(double, deduction);
        QFETCH(int, years);
        QFETCH(double, rate);
        QFETCH(std::optional<double>, expected);
        compareOptional(
            levelisedCostEURPerKWh(1000.0, yearlyOm, energy, technology(deduction, years), rate),
            expected);
    }

    // 2 kWp making 2,800 kWh with the shipped defaults. I = 3600, M = 36, D / 10 = 180,
    // V = 2800 (0.09 + 0.7 * 0.0464) = 342.944, so C = 486.944 in years 1-10, 306.944 after.
    // Payback: 7 * 486.944 = 3408.608, then 191.392 / 486.944 of the eighth year. With the
    // annuity factors a(25) = (1 - 1.03^-25) / 0.03 = 17.413148 and a(10) = 8.530203:
    // NPV = -3600 + 306.944 a(25) + 180 a(10); LCOE = (3600 + 36 a(25) - 180 a(10)) /
    // (2800 a(25)).
    void evaluatePv()
    {
        const Inputs inputs = pvDefaults();
        const Result result = evaluate(inputs, inputs.pv, 2.0, {2800.0, 2520.0, 3080.0});
        const double a25 = (1.0 - std::pow(1.03, -25)) / 0.03;
        const double a10 = (1.0 - std::pow(1.03, -10)) / 0.03;
        QCOMPARE(result.investmentEUR, 3600.0);
        QCOMPARE_LT(std::abs(result.yearlyOmEUR - 36.0), 1e-9);
        QCOMPARE_LT(std::abs(result.yearlyValueEUR - 342.944), 1e-9);
        compareOptional(result.paybackYears, 7.0 + 191.392 / 486.944);
        QCOMPARE_LT(std::abs(result.npvEUR - (-3600.0 + 306.944 * a25 + 180.0 * a10)), 1e-6);
        compareOptional(result.lcoeEURPerKWh, (3600.0 + 36.0 * a25 - 180.0 * a10) / (2800.0 * a25));
        QVERIFY(std::abs(a25 - 17.413148) < 1e-6 && std::abs(a10 - 8.530203) < 1e-6);
        // The range: 3080 kWh pays back sooner, 2520 later, each on its own flows.
        // 3080: C = 3080 * 0.12248 - 36 + 180 = 521.2384; 6 years 3127.4304, then 472.5696.
        compareOptional(result.paybackFastYears, 6.0 + 472.5696 / 521.2384);
        // 2520: C = 2520 * 0.12248 - 36 + 180 = 452.6496; 7 years 3168.5472, then 431.4528.
        compareOptional(result.paybackSlowYears, 7.0 + 431.4528 / 452.6496);
    }

    // 2 kW of wind that makes nothing: upkeep 240 a year for 20 years and no deduction.
    void evaluateZeroEnergy()
    {
        const Inputs inputs = pvDefaults();
        const Result result = evaluate(inputs, inputs.wind, 2.0, {});
        const double a20 = (1.0 - std::pow(1.03, -20)) / 0.03;
        QCOMPARE(result.investmentEUR, 12000.0);
        QCOMPARE(result.yearlyValueEUR, 0.0);
        QCOMPARE(result.yearlyOmEUR, 240.0);
        QVERIFY(!result.paybackYears);
        QVERIFY(!result.paybackFastYears && !result.paybackSlowYears);
        QVERIFY(!result.lcoeEURPerKWh);
        QCOMPARE_LT(std::abs(result.npvEUR - (-12000.0 - 240.0 * a20)), 1e-6);
    }

    void invalidInputs_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("price") << u"priceEURPerKWh"_qs;
        QTest::newRow("self-use") << u"selfUseShare"_qs;
        QTest::newRow("discount") << u"discountRate"_qs;
        QTest::newRow("wind cost") << u"wind.costEURPerKW"_qs;
        QTest::newRow("pv deduction") << u"pv.deductionShare"_qs;
        QTest::newRow("pv life") << u"pv.years"_qs;
    }

    void invalidInputs()
    {
        QFETCH(QString, field);
        Inputs inputs = pvDefaults();
        QVERIFY(!invalidField(inputs));
        if (field == u"priceEURPerKWh")
            inputs.priceEURPerKWh = -0.01;
        else if (field == u"selfUseShare")
            inputs.selfUseShare = 1.01;
        else if (field == u"discountRate")
            inputs.discountRate = std::nan("");
        else if (field == u"wind.costEURPerKW")
            inputs.wind.costEURPerKW = -1.0;
        else if (field == u"pv.deductionShare")
            inputs.pv.deductionShare = 1.5;
        else
            inputs.pv.years = 0;
        QCOMPARE(invalidField(inputs).value_or(QString()), field);
    }
};

QTEST_APPLESS_MAIN(TestEconomics)
#include "tst_economics.moc"
