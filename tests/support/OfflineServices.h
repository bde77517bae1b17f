#pragma once

#include "controller/EstimateController.h"
#include "datafiles/OfflineDataStore.h"

// What a controller of a test without network is given: the offline data, read through
// ResourceLocator as the test points it, and no online service.
inline ControllerServices offlineServices()
{
    static OfflineDataStore offlineData;
    return ControllerServices{&offlineData};
}
