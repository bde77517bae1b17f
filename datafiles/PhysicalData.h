#pragma once

#include "datafiles/LandOutline.h"
#include "datafiles/PlaceClimateTable.h"
#include "datafiles/ResourceFile.h"
#include "datafiles/ResourceRoot.h"
#include "engine/ClimateStation.h"
#include "engine/Economics.h"
#include "engine/Location.h"
#include "engine/PhysicalEstimate.h"
#include "engine/PowerCurve.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// The shipped data of the physically based estimate: the station climatology, the turbine
// library, the table places' altitudes, the land outlines and the money figures' defaults. Each
// file is read from `root` on first use, by whichever thread asks first, and kept. The
// application wires in the shared instance, of the embedded files; the estimator and tests make
// their own.
class PhysicalData
{
public:
    // A point this near the land outlines counts as land: coasts at 1:50m move by kilometres.
    static constexpr double maxLandDistanceKm = 5.0;

    explicit PhysicalData(const ResourceRoot &root = {});
    PhysicalData(const PhysicalData &) = delete;
    PhysicalData &operator=(const PhysicalData &) = delete;

    static PhysicalData &shared();

    const ClimateStations &stations();
    const std::vector<Turbine> &turbines();
    const QHash<QString, PlaceClimateReference> &placeReferences();
    const LandOutline &land();
    // Nothing when the file cannot be read (a diagnostic says why).
    const std::optional<Economics::Defaults> &economicsDefaults();
    // Hands over the table's references when they were read with the table, so the file is not
    // read a second time; ignored once they are loaded.
    void providePlaceReferences(QHash<QString, PlaceClimateReference> references);

    // Whether each file has been read yet, so that start-up can be seen not to.
    bool stationsLoaded() const { return m_stations.isLoaded(); }
    bool turbinesLoaded() const { return m_turbines.isLoaded(); }
    bool placeReferencesLoaded() const { return m_placeReferences.isLoaded(); }
    bool landLoaded() const { return m_land.isLoaded(); }

    // The library's turbine for a rating of 1, 2 or 3 kW (the closest rating, ties to the
    // larger rotor), or null.
    const Turbine *presetTurbine(double ratedKW);
    // The library's turbine of that name, or null.
    const Turbine *turbine(QStringView name);

    // Where a record comes from: only a place of the table has a row of the table, so only
    // its estimate reads the table's references.
    enum class Origin { Table, Elsewhere };

    // The record's position with, for a table place, its row's altitude; any other place takes
    // `pointAltitudeM` when given (else its station's elevation counts). Nothing without a
    // position.
    std::optional<PhysicalEstimate::Place>
    placeOf(const Location &location, std::optional<double> pointAltitudeM = std::nullopt,
            Origin origin = Origin::Table);

    // Whether the location is a point (not a table place) farther than maxLandDistanceKm from
    // the land outlines (PhysicalEstimate::notOnLandMessage()). Without readable outlines no
    // point counts as at sea.
    bool isAtSea(const Location &location, Origin origin = Origin::Table);

    // Nothing when the place has no position, lies at sea or no station lies within 300 km
    // (PhysicalEstimate::noStationMessage()).
    std::optional<PhysicalEstimate::Estimate>
    estimate(const Location &location, const PhysicalEstimate::Options &options,
             std::optional<double> pointAltitudeM = std::nullopt, Origin origin = Origin::Table);

private:
    LazyResource<ClimateStations> m_stations;
    LazyResource<std::vector<Turbine>> m_turbines;
    LazyResource<QHash<QString, PlaceClimateReference>> m_placeReferences;
    LazyResource<LandOutline> m_land;
    LazyResource<std::optional<Economics::Defaults>> m_economicsDefaults;
};
