#pragma once

#include "engine/PhysicalEstimate.h"
#include "engine/PhysicalWind.h"

class PhysicalData;

#include <QCoreApplication>
#include <QString>

#include <optional>

// What the user chose for the physically based estimate. Empty choices take their defaults:
// the turbine the library offers for the chosen size, as many kWp as the turbines have kW, the
// tilt with the highest yearly yield, the azimuth facing the equator.
struct PhysicalSettings
{
    QString turbineName;
    double hubHeightM = PhysicalWind::defaultHubHeightM;
    PhysicalWind::SiteType site = PhysicalWind::defaultSite;
    double weibullK = PhysicalWind::defaultWeibullK;
    std::optional<double> pvKWp;
    std::optional<double> tiltDeg;
    std::optional<double> azimuthDeg;

    // Why the settings cannot be used (a turbine not in the library, a value out of range), or
    // an empty text.
    QString problem(PhysicalData &data) const;

    // The estimate's options for `quantity` turbines of the chosen size; nothing when the
    // settings cannot be used or the library has no turbine for the size.
    std::optional<PhysicalEstimate::Options> options(PhysicalData &data, qint64 turbineKW,
                                                     qint64 quantity) const;

    friend bool operator==(const PhysicalSettings &, const PhysicalSettings &) = default;

    Q_DECLARE_TR_FUNCTIONS(PhysicalSettings)
};
