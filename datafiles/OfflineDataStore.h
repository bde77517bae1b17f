#pragma once

#include "datafiles/PlaceClimateTable.h"
#include "datafiles/ResourceRoot.h"
#include "engine/Location.h"
#include "geodata/GeoJson.h"
#include "geodata/GeoRing.h"

#include <QByteArrayView>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

// Loads the offline data files that ship with the application, from its resource root, and
// keeps what is worth keeping (the world outlines). The application wires in the shared
// instance; tests may make their own, which starts with nothing cached.
class OfflineDataStore
{
public:
    // The store of the files under `root` (the embedded ones by default).
    explicit OfflineDataStore(ResourceRoot root = {}) : m_root(std::move(root)) {}

    static OfflineDataStore &shared();

    // The municipality table, keyed by label. Empty on any failure.
    QMap<QString, Location> loadLocations();

    // The table's row of that label, read as loadLocations() would keep it, without building
    // the others: for a run that asks for one place by name. Nothing when there is none.
    std::optional<Location> loadLocation(const QString &label);

    // The reference station and altitude of each place of the table last loaded, read in the
    // same pass (the place record does not carry them).
    const QHash<QString, PlaceClimateReference> &placeReferences() const
    {
        return m_placeReferences;
    }

    // The rows of a municipality table already read as text, keyed by label. A row with a
    // yield that is negative or not finite, or a position off the globe, is skipped, and of
    // rows sharing a label the first is kept; each is said on standard output.
    static QMap<QString, Location> parseLocations(QStringView text);

    // The row of that label in the bytes of a municipality table, as parseLocations() keeps it
    // from their text, reading only the lines that can hold it. Nothing when there is none or
    // the bytes are not UTF-8.
    static std::optional<Location> parseLocation(QByteArrayView bytes, const QString &label);

    // One GeoJSON document by resource name ("regioni.json" or "regioni"), from its compact
    // form ("regioni.outlines") where there is one.
    std::optional<GeoMapData> loadGeoJSON(const QString &named);

    // The world's country outlines, thinned; cached after the first successful load.
    QList<GeoRing> loadWorldCountryRings();

    // Where the files are read from.
    const ResourceRoot &root() const { return m_root; }

private:
    ResourceRoot m_root;
    std::optional<QList<GeoRing>> m_cachedWorldRings;
    QHash<QString, PlaceClimateReference> m_placeReferences;
};
