#include "engine/EstimateEconomics.h"

#include <algorithm>
#include <numbers>

namespace EstimateEconomics {

namespace {

double sweptAreaM2(double rotorM)
{
    return std::numbers::pi * rotorM * rotorM / 4.0;
}

} // namespace

Economics::Energy windEnergy(const PhysicalEstimate::Wind &wind)
{
    return {wind.annualKWh, wind.rangeKWh[0], wind.rangeKWh[1]};
}

Economics::Energy pvEnergy(const PhysicalEstimate::Pv &pv)
{
    return {pv.annualKWh, pv.rangeKWh[0], pv.rangeKWh[1]};
}

Results evaluate(const Economics::Inputs &inputs, const PhysicalEstimate::Estimate &estimate)
{
    const PhysicalEstimate::Wind &wind = estimate.wind;
    return {Economics::evaluate(inputs, inputs.wind, wind.ratedKW * double(wind.quantity),
                                windEnergy(wind)),
            Economics::evaluate(inputs, inputs.pv, estimate.pv.kWp, pvEnergy(estimate.pv))};
}

void setPaybacks(std::vector<Row> &rows, const std::optional<Economics::Inputs> &inputs,
                 qint64 quantity)
{
    for (Row &row : rows) {
        row.paybackYears.reset();
        if (inputs)
            row.paybackYears =
                Economics::evaluate(*inputs, inputs->wind, row.ratedKW * double(quantity),
                                    {row.annualKWh, row.lowKWh, row.highKWh})
                    .paybackYears;
    }
}

std::vector<Row> compareTurbines(const ClimateStations &stations,
                                 const PhysicalEstimate::Place &place,
                                 const PhysicalEstimate::Options &options,
                                 std::span<const Turbine> turbines,
                                 const std::optional<Economics::Inputs> &inputs)
{
    const std::optional<StationMatch> match = PhysicalEstimate::chooseStation(stations, place);
    if (!match)
        return {};
    const ClimateStation station = stations.station(match->index);
    PhysicalEstimate::Options each = options;
    std::vector<Row> rows;
    rows.reserve(turbines.size());
    for (const Turbine &turbine : turbines) {
        each.turbine = turbine;
        const PhysicalEstimate::Wind wind = PhysicalEstimate::windEstimate(station, place, each);
        const Economics::Energy energy = windEnergy(wind);
        Row row;
        row.turbine = turbine.name;
        row.ratedKW = turbine.ratedKW;
        row.referencePowerKW = wind.referencePowerKW;
        row.rotorM = turbine.rotorM;
        row.annualKWh = energy.annualKWh;
        row.lowKWh = energy.lowKWh;
        row.highKWh = energy.highKWh;
        row.capacityFactor = wind.capacityFactor;
        const double swept = sweptAreaM2(turbine.rotorM) * double(wind.quantity);
        row.kWhPerM2 = swept > 0.0 ? energy.annualKWh / swept : 0.0;
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row &a, const Row &b) { return a.annualKWh > b.annualKWh; });
    setPaybacks(rows, inputs, options.quantity);
    return rows;
}

} // namespace EstimateEconomics
