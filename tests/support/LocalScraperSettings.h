#pragma once

// For tests that link both the online client and the local HTTPS server; kept out of the
// server's library, which does not depend on the client.

#include "LocalHttpsServer.h"
#include "online/meteoblue/MeteoblueScraper.h"
#include "support/PlaceHits.h"

#include <QUrl>

// The client's settings for both services at `base` (the server's own address when empty),
// trusting the server's certificate; time-outs as in the application.
inline ScraperSettings localScraperSettings(const LocalHttpsServer &server, const QUrl &base = {})
{
    ScraperSettings settings = ScraperSettings::defaults();
    settings.weatherBaseUrl = base.isEmpty() ? server.baseUrl() : base;
    settings.geocoderBaseUrl = settings.weatherBaseUrl;
    settings.extraTrustedCertificates = {server.certificate()};
    return settings;
}
