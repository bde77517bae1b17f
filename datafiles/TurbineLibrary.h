#pragma once

#include "datafiles/ResourceRoot.h"
#include "engine/PowerCurve.h"

#include <QByteArrayView>
#include <QStringList>

#include <vector>

// The shipped small-turbine library, sam_wind_turbines.csv: NREL SAM's "Wind Turbines.csv"
// rows up to 6 kW as SAM publishes them (three header rows; name, kW rating, rotor diameter,
// IEC class, '|'-separated speeds in m/s and powers in kW).
namespace TurbineLibrary {

struct ParseResult
{
    std::vector<Turbine> turbines;
    QStringList problems; // one per row left out
    QStringList notes;    // one per curve that ends before 20 m/s
};

// Every turbine of the text, in file order. A name may hold commas (SAM does not quote them):
// it is everything before the last five fields. Where a name repeats, the first row stands.
// Negative powers (a standby draw) read as 0. A curve whose power coefficient exceeds the Betz
// limit at any speed is left out.
ParseResult parse(QByteArrayView text);

// The library under `root`, read now, with one diagnostic line per row left out or noted;
// empty, after a diagnostic, when it cannot be read.
std::vector<Turbine> load(const ResourceRoot &root);

} // namespace TurbineLibrary
