#pragma once

#include "engine/SolarData.h"
#include "engine/WindData.h"
#include "online/PlaceSearchHit.h"
#include "online/ServiceResult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Address building and answer parsing of the weather service. Pure functions, no network: the
// transport in MeteoblueClient only sends what these build and hands back what arrived.
namespace MeteoblueParsing {

// ---- Addresses ----

// The typed text as one query value: everything but ASCII letters, digits and - . _ ~ becomes
// %XX of its UTF-8 bytes, so "&", "=" and "+" cannot split or change the query.
// Absent when the text cannot be written as UTF-8 (a lone surrogate).
std::optional<QByteArray> encodeQueryValue(const QString &text);

// base + "/en/server/search/query3?query=" + the encoded text; absent when not valid.
std::optional<QUrl> searchUrl(const QUrl &weatherBase, const QString &query);

// Outside text as one path segment, encoded like a query value ("/" becomes %2F, so it cannot
// reach another path); absent for "", "." and "..", and when it cannot be written as UTF-8.
std::optional<QByteArray> encodePathSegment(const QString &text);

// base + "/en/weather/forecast/modelclimate/" + the slug as one path segment; absent when the
// slug cannot be one.
std::optional<QUrl> climatePageUrl(const QUrl &weatherBase, const QString &slug);

// ---- Location search ----

// The hits of a search answer in the service's order; empty for anything unusable, with why in
// `problem` (not JSON, JSON nested too deeply, no list of results). Hits outside ±90° latitude
// or ±180° longitude, or not finite, are left out.
QList<PlaceSearchHit> parseSearchResults(const QByteArray &body, QString *problem = nullptr);

// Stable sort by (lat - clickLat)^2 + (lon - clickLon)^2, plain degrees.
void sortByDistance(QList<PlaceSearchHit> &results, double clickLat, double clickLon);

// ---- Chart data downloads ----

// A JSON object, the JSON reader's error, or ServiceFault::InvalidJson when the top
// level is not one.
ServiceResult<QJsonObject> decodeJsonObject(const QByteArray &body);

// ---- Climate page ----

// The page as text, or ServiceFault::InvalidData when it is not valid UTF-8.
ServiceResult<QString> decodePage(const QByteArray &body);

// The first capture group of every match of `pattern` in `text`, in order. Empty when the
// pattern does not compile or has no group.
QStringList matches(const QString &pattern, const QString &text);

// The pattern of the chart element whose data address contains `chartWord`.
QString chartPattern(const QString &chartWord);

// "https:" + the captured address with every "&amp;" turned into "&".
QString chartDataAddress(const QString &captured);

struct ClimateEndpoints
{
    QString windSpeeds;
    QString windRose;
    std::optional<QString> cloudCoverage;
};

// The data addresses of the three charts (first element of each kind wins), or
// ServiceFault::EndpointsNotFound when the wind-speed or wind-rose chart is missing.
ServiceResult<ClimateEndpoints> findClimateEndpoints(const QString &page);

// ---- Chart data ----

// A chart entry as a number: a JSON number, or a string that is wholly a floating-point
// literal as strtod reads it in the C locale.
std::optional<double> chartValue(const QJsonValue &entry);

// Speed class 0..6 of a wind series' caption.
int speedClass(const QString &seriesName);

// Negative chart values count as 0.
WindDistribution parseWindSpeedsJSON(const QJsonObject &json);
WindRoseData parseWindRoseJSON(const QJsonObject &json);
std::optional<SolarData> parseCloudCoverageJSON(const std::optional<QJsonObject> &json);

} // namespace MeteoblueParsing
