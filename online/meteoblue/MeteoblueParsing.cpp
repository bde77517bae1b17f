#include "online/meteoblue/MeteoblueParsing.h"

#include "engine/RuleEstimate.h"
#include "online/http/Addresses.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h> // NOLINT(modernize-deprecated-headers): newlocale is POSIX, not C++
#include <numeric>
#include <vector>

namespace MeteoblueParsing {

namespace {

constexpr int classCount = 7;
constexpr int monthCount = 12;
constexpr int sectorCount = 16;

// The application sets the C library locale from the environment, so chart strings are read
// with a C locale of their own.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// "series" when it is an array made only of objects.
std::optional<QJsonArray> seriesList(const QJsonObject &json)
{
    const QJsonValue series = json.value(u"series");
    if (!series.isArray())
        return std::nullopt;
    const QJsonArray list = series.toArray();
    for (const QJsonValue entry : list) {
        if (!entry.isObject())
            return std::nullopt;
    }
    return list;
}

QString seriesName(const QJsonObject &series)
{
    const QJsonValue name = series.value(u"name");
    return name.isString() ? name.toString() : QString();
}

// Calls `apply(index, value)` for every readable entry 0 .. limit-1 of the series' "data". A
// negative value counts as 0: no chart has negative days or hours, and passing one on would
// give negative day counts and energies.
template <typename Apply>
void forEachValue(const QJsonObject &series, qsizetype limit, Apply apply)
{
    const QJsonValue data = series.value(u"data");
    if (!data.isArray())
        return;
    const QJsonArray entries = data.toArray();
    const qsizetype count = std::min(limit, entries.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (const std::optional<double> value = chartValue(entries.at(i)); value)
            apply(i, *value < 0 ? 0.0 : *value);
    }
}

// Values outside the signed 64-bit range, and those that are not finite, are skipped.
std::optional<qint64> truncatedCount(double value)
{
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated) || truncated < -9223372036854775808.0 ||
        truncated >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(truncated);
}

int clampToInt(double value)
{
    return int(std::clamp(value, double(INT_MIN), double(INT_MAX)));
}

// One month brought to `days`: proportional shares, rounded, the rest to the largest share.
QList<int> scaleMonth(const QList<qint64> &counts, int days)
{
    QList<int> month(classCount, 0);
    qint64 total = 0;
    for (qint64 count : counts) {
        if (__builtin_add_overflow(total, count, &total)) {
            total = 0; // a total past 64 bits is treated like a month without data
            break;
        }
    }
    if (total < 1) {
        month[0] = days;
        return month;
    }
    std::vector<double> shares(classCount);
    for (int k = 0; k < classCount; ++k)
        shares[k] = std::round(double(counts[k]) / double(total) * double(days));
    double sum = 0;
    for (int k = 0; k < classCount; ++k) {
        month[k] = clampToInt(shares[k]);
        sum += month[k];
    }
    const double rest = double(days) - sum;
    if (rest != 0) {
        const auto largest = std::max_element(month.begin(), month.end());
        *largest = clampToInt(double(*largest) + rest);
    }
    return month;
}

} // namespace

std::optional<QByteArray> encodeQueryValue(const QString &text)
{
    QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QByteArray utf8 = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return utf8.toPercentEncoding();
}

std::optional<QUrl> searchUrl(const QUrl &weatherBase, const QString &query)
{
    const std::optional<QByteArray> encoded = encodeQueryValue(query);
    if (!encoded)
        return std::nullopt;
    return Http::absoluteUrl(weatherBase.toString() + u"/en/server/search/query3?query="_qs +
                             QString::fromLatin1(*encoded));
}

std::optional<QByteArray> encodePathSegment(const QString &text)
{
    // "." and ".." would still move up or stay where they are after encoding.
    if (text.isEmpty() || text == u"."_qs || text == u".."_qs)
        return std::nullopt;
    return encodeQueryValue(text);
}

std::optional<QUrl> climatePageUrl(const QUrl &weatherBase, const QString &slug)
{
    const std::optional<QByteArray> segment = encodePathSegment(slug);
    if (!segment)
        return std::nullopt;
    return Http::absoluteUrl(weatherBase.toString() + u"/en/weather/forecast/modelclimate/"_qs +
                             QString::fromLatin1(*segment));
}

QList<PlaceSearchHit> parseSearchResults(const QByteArray &body, QString *problem)
{
    const std::optional<QJsonObject> answer = Http::answerObject(body, problem);
    if (!answer)
        return {};
    const QJsonValue results = answer->value(u"results");
    const QJsonArray hits = results.toArray();
    if (!results.isArray() || !std::all_of(hits.begin(), hits.end(),
                                           [](const QJsonValue &hit) { return hit.isObject(); })) {
        if (problem)
            *problem = u"no list of results"_qs;
        return {};
    }

    QList<PlaceSearchHit> found;
    for (const QJsonValue entry : hits) {
        const QJsonObject hit = entry.toObject();
        const QJsonValue name = hit.value(u"name");
        const QJsonValue lat = hit.value(u"lat");
        const QJsonValue lon = hit.value(u"lon");
        const QJsonValue url = hit.value(u"url");
        if (!name.isString() || !lat.isDouble() || !lon.isDouble() || !url.isString())
            continue;
        // No place lies off the globe; such a hit would only give nonsense further on.
        if (!(std::fabs(lat.toDouble()) <= 90.0 && std::fabs(lon.toDouble()) <= 180.0))
            continue;
        const QJsonValue country = hit.value(u"country");
        const QJsonValue iso2 = hit.value(u"iso2");

        PlaceSearchHit result;
        result.name = name.toString();
        result.country = country.isString() ? country.toString() : QString();
        result.lat = lat.toDouble();
        result.lon = lon.toDouble();
        result.slug = url.toString();
        result.iso2 = iso2.isString() ? iso2.toString() : QString();
        result.label = searchResultLabel(result.name, result.country, result.lat, result.lon);
        found.append(std::move(result));
    }
    return found;
}

void sortByDistance(QList<PlaceSearchHit> &results, double clickLat, double clickLon)
{
    std::vector<double> distances;
    distances.reserve(size_t(results.size()));
    for (const PlaceSearchHit &result : results) {
        const double dLat = result.lat - clickLat;
        const double dLon = result.lon - clickLon;
        distances.push_back(dLat * dLat + dLon * dLon);
    }
    std::vector<qsizetype> order(distances.size());
    std::iota(order.begin(), order.end(), 0);
    // A distance that is not a number sorts last, which keeps the order a strict weak one.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const double da = distances[size_t(a)];
        const double db = distances[size_t(b)];
        if (std::isnan(da))
            return false;
        return std::isnan(db) || da < db;
    });
    QList<PlaceSearchHit> sorted;
    sorted.reserve(results.size());
    for (qsizetype index : order)
        sorted.append(std::move(results[index]));
    results = std::move(sorted);
}

ServiceResult<QJsonObject> decodeJsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        return ServiceError{ServiceFault::MalformedJson,
                            u"The data couldn't be read as JSON: "_qs + error.errorString() +
                                u" at offset "_qs + QString::number(error.offset),
                            int(error.error)};
    }
    if (!document.isObject())
        return ServiceError::of(ServiceFault::InvalidJson);
    return document.object();
}

ServiceResult<QString> decodePage(const QByteArray &body)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return ServiceError::of(ServiceFault::InvalidData);
    return text;
}

QStringList matches(const QString &pattern, const QString &text)
{
    const QRegularExpression expression(pattern);
    if (!expression.isValid() || expression.captureCount() < 1)
        return {};
    QStringList captured;
    auto iterator = expression.globalMatch(text);
    while (iterator.hasNext()) {
        const QRegularExpressionMatch match = iterator.next();
        if (match.capturedStart(1) < 0)
            continue;
        captured.append(match.captured(1));
    }
    return captured;
}

QString chartPattern(const QString &chartWord)
{
    return uR"(id=["']blooimage["'][^>]+data-url=["']([^"']*)"_qs + chartWord +
           uR"([^"']*)["'])"_qs;
}

QString chartDataAddress(const QString &captured)
{
    QString address = captured;
    address.replace(u"&amp;"_qs, u"&"_qs);
    return u"https:"_qs + address;
}

ServiceResult<ClimateEndpoints> findClimateEndpoints(const QString &page)
{
    const QStringList speeds = matches(chartPattern(u"wind_speeds"_qs), page);
    const QStringList rose = matches(chartPattern(u"wind_rose"_qs), page);
    if (speeds.isEmpty() || rose.isEmpty())
        return ServiceError::of(ServiceFault::EndpointsNotFound);
    ClimateEndpoints endpoints;
    endpoints.windSpeeds = chartDataAddress(speeds.first());
    endpoints.windRose = chartDataAddress(rose.first());
    const QStringList cloud = matches(chartPattern(u"cloud_coverage"_qs), page);
    if (!cloud.isEmpty())
        endpoints.cloudCoverage = chartDataAddress(cloud.first());
    return endpoints;
}

std::optional<double> chartValue(const QJsonValue &entry)
{
    if (entry.isDouble())
        return entry.toDouble();
    if (!entry.isString())
        return std::nullopt;
    const QByteArray text = entry.toString().toUtf8();
    // strtod would skip leading blanks; the whole string must be the literal.
    if (text.isEmpty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    char *end = nullptr;
    const double value = strtod_l(text.constData(), &end, cLocale());
    if (end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

int speedClass(const QString &seriesName)
{
    const QString name = seriesName.toLower().remove(u' ');
    static const QString keys[] = {u"<2"_qs,    u"2-5"_qs,   u"5-10"_qs,
                                   u"10-20"_qs, u"20-30"_qs, u"30-40"_qs};
    for (int k = 0; k < 6; ++k) {
        if (name.contains(keys[k]))
            return k;
    }
    return 6;
}

WindDistribution parseWindSpeedsJSON(const QJsonObject &json)
{
    QList<QList<qint64>> counts(monthCount, QList<qint64>(classCount, 0));
    if (const std::optional<QJsonArray> series = seriesList(json); series) {
        for (const QJsonValue entry : *series) {
            const QJsonObject one = entry.toObject();
            const int speed = speedClass(seriesName(one));
            forEachValue(one, monthCount, [&](qsizetype month, double value) {
                if (const std::optional<qint64> count = truncatedCount(value); count)
                    counts[month][speed] = *count;
            });
        }
    }
    WindDistribution distribution;
    for (int month = 0; month < monthCount; ++month) {
        distribution.insert(RuleEstimate::months()[month],
                            scaleMonth(counts[month], RuleEstimate::daysInMonth()[month]));
    }
    return distribution;
}

WindRoseData parseWindRoseJSON(const QJsonObject &json)
{
    WindRoseData rose;
    for (int sector = 0; sector < sectorCount; ++sector)
        rose.insert(sector, QList<int>(classCount, 0));
    if (const std::optional<QJsonArray> series = seriesList(json); series) {
        for (const QJsonValue entry : *series) {
            const QJsonObject one = entry.toObject();
            const int speed = speedClass(seriesName(one));
            forEachValue(one, sectorCount, [&](qsizetype sector, double value) {
                const double rounded = std::round(value);
                if (std::isfinite(rounded) && rounded >= INT_MIN && rounded <= INT_MAX)
                    rose[int(sector)][speed] = int(rounded);
            });
        }
    }
    return rose;
}

std::optional<SolarData> parseCloudCoverageJSON(const std::optional<QJsonObject> &json)
{
    if (!json)
        return std::nullopt;
    const std::optional<QJsonArray> series = seriesList(*json);
    if (!series)
        return std::nullopt;
    SolarData solar(QList<double>(monthCount, 0.0), QList<double>(monthCount, 0.0),
                    QList<double>(monthCount, 0.0), QList<double>(monthCount, 0.0));
    for (const QJsonValue entry : *series) {
        const QJsonObject one = entry.toObject();
        const QString name = seriesName(one).toLower();
        QList<double> *target = nullptr;
        if (name.contains(u"precip"))
            target = &solar.precip;
        else if (name.contains(u"sunny") || name.contains(u"solegg"))
            target = &solar.sunny;
        else if (name.contains(u"partly") || name.contains(u"parz"))
            target = &solar.partlyCloudy;
        else if (name.contains(u"overcast") || name.contains(u"copert"))
            target = &solar.overcast;
        if (!target)
            continue;
        forEachValue(one, monthCount, [&](qsizetype month, double value) {
            // Day counts that are not finite would poison every sum made from them.
            if (std::isfinite(value))
                (*target)[month] = value;
        });
    }
    return solar;
}

} // namespace MeteoblueParsing
