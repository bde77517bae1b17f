#pragma once

#include <QString>
#include <QStringView>

#include <span>
#include <vector>

// Electrical power against wind speed at hub height: linear between the points, nothing below
// the first or above the last point, never negative (a standby draw counts as no output).
struct PowerCurve
{
    std::vector<double> speedsMs; // ascending
    std::vector<double> powerKW;  // one per speed

    double powerAt(double speedMs) const;

    friend bool operator==(const PowerCurve &, const PowerCurve &) = default;
};

struct Turbine
{
    QString name;
    double ratedKW = 0.0;
    double rotorM = 0.0;
    PowerCurve curve;

    friend bool operator==(const Turbine &, const Turbine &) = default;
};

// The turbine whose rating is closest to `ratedKW`; of equally close ones the one with the
// larger rotor, then the first. Null for an empty list.
const Turbine *presetTurbine(std::span<const Turbine> turbines, double ratedKW);

// The turbine of that exact name, or null.
const Turbine *findTurbine(std::span<const Turbine> turbines, QStringView name);
