#pragma once

#include "controller/PlaceIndex.h"
#include "datafiles/Gazetteer.h"
#include "engine/Location.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The gazetteer standing in where the online services give nothing: the hits of a typed search
// and the name of a tapped point, as places the controller lists and estimates like a tapped
// point (the physical estimate from the coordinates, the rule's default yields).
namespace OfflinePlaces {

// The place names' language for an interface whose numbers follow `numbers`.
GazetteerFile::Language language(const QLocale &numbers);

// A point of the globe named `label`, estimated from its coordinates.
Location point(const QString &label, double lat, double lon);

struct Hits
{
    // "Name, Division, Country", best first, each once.
    QStringList labels;
    LocationMap places;
};

// The gazetteer's hits of `query`, at most `limit`.
Hits search(Gazetteer &gazetteer, const QString &query, GazetteerFile::Language language,
            int limit = 20);

// "Name (offline)" for the nearest gazetteer place within 25 km of the point, or nothing.
std::optional<QString> tapName(Gazetteer &gazetteer, double lat, double lon,
                               GazetteerFile::Language language);

} // namespace OfflinePlaces

// The texts the window shows of the gazetteer's places.
struct OfflinePlaceTexts
{
    Q_DECLARE_TR_FUNCTIONS(OfflinePlaceTexts)

public:
    static QString offlineName(const QString &name);
    // Above a list of offline hits: why the online search gave none.
    static QString searchFailed(const QString &reason);
    static QString nothingFoundOnline();
    // Beside a list left as it was: why the online search gave nothing new.
    static QString searchFailedNothingOffline(const QString &reason);
};
