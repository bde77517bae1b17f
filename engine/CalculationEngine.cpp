#include "engine/CalculationEngine.h"

// Placeholder bodies until the estimation lands.
namespace CalculationEngine {

const QList<QString> &months()
{
    static const QList<QString> table{u"Gen"_qs, u"Feb"_qs, u"Mar"_qs, u"Apr"_qs,
                                      u"Mag"_qs, u"Giu"_qs, u"Lug"_qs, u"Ago"_qs,
                                      u"Set"_qs, u"Ott"_qs, u"Nov"_qs, u"Dic"_qs};
    return table;
}

const QList<int> &daysInMonth()
{
    static const QList<int> table{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return table;
}

QList<double> getMonthlyFactors(std::optional<double>, std::optional<double>, const QString &)
{
    return QList<double>(12, 1.0);
}

WindDistribution calculateMonthlyWindDistribution(double, std::optional<double>,
                                                  std::optional<double>, const QString &)
{
    WindDistribution result;
    for (const QString &month : months())
        result.insert(month, QList<int>(7, 0));
    return result;
}

WindRoseData calculateWindRoseDataWithSeed(std::uint64_t, double)
{
    WindRoseData result;
    for (int sector = 0; sector < 16; ++sector)
        result.insert(sector, QList<int>(7, 0));
    return result;
}

std::uint64_t roseSeed(const QString &)
{
    return 0;
}

WindRoseData calculateWindRoseData(const QString &cityLabel, double kwh, std::optional<double>,
                                   std::optional<double>, const QString &)
{
    return calculateWindRoseDataWithSeed(roseSeed(cityLabel), kwh);
}

double calculateProductionFromDistribution(const WindDistribution &, int)
{
    return 0.0;
}

QColor getWindColor(double)
{
    return QColor(Qt::gray);
}

SolarData calculateOfflineSolarData(std::optional<double>, std::optional<double>, const QString &)
{
    return SolarData(QList<double>(12, 0.0), QList<double>(12, 0.0), QList<double>(12, 0.0),
                     QList<double>(12, 0.0));
}

double calculateSolarProduction(const SolarData &, int)
{
    return 0.0;
}

QString formatKWh(double value)
{
    return QString::number(value, 'f', 0);
}

} // namespace CalculationEngine
