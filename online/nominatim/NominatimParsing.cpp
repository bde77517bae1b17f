#include "online/nominatim/NominatimParsing.h"

#include "online/PlaceSearchHit.h"
#include "online/http/Addresses.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace NominatimParsing {

double reverseGeocodePrecision(double degrees)
{
    return std::round(degrees * 1000.0) / 1000.0;
}

std::optional<QUrl> reverseGeocodeUrl(const QUrl &geocoderBase, double lat, double lon)
{
    return Http::absoluteUrl(geocoderBase.toString() + u"/reverse?lat="_qs +
                             positionalCoordinateText(reverseGeocodePrecision(lat)) + u"&lon="_qs +
                             positionalCoordinateText(reverseGeocodePrecision(lon)) +
                             u"&format=json&accept-language=it&zoom=10"_qs);
}

std::optional<QString> parseReverseGeocodeName(const QByteArray &body, QString *problem)
{
    const std::optional<QJsonObject> answer = Http::answerObject(body, problem);
    if (!answer)
        return std::nullopt;
    const QJsonValue address = answer->value(u"address");
    if (!address.isObject())
        return std::nullopt;
    const QJsonObject parts = address.toObject();
    for (const auto key : {u"city", u"town", u"village", u"hamlet", u"state"}) {
        const QJsonValue name = parts.value(QStringView(key));
        if (name.isString())
            return name.toString();
    }
    return std::nullopt;
}

} // namespace NominatimParsing
