#pragma once

#include "engine/Location.h"
#include "engine/PhysicalEstimate.h"

#include <optional>

// The physically based estimate of a selectable place on the shipped data, each file loaded
// on first use: a table place takes its reference station and altitude from its row, any other
// place the nearest station and that station's elevation.
namespace PhysicalEstimator {

// The place record's position, reference station and altitude; nothing without a position.
std::optional<PhysicalEstimate::Place> placeOf(const Location &location);

// Nothing when the place has no position or no station lies within 300 km
// (PhysicalEstimate::noStationMessage()).
std::optional<PhysicalEstimate::Estimate> estimate(const Location &location,
                                                   const PhysicalEstimate::Options &options);

} // namespace PhysicalEstimator
