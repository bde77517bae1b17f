#pragma once

#include "controller/EstimateController.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/ResourceRoot.h"

#include <QHash>

#include <memory>

// What a controller of a test without network is given: the offline data under `root`, one
// store per folder for the whole test (so what it keeps is shared as the window's is), and no
// online service.
inline ControllerServices offlineServices(const ResourceRoot &root)
{
    static QHash<QString, std::shared_ptr<OfflineDataStore>> stores;
    std::shared_ptr<OfflineDataStore> &store = stores[root.directory()];
    if (!store)
        store = std::make_shared<OfflineDataStore>(root);
    return ControllerServices{store.get()};
}

// The same for the test's own fixture folder.
inline ControllerServices fixtureServices()
{
    return offlineServices(ResourceRoot(QStringLiteral(VENTORIA_TEST_DATA_DIR)));
}
