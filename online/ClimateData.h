#pragma once

#include "engine/SolarData.h"
#include "engine/WindData.h"

#include <optional>

// What a climate download gives: the measured distribution, the rose and, when the cloud data
// could be read, the sky conditions.
struct ClimateData
{
    WindDistribution distribution;
    WindRoseData rose;
    std::optional<SolarData> solar;
};
