#include "online/nominatim/NominatimGeocoder.h"

#include "online/OnlineLog.h"
#include "online/http/ApplicationInstance.h"
#include "online/http/BackgroundWork.h"
#include "online/http/HttpSession.h"
#include "online/http/MainThread.h"
#include "online/nominatim/NominatimParsing.h"

#include <QNetworkRequest>

NominatimSettings NominatimSettings::defaults()
{
    NominatimSettings settings;
    settings.baseUrl = QUrl(QStringLiteral(VENTORIA_GEOCODER_BASE_URL));
    return settings;
}

namespace {

const QByteArray userAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Orvane-Tool/1.0";

} // namespace

NominatimGeocoder &NominatimGeocoder::shared()
{
    return applicationInstance<NominatimGeocoder>([] {
        return std::make_unique<NominatimGeocoder>(HttpSession::shared(),
                                                   NominatimSettings::defaults());
    });
}

NominatimGeocoder::NominatimGeocoder(HttpSession &session, NominatimSettings settings)
    : m_session(session), m_settings(std::move(settings))
{
}

QCoro::Task<QString> NominatimGeocoder::placeName(double lat, double lon, QString fallbackName,
                                                  CancelToken cancel)
{
    co_await ResumeOnMainThread{};
    const std::optional<QUrl> url =
        NominatimParsing::reverseGeocodeUrl(m_settings.baseUrl, lat, lon);
    if (!url)
        co_return fallbackName;
    const ServiceResult<QByteArray> body = co_await m_session.get(
        HttpSession::request(*url, userAgent, m_settings.extraTrustedCertificates),
        m_settings.reverse, cancel);
    if (!body) {
        if (!body.error().isCancellation())
            qCWarning(lcOnline).noquote()
                << u"Reverse geocode error: "_qs + body.error().description;
        co_return fallbackName;
    }
    const QFuture<std::pair<std::optional<QString>, QString>> parsed =
        inBackground([bytes = body.value()] {
            QString problem;
            std::optional<QString> name =
                NominatimParsing::parseReverseGeocodeName(bytes, &problem);
            return std::pair(std::move(name), std::move(problem));
        });
    const auto [name, problem] = co_await parsed;
    if (!problem.isEmpty())
        qCWarning(lcOnline).noquote() << u"Reverse geocode answer unusable: "_qs + problem;
    co_return name.value_or(fallbackName);
}
