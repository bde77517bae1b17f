#pragma once

#include <QList>
#include <QMap>
#include <QString>

// Month label ("Gen" .. "Dic") to seven day counts, one per speed class.
using WindDistribution = QMap<QString, QList<int>>;

// Compass sector 0..15 (sector k centred on k * 22.5 degrees clockwise from north)
// to seven counts, one per speed class.
using WindRoseData = QMap<int, QList<int>>;
