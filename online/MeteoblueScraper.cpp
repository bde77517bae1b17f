#include "online/MeteoblueScraper.h"

#include <QNetworkAccessManager>

ScraperSettings ScraperSettings::defaults()
{
    ScraperSettings settings;
    settings.weatherBaseUrl = QUrl(QStringLiteral(VENTORIA_WEATHER_BASE_URL));
    settings.geocoderBaseUrl = QUrl(QStringLiteral(VENTORIA_GEOCODER_BASE_URL));
    return settings;
}

namespace {
std::unique_ptr<MeteoblueScraper> &sharedInstance()
{
    static std::unique_ptr<MeteoblueScraper> instance;
    return instance;
}
} // namespace

MeteoblueScraper &MeteoblueScraper::shared()
{
    auto &instance = sharedInstance();
    if (!instance)
        instance = std::make_unique<MeteoblueScraper>(ScraperSettings::defaults());
    return *instance;
}

void MeteoblueScraper::configureShared(ScraperSettings settings)
{
    sharedInstance() = std::make_unique<MeteoblueScraper>(std::move(settings));
}

MeteoblueScraper::MeteoblueScraper(ScraperSettings settings)
    : m_settings(std::move(settings)), m_session(std::make_unique<QNetworkAccessManager>())
{
}

MeteoblueScraper::~MeteoblueScraper() = default;

QCoro::Task<ScraperResult<QList<MeteoblueSearchResult>>>
MeteoblueScraper::searchLocations(QString, std::optional<double>, std::optional<double>)
{
    co_return QList<MeteoblueSearchResult>{};
}

QCoro::Task<ScraperResult<ClimateData>> MeteoblueScraper::fetchClimateData(QString)
{
    co_return ScraperError{u"InvalidURL"_qs, 400, u"not implemented"_qs};
}

QCoro::Task<QString> MeteoblueScraper::reverseGeocode(double, double, QString countryName)
{
    co_return countryName;
}
