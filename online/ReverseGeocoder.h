#pragma once

#include "online/Cancellation.h"

#include <QCoroTask>
#include <QString>

// Names the place at a point of the globe.
class ReverseGeocoder
{
public:
    virtual ~ReverseGeocoder() = default;

    // Never fails: the name of the place at (lat, lon), or `fallbackName` when none is found.
    // A failed exchange is reported on the log. Once `cancel` is cancelled the request is
    // aborted and `fallbackName` given, unreported.
    virtual QCoro::Task<QString> placeName(double lat, double lon, QString fallbackName,
                                           CancelToken cancel = {}) = 0;
};
