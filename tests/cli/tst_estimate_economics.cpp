// The estimator's money: its options, its "economics" recomputed here from the JSON's own
// energies and inputs, and the turbine "comparison".
#include "support/EstimatorRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <cmath>
#include <numbers>

namespace {

const QString shippedResources = QStringLiteral(VENTORIA_SOURCE_DIR "/resources");

struct Run
{
    int code = -1;
    QJsonObject json;
    QString err;
};

Run estimate(const QStringList &arguments)
{
    const EstimatorRun run = EstimatorRun::of(
        QStringLiteral(VENTORIA_ESTIMATE_PATH),
        QStringList{u"--resources"_qs, shippedResources, u"--lang"_qs, u"it"_qs} + arguments);
    return {run.code, QJsonDocument::fromJson(run.out).object(), run.err};
}

// The formulas written out year by year, apart from the engine's.
struct Expected
{
    double investment = 0.0;
    double value = 0.0;
    double om = 0.0;
    std::optional<double> payback;
    double npv = 0.0;
    std::optional<double> lcoe;
};

Expected recompute(double energy, double size, const QJsonObject &inputs, const QString &half)
{
    const QJsonObject t = inputs.value(half).toObject();
    const double p = inputs.value(u"priceEURPerKWh"_qs).toDouble();
    const double s = inputs.value(u"selfUseShare"_qs).toDouble();
    const double r = inputs.value(u"discountRate"_qs).toDouble();
    const double cost =
        t.value(half == u"wind" ? u"costEURPerKW"_qs : u"costEURPerKWp"_qs).toDouble();
    const double f = t.value(u"feedInEURPerKWh"_qs).toDouble();
    const double d = t.value(u"deductionShare"_qs).toDouble();
    const int n = t.value(u"years"_qs).toInt();
    Expected e;
    e.investment = cost * size;
    e.value = energy * (s * p + (1.0 - s) * f);
    e.om = t.value(u"omShare"_qs).toDouble() * e.investment;
    double cumulative = 0.0;
    double costs = e.investment;
    double energies = 0.0;
    e.npv = -e.investment;
    for (int year = 1; year <= n; ++year) {
        const double instalment = year <= 10 ? d * e.investment / 10.0 : 0.0;
        const double flow = e.value - e.om + instalment;
        const double discount = std::pow(1.0 + r, -year);
        if (!e.payback && cumulative + flow >= e.investment)
            e.payback = (year - 1) + (e.investment - cumulative) / flow;
        cumulative += flow;
        e.npv += flow * discount;
        costs += (e.om - instalment) * discount;
        energies += energy * discount;
    }
    if (energies > 0.0)
        e.lcoe = costs / energies;
    return e;
}

bool near(double a, double b)
{
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

bool sameOptional(const QJsonValue &actual, const std::optional<double> &expected)
{
    return expected ? actual.isDouble() && near(actual.toDouble(), *expected) : actual.isNull();
}

// The energy's range when the JSON has one, else the energy itself.
std::pair<double, double> rangeOf(const QJsonObject &half)
{
    const double energy = half.value(u"annualKWh"_qs).toDouble();
    const QJsonArray range = half.value(u"rangeKWh"_qs).toArray();
    if (range.size() != 2)
        return {energy, energy};
    return {range.at(0).toDouble(), range.at(1).toDouble()};
}

} // namespace

class TestEstimateEconomics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void economicsFollowTheFormulas_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QJsonObject>("changed"); // the inputs the options set, as shares
        QTest::newRow("Roma, defaults")
            << QStringList{u"--place"_qs, u"Roma (RM)"_qs} << QJsonObject{};
        QTest::newRow("Trapani, 2 x 3 kW, every option")
            << QStringList{u"--place"_qs,
                           u"Trapani (TP)"_qs,
                           u"--kw"_qs,
                           u"3"_qs,
                           u"--quantity"_qs,
                           u"2"_qs,
                           u"--pv-kwp"_qs,
                           u"4.5"_qs,
                           u"--price"_qs,
                           u"0.25"_qs,
                           u"--self-use"_qs,
                           u"60"_qs,
                           u"--cost-wind"_qs,
                           u"3500"_qs,
                           u"--cost-pv"_qs,
                           u"1400"_qs,
                           u"--deduction-wind"_qs,
                           u"36"_qs,
                           u"--deduction-pv"_qs,
                           u"36"_qs,
                           u"--discount"_qs,
                           u"0"_qs}
            << QJsonObject{{u"priceEURPerKWh"_qs, 0.25},     {u"selfUseShare"_qs, 0.6},
                           {u"discountRate"_qs, 0.0},        {u"wind.costEURPerKW"_qs, 3500.0},
                           {u"pv.costEURPerKWp"_qs, 1400.0}, {u"wind.deductionShare"_qs, 0.36},
                           {u"pv.deductionShare"_qs, 0.36}};
        QTest::newRow("a point in Berlin, all self-used")
            << QStringList{u"--point"_qs, u"52.52"_qs, u"13.405"_qs, u"--self-use"_qs, u"100"_qs}
            << QJsonObject{{u"selfUseShare"_qs, 1.0}};
    }

    void economicsFollowTheFormulas()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QJsonObject, changed);
        const Run run = estimate(arguments);
        QCOMPARE(run.code, 0);
        const QJsonObject economics = run.json.value(u"economics"_qs).toObject();
        const QJsonObject inputs = economics.value(u"inputs"_qs).toObject();
        QCOMPARE(inputs.value(u"sourcesDate"_qs).toString(), u"2026-12-19"_qs);
        for (auto it = changed.begin(); it != changed.end(); ++it) {
            const QStringList path = it.key().split(u'.');
            const QJsonValue given = path.size() == 1
                                         ? inputs.value(path[0])
                                         : inputs.value(path[0]).toObject().value(path[1]);
            QVERIFY2(near(given.toDouble(), it.value().toDouble()), qPrintable(it.key()));
        }
        const QJsonObject physical = run.json.value(u"physical"_qs).toObject();
        const QJsonObject wind = physical.value(u"wind"_qs).toObject();
        const QJsonObject pv = physical.value(u"pv"_qs).toObject();
        const double windSize =
            wind.value(u"ratedKW"_qs).toDouble() * double(wind.value(u"quantity"_qs).toInteger());
        for (const auto &[half, size, energies] :
             {std::tuple{u"wind"_qs, windSize, wind},
              std::tuple{u"pv"_qs, pv.value(u"kWp"_qs).toDouble(), pv}}) {
            const QJsonObject result = economics.value(half).toObject();
            const Expected e =
                recompute(energies.value(u"annualKWh"_qs).toDouble(), size, inputs, half);
            QVERIFY(near(result.value(u"investmentEUR"_qs).toDouble(), e.investment));
            QVERIFY(near(result.value(u"yearlyValueEUR"_qs).toDouble(), e.value));
            QVERIFY(near(result.value(u"yearlyOmEUR"_qs).toDouble(), e.om));
            QVERIFY2(sameOptional(result.value(u"paybackYears"_qs), e.payback), qPrintable(half));
            QVERIFY(near(result.value(u"npvEUR"_qs).toDouble(), e.npv));
            QVERIFY(sameOptional(result.value(u"lcoeEURPerKWh"_qs), e.lcoe));
            const auto [low, high] = rangeOf(energies);
            const QJsonArray range = result.value(u"paybackRangeYears"_qs).toArray();
            QCOMPARE(range.size(), 2);
            QVERIFY(sameOptional(range.at(0), recompute(high, size, inputs, half).payback));
            QVERIFY(sameOptional(range.at(1), recompute(low, size, inputs, half).payback));
        }
    }

    void comparisonListsEveryTurbine()
    {
        const Run run = estimate({u"--place"_qs, u"Trapani (TP)"_qs, u"--quantity"_qs, u"2"_qs,
                                  u"--hub"_qs, u"20"_qs, u"--compare"_qs});
        QCOMPARE(run.code, 0);
        const QJsonArray rows = run.json.value(u"comparison"_qs).toArray();
        // Every turbine the library lists.
        const EstimatorRun library =
            EstimatorRun::of(QStringLiteral(VENTORIA_ESTIMATE_PATH),
                             {u"--resources"_qs, shippedResources, u"--list-turbines"_qs});
        QCOMPARE(rows.size(), library.out.count('\n'));
        QVERIFY(rows.size() > 40);
        const QJsonObject wind =
            run.json.value(u"physical"_qs).toObject().value(u"wind"_qs).toObject();
        const QJsonObject economics =
            run.json.value(u"economics"_qs).toObject().value(u"wind"_qs).toObject();
        double previous = INFINITY;
        bool estimateFound = false;
        for (const auto &value : rows) {
            const QJsonObject row = value.toObject();
            const double energy = row.value(u"annualKWh"_qs).toDouble();
            const double rated = row.value(u"ratedKW"_qs).toDouble();
            const double rotor = row.value(u"rotorM"_qs).toDouble();
            QVERIFY(energy <= previous);
            previous = energy;
            QVERIFY(
                near(row.value(u"capacityFactor"_qs).toDouble(), energy / (rated * 2 * 8760.0)));
            QVERIFY(near(row.value(u"kWhPerM2"_qs).toDouble(),
                         energy / (2 * std::numbers::pi * rotor * rotor / 4.0)));
            const QJsonArray range = row.value(u"rangeKWh"_qs).toArray();
            QVERIFY(range.at(0).toDouble() <= energy && energy <= range.at(1).toDouble());
            QVERIFY(row.value(u"referencePowerKW"_qs).toDouble() > 0.0);
            if (row.value(u"turbine"_qs).toString() == wind.value(u"turbine"_qs).toString()) {
                estimateFound = true;
                QVERIFY(near(energy, wind.value(u"annualKWh"_qs).toDouble()));
                QCOMPARE(row.value(u"paybackYears"_qs), economics.value(u"paybackYears"_qs));
            }
        }
        QVERIFY(estimateFound);
        QVERIFY(!estimate({u"--place"_qs, u"Trapani (TP)"_qs}).json.contains(u"comparison"_qs));
    }

    void badValuesAreUsageErrors_data()
    {
        QTest::addColumn<QStringList>("option");
        QTest::newRow("negative price") << QStringList{u"--price"_qs, u"-0.1"_qs};
        QTest::newRow("price in cents") << QStringList{u"--price"_qs, u"30"_qs};
        QTest::newRow("self-use above 100") << QStringList{u"--self-use"_qs, u"101"_qs};
        QTest::newRow("cost not a number") << QStringList{u"--cost-wind"_qs, u"tanto"_qs};
        QTest::newRow("negative PV cost") << QStringList{u"--cost-pv"_qs, u"-1"_qs};
        QTest::newRow("deduction as a share") << QStringList{u"--deduction-pv"_qs, u"-0.5"_qs};
        QTest::newRow("wind deduction above 100") << QStringList{u"--deduction-wind"_qs, u"150"_qs};
        QTest::newRow("discount above 50") << QStringList{u"--discount"_qs, u"51"_qs};
        QTest::newRow("discount infinite") << QStringList{u"--discount"_qs, u"inf"_qs};
        QTest::newRow("no value") << QStringList{u"--discount"_qs};
        QTest::newRow("with a list") << QStringList{u"--list"_qs, u"--price"_qs, u"0.2"_qs};
    }

    void badValuesAreUsageErrors()
    {
        QFETCH(QStringList, option);
        const QStringList place = option.contains(u"--list"_qs)
                                      ? QStringList{}
                                      : QStringList{u"--place"_qs, u"Roma (RM)"_qs};
        const Run run = estimate(place + option);
        QCOMPARE(run.code, 2);
        // The message names the option at fault (or the mode it does not go with).
        QVERIFY2(run.err.contains(option.at(0)), qPrintable(run.err));
        QVERIFY(run.json.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEstimateEconomics)
#include "tst_estimate_economics.moc"
