#pragma once

#include "engine/PhysicalEstimate.h"

#include <QJsonValue>

#include <optional>

// The estimator's "physical" member: the station, the wind and the PV halves of the estimate
// with unrounded numbers, or null when no station lies near enough.
QJsonValue physicalJson(const std::optional<PhysicalEstimate::Estimate> &estimate);
