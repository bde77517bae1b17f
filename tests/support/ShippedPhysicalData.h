#pragma once

#include "controller/EstimateController.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceRoot.h"

// `services` with the shipped physical data (climate stations, turbines and the shipped table's
// references, read once, before a test's own table could hand over its): what a window test
// needs for a physical estimate.
inline ControllerServices withShippedPhysicalData(ControllerServices services)
{
    static PhysicalData shipped{ResourceRoot(QStringLiteral(VENTORIA_SOURCE_DIR "/resources"))};
    static const bool loaded = [] {
        shipped.stations();
        shipped.turbines();
        shipped.placeReferences();
        return true;
    }();
    Q_UNUSED(loaded);
    services.physicalData = &shipped;
    return services;
}
