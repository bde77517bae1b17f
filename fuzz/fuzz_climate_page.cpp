// The climate page (the three chart addresses) and the three chart-data parsers.
#include "FuzzSupport.h"
#include "engine/RuleEstimate.h"
#include "online/meteoblue/MeteoblueParsing.h"

#include <algorithm>

namespace {

void checkChartAddress(const QString &address)
{
    FuzzSupport::check(address.startsWith(u"https:"_qs), "a chart address gets its scheme");
}

void checkPage(const QByteArray &input)
{
    const ServiceResult<QString> page = MeteoblueParsing::decodePage(input);
    if (!page)
        return;
    const auto endpoints = MeteoblueParsing::findClimateEndpoints(page.value());
    if (!endpoints)
        return;
    checkChartAddress(endpoints.value().windSpeeds);
    checkChartAddress(endpoints.value().windRose);
    if (endpoints.value().cloudCoverage)
        checkChartAddress(*endpoints.value().cloudCoverage);
}

void checkCharts(const QByteArray &input)
{
    const ServiceResult<QJsonObject> json = MeteoblueParsing::decodeJsonObject(input);
    if (!json)
        return;

    const WindDistribution distribution = MeteoblueParsing::parseWindSpeedsJSON(json.value());
    FuzzSupport::check(distribution.size() == 12, "twelve months");
    for (qsizetype i = 0; i < 12; ++i) {
        const QList<int> counts = distribution.value(RuleEstimate::months()[i]);
        FuzzSupport::check(counts.size() == 7, "seven speed classes a month");
        long long total = 0;
        for (const int count : counts) {
            FuzzSupport::check(count >= 0, "no negative day count");
            total += count;
        }
        FuzzSupport::check(total == RuleEstimate::daysInMonth()[i],
                           "a month's counts add up to its days");
    }

    const WindRoseData rose = MeteoblueParsing::parseWindRoseJSON(json.value());
    FuzzSupport::check(rose.size() == 16, "sixteen sectors");
    for (auto it = rose.cbegin(); it != rose.cend(); ++it) {
        FuzzSupport::check(it.key() >= 0 && it.key() < 16 && it->size() == 7,
                           "seven speed classes a sector");
        FuzzSupport::check(
            std::all_of(it->begin(), it->end(), [](int count) { return count >= 0; }),
            "no negative wind-rose count");
    }

    const std::optional<SolarData> solar = MeteoblueParsing::parseCloudCoverageJSON(json.value());
    if (solar) {
        FuzzSupport::check(solar->sunny.size() == 12 && solar->partlyCloudy.size() == 12 &&
                               solar->overcast.size() == 12 && solar->precip.size() == 12,
                           "twelve months of sky conditions");
        for (const QList<double> *days :
             {&solar->sunny, &solar->partlyCloudy, &solar->overcast, &solar->precip})
            FuzzSupport::check(
                std::all_of(days->begin(), days->end(), [](double value) { return value >= 0; }),
                "no negative day count of the sky");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    checkPage(input);
    checkCharts(input);
    return 0;
}
