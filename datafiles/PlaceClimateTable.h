#pragma once

#include "datafiles/ResourceRoot.h"
#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

// Where each place of the municipality table takes its climate from: the columns
// `stazione_riferimento` ("TORINO CASELLE (160590-99999)") and `altitudine_m` of
// comuni_italia.csv, which the place loader does not read.
struct PlaceClimateReference
{
    QString stationId;
    std::optional<double> altitudeM;

    friend bool operator==(const PlaceClimateReference &, const PlaceClimateReference &) = default;
};

namespace PlaceClimateTable {

// Elevations on land, from the Dead Sea's shore to above Everest: a place's or a station's
// altitude outside them is a damaged value (it would make the air's density, and so every
// energy, meaningless).
constexpr double lowestAltitudeM = -500.0;
constexpr double highestAltitudeM = 9000.0;
bool isPlausibleAltitude(double metres);

// The id in the last parentheses of a reference station field; empty when there is none.
QString stationIdOf(QStringView referenceStation);

// The references of a whole table, keyed by the label the place loader gives the row.
QHash<QString, PlaceClimateReference> parse(QStringView text);

// The references of the table under `root`, read now.
QHash<QString, PlaceClimateReference> load(const ResourceRoot &root);

} // namespace PlaceClimateTable
