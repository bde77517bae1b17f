// The turbine library: any bytes a user may put in place of sam_wind_turbines.csv.
#include "FuzzSupport.h"
#include "datafiles/TurbineLibrary.h"
#include "engine/PhysicalWind.h"

#include <QSet>

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TurbineLibrary::ParseResult result =
        TurbineLibrary::parse(FuzzSupport::bytes(data, size));
    QSet<QString> names;
    for (const Turbine &turbine : result.turbines) {
        FuzzSupport::check(!turbine.name.isEmpty(), "every turbine has a name");
        FuzzSupport::check(!names.contains(turbine.name), "names do not repeat");
        names.insert(turbine.name);
        const PowerCurve &curve = turbine.curve;
        FuzzSupport::check(curve.speedsMs.size() == curve.powerKW.size() &&
                               curve.speedsMs.size() >= 2,
                           "speeds and powers pair up");
        for (const double power : curve.powerKW)
            FuzzSupport::check(power >= 0.0 || std::isnan(power), "no negative power");
        const double mean = PhysicalWind::weibullMeanPowerKW(curve, 5.0, 2.0);
        FuzzSupport::check(!(mean < 0.0), "the mean output is never negative");
    }
    return 0;
}
