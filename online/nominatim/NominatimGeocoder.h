#pragma once

#include "online/ReverseGeocoder.h"
#include "online/http/RequestLimits.h"

#include <QList>
#include <QSslCertificate>
#include <QUrl>

class HttpSession;

// Settings of the reverse-geocoding client; as for the weather client, tests point it at a
// local server.
struct NominatimSettings
{
    QUrl baseUrl; // without a trailing slash
    QList<QSslCertificate> extraTrustedCertificates;
    // An answer is 1 to 2 KB.
    RequestLimits reverse{4000, 4000, 256 * 1024};

    static NominatimSettings defaults();
};

// The client of the reverse-geocoding service, which names the place at a point. Like the
// weather client it continues on the application's thread first and parses on a worker
// thread; no cookie is kept and no redirect leaves the request's origin.
class NominatimGeocoder final : public ReverseGeocoder
{
public:
    // The instance with the build-time settings on the shared session.
    static NominatimGeocoder &shared();

    NominatimGeocoder(HttpSession &session, NominatimSettings settings);

    // Never fails: the place name, or `fallbackName` when none is found. A failed exchange
    // logs "Reverse geocode error: " and its description; a cancelled one logs nothing.
    QCoro::Task<QString> placeName(double lat, double lon, QString fallbackName,
                                   CancelToken cancel = {}) override;

    const NominatimSettings &settings() const { return m_settings; }

private:
    HttpSession &m_session;
    NominatimSettings m_settings;
};
