#include "controller/OfflinePlaces.h"

#include "controller/ResultTexts.h"

namespace OfflinePlaces {

GazetteerFile::Language language(const QLocale &numbers)
{
    return numbers.language() == QLocale::English ? GazetteerFile::Language::English
                                                  : GazetteerFile::Language::Italian;
}

Location point(const QString &label, double lat, double lon)
{
    return Location(label, label, QString(), QString(), defaultAnnualYieldKWh(1),
                    defaultAnnualYieldKWh(2), defaultAnnualYieldKWh(3), lat, lon, QString(),
                    QString(), QString());
}

Hits search(Gazetteer &gazetteer, const QString &query, GazetteerFile::Language language, int limit)
{
    GazetteerFile::SearchOptions options;
    options.language = language;
    options.limit = limit;
    Hits hits;
    for (const GazetteerFile::Place &place : gazetteer.index().search(query, options)) {
        const QString label = place.label();
        // Two places of one name in one division would share a label: the first, better
        // ranked, stands.
        if (hits.places.contains(label))
            continue;
        hits.labels.append(label);
        hits.places.insert(label, point(label, place.latitude, place.longitude));
    }
    return hits;
}

std::optional<QString> tapName(Gazetteer &gazetteer, double lat, double lon,
                               GazetteerFile::Language language)
{
    const std::optional<GazetteerFile::Place> place =
        gazetteer.index().nearest(lat, lon, 25.0, language);
    if (!place)
        return std::nullopt;
    return OfflinePlaceTexts::offlineName(place->name);
}

} // namespace OfflinePlaces

QString OfflinePlaceTexts::offlineName(const QString &name)
{
    return tr("%1 (offline)").arg(name);
}

QString OfflinePlaceTexts::searchFailed(const QString &reason)
{
    return tr("Ricerca online non riuscita (%1): località trovate offline (GeoNames).").arg(reason);
}

QString OfflinePlaceTexts::searchFailedNothingOffline(const QString &reason)
{
    return tr("Ricerca online non riuscita (%1); nessuna località trovata offline.").arg(reason);
}

QString OfflinePlaceTexts::nothingFoundOnline()
{
    return tr("Nessuna località trovata online: località trovate offline (GeoNames).");
}
