#include "cli/PhysicalJson.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QJsonArray monthlyArray(const MonthlyValues &values)
{
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

} // namespace

QJsonValue physicalJson(const std::optional<PhysicalEstimate::Estimate> &estimate)
{
    if (!estimate)
        return QJsonValue(QJsonValue::Null);
    const PhysicalEstimate::Station &station = estimate->station;
    const PhysicalEstimate::Wind &wind = estimate->wind;
    const PhysicalEstimate::Pv &pv = estimate->pv;
    QJsonArray warnings;
    for (const PhysicalEstimate::Warning warning : estimate->warnings)
        warnings.append(PhysicalEstimate::warningCode(warning));
    return QJsonObject{
        {u"station"_qs,
         QJsonObject{
             {u"id"_qs, station.id},
             {u"name"_qs, station.name},
             {u"latitude"_qs, station.latitude},
             {u"longitude"_qs, station.longitude},
             {u"elevationM"_qs,
              station.elevationM ? QJsonValue(*station.elevationM) : QJsonValue(QJsonValue::Null)},
             {u"distanceKm"_qs, station.distanceKm},
         }},
        {u"wind"_qs,
         QJsonObject{
             {u"turbine"_qs, wind.turbine},
             {u"ratedKW"_qs, wind.ratedKW},
             {u"rotorM"_qs, wind.rotorM},
             {u"quantity"_qs, wind.quantity},
             {u"hubHeightM"_qs, wind.hubHeightM},
             {u"site"_qs, PhysicalWind::siteName(wind.site)},
             {u"roughnessM"_qs, wind.roughnessM},
             {u"weibullK"_qs, wind.weibullK},
             {u"lossFactor"_qs, wind.lossFactor},
             {u"monthlyKWh"_qs, monthlyArray(wind.monthlyKWh)},
             {u"annualKWh"_qs, wind.annualKWh},
             {u"capacityFactor"_qs, wind.capacityFactor},
             {u"rangeKWh"_qs, QJsonArray{wind.rangeKWh[0], wind.rangeKWh[1]}},
             {u"referencePowerKW"_qs, wind.referencePowerKW},
             {u"referenceAnnualKWh"_qs, wind.referenceAnnualKWh},
         }},
        {u"pv"_qs,
         QJsonObject{
             {u"kWp"_qs, pv.kWp},
             {u"tiltDeg"_qs, pv.tiltDeg},
             {u"azimuthDeg"_qs, pv.azimuthDeg},
             {u"monthlyKWh"_qs, monthlyArray(pv.monthlyKWh)},
             {u"annualKWh"_qs, pv.annualKWh},
             {u"specificYield"_qs, pv.specificYield},
             {u"rangeKWh"_qs, QJsonArray{pv.rangeKWh[0], pv.rangeKWh[1]}},
         }},
        {u"warnings"_qs, warnings},
    };
}
