#pragma once

#include "engine/ClimateStation.h"
#include "engine/Economics.h"
#include "engine/PhysicalEstimate.h"
#include "engine/PowerCurve.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

// The money of a physical estimate: its energies, with their ranges, turned into Economics'
// results, and the same for every turbine of a library at one place.
namespace EstimateEconomics {

// The yearly energy of each half and the range it may lie in. The one place that reads the
// estimate's ranges.
Economics::Energy windEnergy(const PhysicalEstimate::Wind &wind);
Economics::Energy pvEnergy(const PhysicalEstimate::Pv &pv);

struct Results
{
    Economics::Result wind;
    Economics::Result pv;

    friend bool operator==(const Results &, const Results &) = default;
};

// The wind installation is its turbines' rated kW times their number, the PV one its kWp.
Results evaluate(const Economics::Inputs &inputs, const PhysicalEstimate::Estimate &estimate);

// One turbine at the place, as the estimator's `comparison` lists it.
struct Row
{
    QString turbine;
    double ratedKW = 0.0;
    double referencePowerKW = 0.0;
    double rotorM = 0.0;
    double annualKWh = 0.0;
    double lowKWh = 0.0;
    double highKWh = 0.0;
    double capacityFactor = 0.0;
    double kWhPerM2 = 0.0; // per square metre swept by all the rotors
    std::optional<double> paybackYears;

    friend bool operator==(const Row &, const Row &) = default;
};

// Each row's payback for `quantity` of its turbine with `inputs`; none without inputs.
void setPaybacks(std::vector<Row> &rows, const std::optional<Economics::Inputs> &inputs,
                 qint64 quantity);

// Every turbine of `turbines` at the place with the options' hub, site and quantity, largest
// yearly energy first (ties in library order). The payback only with inputs. Empty when no
// station lies near enough.
std::vector<Row> compareTurbines(const ClimateStations &stations,
                                 const PhysicalEstimate::Place &place,
                                 const PhysicalEstimate::Options &options,
                                 std::span<const Turbine> turbines,
                                 const std::optional<Economics::Inputs> &inputs);

} // namespace EstimateEconomics
