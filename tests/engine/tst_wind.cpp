#include "engine/RuleEstimate.h"
#include "engine/WindRange.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <numeric>
#include <optional>

using namespace RuleEstimate;
using OptionalDouble = std::optional<double>;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The yield whose base mean speed is the opposite of that of `kwh`.
double mirroredYield(double kwh)
{
    return 2.0 * 2800.0 - 2.0 * 8.0 * 3100.0 / 12.0 - kwh;
}

} // namespace

class TestWind : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void monthlyFactors_data();
    void monthlyFactors();
    void lazioDistribution_data();
    void lazioDistribution();
    void trentinoDistribution();
    void productionOfWorkedDistributions_data();
    void productionOfWorkedDistributions();
    void everyMonthAddsUpToItsLength_data();
    void everyMonthAddsUpToItsLength();
    void negativeMeanMirrorsPositiveMean_data();
    void negativeMeanMirrorsPositiveMean();
    void unusableScaleGivesNoClassCounts_data();
    void unusableScaleGivesNoClassCounts();
    void generatorFirstStates();
    void roseWithSeedZero();
    void roseSeedIsStableFnv1a_data();
    void roseSeedIsStableFnv1a();
    void roseUsesLabelSeed();
    void prevailingSectors_data();
    void prevailingSectors();
    void roseShapeForAnyYield_data();
    void roseShapeForAnyYield();
    void productionRule_data();
    void productionRule();
};

void TestWind::monthlyFactors_data()
{
    QTest::addColumn<OptionalDouble>("lat");
    QTest::addColumn<OptionalDouble>("lon");
    QTest::addColumn<QString>("region");
    QTest::addColumn<bool>("alpine");

    QTest::newRow("north-west") << OptionalDouble(46.0) << OptionalDouble(11.0) << u"Lombardia"_qs
                                << true;
    QTest::newRow("north, longitude limit")
        << OptionalDouble(46.0) << OptionalDouble(12.0) << u"Lombardia"_qs << false;
    QTest::newRow("north, no longitude")
        << OptionalDouble(46.0) << OptionalDouble() << u"Veneto"_qs << true;
    QTest::newRow("latitude limit itself")
        << OptionalDouble(45.8) << OptionalDouble(11.0) << u"Lombardia"_qs << false;
    QTest::newRow("Rome") << OptionalDouble(41.9) << OptionalDouble(12.5) << u"Lazio"_qs << false;
    QTest::newRow("no latitude") << OptionalDouble() << OptionalDouble(11.0) << u"Piemonte"_qs
                                 << false;
    QTest::newRow("valle keyword")
        << OptionalDouble() << OptionalDouble() << u"Valle d'Aosta"_qs << true;
    QTest::newRow("trentino in capitals")
        << OptionalDouble() << OptionalDouble() << u"TRENTINO-ALTO ADIGE"_qs << true;
    QTest::newRow("keyword beats southern latitude")
        << OptionalDouble(38.0) << OptionalDouble(15.0) << u"Trentino"_qs << true;
    QTest::newRow("NaN latitude") << OptionalDouble(notANumber) << OptionalDouble() << u"Lazio"_qs
                                  << false;
}

void TestWind::monthlyFactors()
{
    QFETCH(OptionalDouble, lat);
    QFETCH(OptionalDouble, lon);
    QFETCH(QString, region);
    QFETCH(bool, alpine);

    const QList<double> defaults{1.12, 1.18, 1.15, 1.08, 0.96, 0.86,
                                 0.8,  0.84, 0.9,  1.02, 1.05, 1.09};
    const QList<double> alpineFactors{0.75, 0.85, 1.15, 1.25, 1.2,  1.15,
                                      1.1,  1.05, 0.95, 0.9,  0.85, 0.75};
    QCOMPARE(RuleEstimate::monthlyFactors(lat, lon, region), alpine ? alpineFactors : defaults);
}

void TestWind::lazioDistribution_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QList<int>>("counts");

    QTest::newRow("Gen") << u"Gen"_qs << QList<int>{1, 6, 12, 11, 1, 0, 0};
    QTest::newRow("Feb") << u"Feb"_qs << QList<int>{1, 5, 10, 11, 1, 0, 0};
    QTest::newRow("Mar") << u"Mar"_qs << QList<int>{1, 5, 13, 11, 1, 0, 0};
    QTest::newRow("Apr") << u"Apr"_qs << QList<int>{1, 6, 13, 10, 0, 0, 0};
    QTest::newRow("Mag") << u"Mag"_qs << QList<int>{2, 7, 14, 8, 0, 0, 0};
    QTest::newRow("Giu") << u"Giu"_qs << QList<int>{2, 8, 14, 6, 0, 0, 0};
    QTest::newRow("Lug") << u"Lug"_qs << QList<int>{2, 10, 14, 5, 0, 0, 0};
    QTest::newRow("Ago") << u"Ago"_qs << QList<int>{2, 9, 15, 5, 0, 0, 0};
    QTest::newRow("Set") << u"Set"_qs << QList<int>{2, 8, 13, 7, 0, 0, 0};
    QTest::newRow("Ott") << u"Ott"_qs << QList<int>{1, 6, 15, 9, 0, 0, 0};
    QTest::newRow("Nov") << u"Nov"_qs << QList<int>{1, 6, 13, 10, 0, 0, 0};
    QTest::newRow("Dic") << u"Dic"_qs << QList<int>{1, 6, 13, 11, 0, 0, 0};
}

void TestWind::lazioDistribution()
{
    QFETCH(QString, month);
    QFETCH(QList<int>, counts);

    const WindDistribution dist = calculateMonthlyWindDistribution(2800, 41.9, 12.5, u"Lazio"_qs);
    QCOMPARE(dist.keys().size(), 12);
    QCOMPARE(dist.value(month), counts);
}

void TestWind::trentinoDistribution()
{
    const WindDistribution dist =
        calculateMonthlyWindDistribution(5900, 46.07, 11.12, u"Trentino-Alto Adige"_qs);
    QCOMPARE(dist.value(u"Gen"_qs), (QList<int>{0, 2, 7, 15, 6, 1, 0}));
    QCOMPARE(dist.value(u"Apr"_qs), (QList<int>{0, 1, 3, 8, 8, 6, 4}));
}

void TestWind::productionOfWorkedDistributions_data()
{
    QTest::addColumn<double>("kwh");
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("kw");
    QTest::addColumn<double>("production");

    QTest::newRow("Lazio 1 kW") << 2800.0 << u"Lazio"_qs << 1 << 1360.0;
    QTest::newRow("Lazio 2 kW") << 2800.0 << u"Lazio"_qs << 2 << 2720.0;
    QTest::newRow("Lazio 3 kW") << 2800.0 << u"Lazio"_qs << 3 << 3960.0;
    QTest::newRow("trentino 1 kW") << 5900.0 << u"trentino"_qs << 1 << 5461.0;
    QTest::newRow("trentino 2 kW") << 5900.0 << u"trentino"_qs << 2 << 10922.0;
    QTest::newRow("trentino 3 kW") << 5900.0 << u"trentino"_qs << 3 << 14856.0;
}

void TestWind::productionOfWorkedDistributions()
{
    QFETCH(double, kwh);
    QFETCH(QString, region);
    QFETCH(int, kw);
    QFETCH(double, production);

    const WindDistribution dist = calculateMonthlyWindDistribution(kwh, 41.9, 12.5, region);
    QCOMPARE(calculateProductionFromDistribution(dist, kw), production);
}

void TestWind::everyMonthAddsUpToItsLength_data()
{
    QTest::addColumn<double>("kwh");
    QTest::addColumn<QString>("region");

    QTest::newRow("2800 default") << 2800.0 << u"Lazio"_qs;
    QTest::newRow("5900 alpine") << 5900.0 << u"Valle d'Aosta"_qs;
    QTest::newRow("no yield") << 0.0 << u"Puglia"_qs;
    QTest::newRow("strong") << 25000.0 << u"Sardegna"_qs;
    QTest::newRow("negative") << -5000.0 << u"Sicilia"_qs;
    QTest::newRow("NaN") << notANumber << u"Lazio"_qs;
    QTest::newRow("infinite") << inf << u"Lazio"_qs;
}

void TestWind::everyMonthAddsUpToItsLength()
{
    QFETCH(double, kwh);
    QFETCH(QString, region);

    const WindDistribution dist = calculateMonthlyWindDistribution(kwh, 44.0, 10.0, region);
    QCOMPARE(dist.size(), 12);
    for (int m = 0; m < 12; ++m) {
        const QList<int> counts = dist.value(months()[m]);
        QCOMPARE(counts.size(), WindRange::classCount);
        QCOMPARE(std::accumulate(counts.begin(), counts.end(), 0), daysInMonth()[m]);
        for (int count : counts)
            QVERIFY(count >= 0);
    }
}

void TestWind::negativeMeanMirrorsPositiveMean_data()
{
    QTest::addColumn<double>("kwh");

    QTest::newRow("no yield, mean -2.84") << 0.0;
    QTest::newRow("mean -8") << mirroredYield(2800.0);
    QTest::newRow("mean -20") << mirroredYield(5900.0);
}

void TestWind::negativeMeanMirrorsPositiveMean()
{
    QFETCH(double, kwh);

    QCOMPARE(calculateMonthlyWindDistribution(kwh, 41.9, 12.5, u"Lazio"_qs),
             calculateMonthlyWindDistribution(mirroredYield(kwh), 41.9, 12.5, u"Lazio"_qs));
    QCOMPARE(calculateWindRoseDataWithSeed(3, kwh, u"Lazio"_qs),
             calculateWindRoseDataWithSeed(3, mirroredYield(kwh), u"Lazio"_qs));
}

void TestWind::unusableScaleGivesNoClassCounts_data()
{
    QTest::addColumn<double>("kwh");

    // A yield whose mean speed computes to exactly zero.
    const double zeroMeanYield = 2800.0 - 8.0 * 3100.0 / 12.0;
    QVERIFY((zeroMeanYield - 2800.0) / 3100.0 * 12.0 + 8.0 == 0.0);
    QTest::newRow("zero mean") << zeroMeanYield;
    QTest::newRow("NaN") << notANumber;
}

void TestWind::unusableScaleGivesNoClassCounts()
{
    QFETCH(double, kwh);

    // No class gets a share; the correction then puts the whole total into the first class.
    const WindDistribution dist = calculateMonthlyWindDistribution(kwh, 41.9, 12.5, u"Lazio"_qs);
    for (int m = 0; m < 12; ++m)
        QCOMPARE(dist.value(months()[m]), (QList<int>{daysInMonth()[m], 0, 0, 0, 0, 0, 0}));

    const WindRoseData rose = calculateWindRoseDataWithSeed(0, kwh, QString());
    QCOMPARE(rose.size(), 16);
    for (auto it = rose.begin(); it != rose.end(); ++it)
        QCOMPARE(it.value().mid(1), QList<int>(6, 0));
    QCOMPARE(rose.value(14).first(), 1882);
    QCOMPARE(calculateProductionFromDistribution(dist, 1), 0.0);
}

void TestWind::generatorFirstStates()
{
    std::uint64_t state = 0;
    QList<std::uint64_t> states;
    for (int i = 0; i < 5; ++i) {
        state = roseGeneratorStep(state);
        states.append(state);
    }
    QCOMPARE(states, (QList<std::uint64_t>{12345, 1406932606, 654583775, 1449466924, 229283573}));
    // Only the lowest 31 bits of a state count.
    QCOMPARE(roseGeneratorStep(std::uint64_t{1} << 40), std::uint64_t{12345});
    QCOMPARE(roseGeneratorStep(~std::uint64_t{0}), roseGeneratorStep(0x7fffffff));
}

void TestWind::roseWithSeedZero()
{
    const WindRoseData rose = calculateWindRoseDataWithSeed(0, 2800, u"Piemonte"_qs);
    const QList<int> hours{143, 237, 187, 240, 158, 749, 1781, 671,
                           261, 168, 186, 235, 256, 928, 1882, 679};
    QCOMPARE(rose.keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    int total = 0;
    for (int sector = 0; sector < 16; ++sector) {
        const QList<int> counts = rose.value(sector);
        QCOMPARE(counts.size(), WindRange::classCount);
        QCOMPARE(std::accumulate(counts.begin(), counts.end(), 0), hours[sector]);
        total += hours[sector];
    }
    QCOMPARE(total, 8761);
    QCOMPARE(rose.value(14), (QList<int>{54, 259, 659, 807, 100, 3, 0}));
    // Seeds that agree in their lowest 31 bits give the same rose.
    QCOMPARE(calculateWindRoseDataWithSeed(std::uint64_t{1} << 31, 2800, u"Piemonte"_qs), rose);
}

void TestWind::roseSeedIsStableFnv1a_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<quint64>("seed");

    QTest::newRow("empty") << QString() << Q_UINT64_C(3750763034362895579);
    QTest::newRow("ascii") << u"Roma (RM)"_qs << Q_UINT64_C(4620674460088086232);
    QTest::newRow("accented, UTF-8 bytes") << u"Forlì (FC)"_qs << Q_UINT64_C(3731660225747666993);
}

void TestWind::roseSeedIsStableFnv1a()
{
    QFETCH(QString, label);
    QFETCH(quint64, seed);

    QCOMPARE(roseSeed(label), seed);
}

void TestWind::roseUsesLabelSeed()
{
    const QString label = u"Roma (RM)"_qs;
    const WindRoseData rose = calculateWindRoseData(label, 2800, 41.9, 12.5, u"Lazio"_qs);
    QCOMPARE(rose, calculateWindRoseDataWithSeed(roseSeed(label), 2800, u"Lazio"_qs));
    // Coordinates do not shape the rose.
    QCOMPARE(calculateWindRoseData(label, 2800, std::nullopt, std::nullopt, u"Lazio"_qs), rose);
    QVERIFY(calculateWindRoseData(u"Milano (MI)"_qs, 2800, 41.9, 12.5, u"Lazio"_qs) != rose);
}

void TestWind::prevailingSectors_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");

    QTest::newRow("Sardegna") << u"Sardegna"_qs << 12 << 14;
    QTest::newRow("capitals") << u"SARDEGNA"_qs << 12 << 14;
    QTest::newRow("Sicilia") << u"Sicilia"_qs << 6 << 14;
    QTest::newRow("Liguria, sector 0") << u"Liguria"_qs << 0 << 10;
    QTest::newRow("Friuli") << u"Friuli-Venezia Giulia"_qs << 2 << 6;
    QTest::newRow("no keyword") << u"Lazio"_qs << 6 << 14;
    QTest::newRow("table order decides") << u"friuli e sicilia"_qs << 6 << 14;
}

void TestWind::prevailingSectors()
{
    QFETCH(QString, region);
    QFETCH(int, a);
    QFETCH(int, b);

    for (std::uint64_t seed : {std::uint64_t{0}, std::uint64_t{42}, roseSeed(region)}) {
        const WindRoseData rose = calculateWindRoseDataWithSeed(seed, 2800, region);
        QList<int> hours;
        for (const QList<int> &counts : rose)
            hours.append(std::accumulate(counts.begin(), counts.end(), 0));
        QList<int> sorted = hours;
        std::sort(sorted.begin(), sorted.end(), std::greater<>());
        QList<int> largest{int(hours.indexOf(sorted[0])), int(hours.indexOf(sorted[1]))};
        std::sort(largest.begin(), largest.end());
        QCOMPARE(largest, (QList<int>{a, b}));
    }
}

void TestWind::roseShapeForAnyYield_data()
{
    QTest::addColumn<double>("kwh");

    QTest::newRow("no yield") << 0.0;
    QTest::newRow("strong") << 5900.0;
    QTest::newRow("huge") << 1e12;
    QTest::newRow("negative infinity") << -inf;
}

void TestWind::roseShapeForAnyYield()
{
    QFETCH(double, kwh);

    const WindRoseData rose = calculateWindRoseDataWithSeed(12345, kwh, u"Liguria"_qs);
    QCOMPARE(rose.size(), 16);
    int total = 0;
    for (const QList<int> &counts : rose) {
        QCOMPARE(counts.size(), WindRange::classCount);
        for (int count : counts)
            QVERIFY(count >= 0);
        total += std::accumulate(counts.begin(), counts.end(), 0);
    }
    QVERIFY(std::abs(total - 8760) <= 8);
}

void TestWind::productionRule_data()
{
    QTest::addColumn<WindDistribution>("dist");
    QTest::addColumn<int>("kw");
    QTest::addColumn<double>("production");

    const WindDistribution oneDayInClass2{{u"Gen"_qs, {0, 0, 1, 0, 0, 0, 0}}};
    QTest::newRow("empty") << WindDistribution() << 1 << 0.0;
    QTest::newRow("class 2, 1 kW: 0.25 rounds down") << oneDayInClass2 << 1 << 0.0;
    QTest::newRow("class 2, 2 kW: 0.5 rounds up") << oneDayInClass2 << 2 << 1.0;
    QTest::newRow("class 2, 3 kW: nothing") << oneDayInClass2 << 3 << 0.0;

    const WindDistribution upperClasses{{u"Gen"_qs, {5, 5, 0, 1, 1, 1, 1}}};
    QTest::newRow("upper classes, 1 kW") << upperClasses << 1 << 12.0 + 24.0 + 48.0;
    QTest::newRow("upper classes, 2 kW") << upperClasses << 2 << 24.0 + 48.0 + 96.0;
    QTest::newRow("upper classes, 3 kW: 2 x 24 above 30 km/h")
        << upperClasses << 3 << 36.0 + 72.0 + 96.0;
    QTest::newRow("other size uses the 3 kW row") << upperClasses << 5 << 36.0 + 72.0 + 96.0;
    QTest::newRow("size 0 uses the 3 kW row") << upperClasses << 0 << 36.0 + 72.0 + 96.0;

    const WindDistribution anyKeys{{u"Gen"_qs, {0, 0, 0, 1, 0, 0, 0}},
                                   {u"January"_qs, {0, 0, 0, 1, 0, 0, 0}}};
    QTest::newRow("every key counts") << anyKeys << 1 << 24.0;

    const WindDistribution shortLists{{u"Gen"_qs, {0, 0, 0, 1}}, {u"Feb"_qs, {}}};
    QTest::newRow("short lists: missing classes count as zero") << shortLists << 2 << 24.0;

    const WindDistribution longList{{u"Gen"_qs, {0, 0, 0, 1, 0, 0, 0, 100}}};
    QTest::newRow("entries beyond seven ignored") << longList << 1 << 12.0;

    const WindDistribution big{{u"Gen"_qs, {0, 0, 0, 0, 0, 2000000000, 2000000000}}};
    QTest::newRow("no integer overflow") << big << 1 << 4000000000.0 * 24.0;
}

void TestWind::productionRule()
{
    QFETCH(WindDistribution, dist);
    QFETCH(int, kw);
    QFETCH(double, production);

    QCOMPARE(calculateProductionFromDistribution(dist, kw), production);
}

QTEST_GUILESS_MAIN(TestWind)
#include "tst_wind.moc"
