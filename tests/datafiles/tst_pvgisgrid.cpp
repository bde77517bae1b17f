// The PV estimate on the shipped climatology against PVGIS 5.2 on a European grid
// (../shared/data/pvgis-grid-europe, optimal angles, crystalline silicon, 14 % loss). Only
// lowland nodes count: a climate station within 50 km, at most 400 m high, since PVGIS
// includes the terrain horizon. Skipped when the grid is not at hand.
#include "datafiles/PhysicalData.h"
#include "engine/PhysicalEstimate.h"

#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString kResources = QStringLiteral(VENTORIA_SOURCE_DIR "/resources");
const QString kGrid = QStringLiteral(VENTORIA_TEST_DATA_DIR "/pvgis52_grid_half_a.csv");
constexpr double lowlandDistanceKm = 50.0;
constexpr double lowlandElevationM = 400.0;

struct Node
{
    double latitude = 0.0;
    double longitude = 0.0;
    MonthlyValues pvgis{};
    MonthlyValues ours{};
    double pvgisYear = 0.0;
    double oursYear = 0.0;
};

// "Dec + Jan" as one ratio, since single winter months are small.
double winterRatio(const Node &node)
{
    return (node.ours[0] + node.ours[11]) / (node.pvgis[0] + node.pvgis[11]);
}

double quantile(std::vector<double> values, double q)
{
    std::sort(values.begin(), values.end());
    const double position = q * double(values.size() - 1);
    const auto below = std::size_t(std::floor(position));
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (position - double(below));
}

double median(const std::vector<double> &values)
{
    return quantile(values, 0.5);
}

} // namespace

class TestPvgisGrid : public QObject
{
    Q_OBJECT

    PhysicalData m_data{ResourceRoot(kResources)};
    std::vector<Node> m_nodes; // the lowland ones

    // The ratio ours / PVGIS of each node between the latitudes: "year", "winter" (Dec + Jan)
    // or the month "1" to "12".
    std::vector<double> ratios(const QString &quantity, double minLat, double maxLat) const
    {
        std::vector<double> result;
        for (const Node &node : m_nodes) {
            if (node.latitude < minLat || node.latitude > maxLat)
                continue;
            if (quantity == u"year"_qs) {
                result.push_back(node.oursYear / node.pvgisYear);
            } else if (quantity == u"winter"_qs) {
                result.push_back(winterRatio(node));
            } else {
                const auto m = std::size_t(quantity.toInt() - 1);
                if (node.pvgis[m] > 0.0)
                    result.push_back(node.ours[m] / node.pvgis[m]);
            }
        }
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QFile file(kGrid);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            QSKIP("The PVGIS grid is not at hand");
        const ClimateStations &stations = m_data.stations();
        QVERIFY(!stations.empty());
        const Turbine turbine = *m_data.presetTurbine(2.0);
        QTextStream in(&file);
        in.readLine();
        while (!in.atEnd()) {
            const QStringList fields = in.readLine().split(u',');
            QCOMPARE(fields.size(), 15);
            Node node;
            node.latitude = fields[0].toDouble();
            node.longitude = fields[1].toDouble();
            node.pvgisYear = fields[2].toDouble();
            for (std::size_t m = 0; m < 12; ++m)
                node.pvgis[m] = fields[qsizetype(m) + 3].toDouble();
            const PhysicalEstimate::Place place{node.latitude, node.longitude, {}};
            const std::optional<StationMatch> match =
                PhysicalEstimate::chooseStation(stations, place);
            if (!match || match->distanceKm > lowlandDistanceKm)
                continue;
            const std::optional<double> elevation = stations.station(match->index).elevationM;
            if (!elevation || *elevation > lowlandElevationM)
                continue;
            PhysicalEstimate::Options options;
            options.turbine = turbine;
            const auto estimate = PhysicalEstimate::estimate(stations, place, options);
            QVERIFY(estimate);
            node.ours = estimate->pv.monthlyKWh;
            node.oursYear = estimate->pv.annualKWh;
            m_nodes.push_back(node);
        }
        QVERIFY2(m_nodes.size() > 100, qPrintable(QString::number(m_nodes.size())));

        // The figures the README and the range quote.
        QString table =
            u"lowland nodes %1 (bands include both ends)\nband     n  year  winter\n"_qs.arg(
                m_nodes.size());
        for (const auto &[lo, hi] : {std::pair{34.0, 46.0}, {46.0, 58.0}, {58.0, 72.0}}) {
            const std::vector<double> year = ratios(u"year"_qs, lo, hi);
            table += u"%1-%2 %3 %4 %5\n"_qs.arg(lo)
                         .arg(hi)
                         .arg(year.size(), 3)
                         .arg(median(year), 0, 'f', 3)
                         .arg(median(ratios(u"winter"_qs, lo, hi)), 0, 'f', 3);
        }
        const std::vector<double> year = ratios(u"year"_qs, -90.0, 90.0);
        const auto within = std::count_if(year.begin(), year.end(),
                                          [](double r) { return std::abs(r - 1.0) <= 0.10; });
        table += u"all: median %1, within 10 %: %2, p10 %3, p90 %4\nmonths 34-58:"_qs
                     .arg(median(year), 0, 'f', 3)
                     .arg(double(within) / double(year.size()), 0, 'f', 3)
                     .arg(quantile(year, 0.1), 0, 'f', 4)
                     .arg(quantile(year, 0.9), 0, 'f', 4);
        for (int m = 1; m <= 12; ++m)
            table += u" %1"_qs.arg(median(ratios(QString::number(m), 34.0, 58.0)), 0, 'f', 3);
        qInfo().noquote() << table;
    }

    // The median ratio ours / PVGIS of a quantity over a latitude band.
    void medianRatios_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<double>("minLat");
        QTest::addColumn<double>("maxLat");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("year, all nodes") << u"year"_qs << -90.0 << 90.0 << 0.97 << 1.03;
        QTest::newRow("year, 34-46 N") << u"year"_qs << 34.0 << 46.0 << 0.95 << 1.05;
        QTest::newRow("year, 46-58 N") << u"year"_qs << 46.0 << 58.0 << 0.95 << 1.05;
        QTest::newRow("Dec + Jan, 34-46 N") << u"winter"_qs << 34.0 << 46.0 << 0.85 << 1.15;
        QTest::newRow("Dec + Jan, 46-58 N") << u"winter"_qs << 46.0 << 58.0 << 0.85 << 1.15;
        for (int m = 1; m <= 12; ++m) {
            QTest::addRow("month %d, 34-58 N", m)
                << QString::number(m) << 34.0 << 58.0 << 0.85 << 1.15;
        }
    }
    void medianRatios()
    {
        QFETCH(QString, quantity);
        QFETCH(double, minLat);
        QFETCH(double, maxLat);
        QFETCH(double, low);
        QFETCH(double, high);
        const std::vector<double> values = ratios(quantity, minLat, maxLat);
        QVERIFY(values.size() >= 20);
        const double typical = median(values);
        QVERIFY2(typical >= low && typical <= high, qPrintable(QString::number(typical)));
    }

    void mostNodesWithinTenPercent()
    {
        const std::vector<double> year = ratios(u"year"_qs, -90.0, 90.0);
        const auto within = std::count_if(year.begin(), year.end(),
                                          [](double r) { return std::abs(r - 1.0) <= 0.10; });
        const double share = double(within) / double(year.size());
        QVERIFY2(share >= 0.85, qPrintable(QString::number(share)));
    }

    // The range the estimate states is the spread of this comparison: its constants are the
    // 10th and 90th percentiles of the yearly ratio, to the third decimal.
    void rangeConstantsAreThisValidation()
    {
        const std::vector<double> year = ratios(u"year"_qs, -90.0, 90.0);
        QVERIFY2(std::abs(quantile(year, 0.1) - PhysicalEstimate::pvRatioP10) < 0.0005,
                 qPrintable(QString::number(quantile(year, 0.1), 'f', 4)));
        QVERIFY2(std::abs(quantile(year, 0.9) - PhysicalEstimate::pvRatioP90) < 0.0005,
                 qPrintable(QString::number(quantile(year, 0.9), 'f', 4)));
    }
};

QTEST_GUILESS_MAIN(TestPvgisGrid)
#include "tst_pvgisgrid.moc"
