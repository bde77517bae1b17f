// The money figures' defaults: any bytes a user may put in place of economics_it.json, then
// the money of an estimate on whatever they give.
#include "FuzzSupport.h"
#include "datafiles/EconomicsDefaults.h"
#include "engine/Economics.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto parsed = EconomicsDefaults::parse(FuzzSupport::bytes(data, size));
    const auto *defaults = std::get_if<Economics::Defaults>(&parsed);
    if (!defaults)
        return 0;
    const Economics::Inputs &inputs = defaults->inputs;
    FuzzSupport::check(!Economics::invalidField(inputs), "read inputs are usable");
    FuzzSupport::check(!defaults->sourcesDate.isEmpty(), "the date is there");
    for (const Economics::Technology *technology : {&inputs.wind, &inputs.pv}) {
        const Economics::Result result =
            Economics::evaluate(inputs, *technology, 3.0, {2500.0, 2000.0, 3000.0});
        FuzzSupport::check(std::isfinite(result.npvEUR), "the net present value is a number");
        if (result.paybackYears)
            FuzzSupport::check(*result.paybackYears >= 0.0 &&
                                   *result.paybackYears <= double(technology->years),
                               "a payback lies within the life");
        if (result.paybackFastYears && result.paybackSlowYears)
            FuzzSupport::check(*result.paybackFastYears <= *result.paybackSlowYears + 1e-9,
                               "more energy never pays back later");
    }
    return 0;
}
