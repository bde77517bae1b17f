#pragma once

#include "controller/EstimateController.h"
#include "geodata/LocationParser.h"

// What a controller of a test without network is given: the offline data, read through
// ResourceLocator as the test points it, and no online service.
inline ControllerServices offlineServices()
{
    static LocationParser offlineData;
    return ControllerServices{&offlineData};
}
