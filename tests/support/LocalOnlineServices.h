#pragma once

// For tests that link both online clients and the local HTTPS server; kept out of the
// server's library, which does not depend on the clients.

#include "LocalHttpsServer.h"
#include "online/http/HttpSession.h"
#include "online/meteoblue/MeteoblueClient.h"
#include "online/nominatim/NominatimGeocoder.h"
#include "support/PlaceHits.h"

#include <QUrl>

// The weather client's settings for `base` (the server's own address when empty), trusting
// the server's certificate; limits as in the application.
inline MeteoblueSettings localWeatherSettings(const LocalHttpsServer &server, const QUrl &base = {})
{
    MeteoblueSettings settings = MeteoblueSettings::defaults();
    settings.baseUrl = base.isEmpty() ? server.baseUrl() : base;
    settings.extraTrustedCertificates = {server.certificate()};
    return settings;
}

// The same for the reverse-geocoding client.
inline NominatimSettings localGeocoderSettings(const LocalHttpsServer &server,
                                               const QUrl &base = {})
{
    NominatimSettings settings = NominatimSettings::defaults();
    settings.baseUrl = base.isEmpty() ? server.baseUrl() : base;
    settings.extraTrustedCertificates = {server.certificate()};
    return settings;
}

// Both clients on one session of their own, as the application wires them.
struct LocalOnlineServices
{
    explicit LocalOnlineServices(const LocalHttpsServer &server, const QUrl &base = {})
        : climate(session, localWeatherSettings(server, base)),
          geocoder(session, localGeocoderSettings(server, base))
    {
    }
    LocalOnlineServices(MeteoblueSettings weather, NominatimSettings reverse)
        : climate(session, std::move(weather)), geocoder(session, std::move(reverse))
    {
    }

    HttpSession session;
    MeteoblueClient climate;
    NominatimGeocoder geocoder;
};
