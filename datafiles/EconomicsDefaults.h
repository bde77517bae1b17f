#pragma once

#include "datafiles/ResourceRoot.h"
#include "engine/Economics.h"

#include <QByteArrayView>
#include <QString>

#include <optional>
#include <variant>

// The shipped defaults of the money figures, economics_it.json: the sourcesDate, and for each
// input (priceEURPerKWh, selfUseShare, discountRate, and under "wind" and "pv" their cost,
// omShare, feedInEURPerKWh, deductionShare and years) an object {value, source, date}.
namespace EconomicsDefaults {

// The defaults of the text, or what is wrong with it (the first input missing or out of range).
std::variant<Economics::Defaults, QString> parse(QByteArrayView text);

// The file under `root`, read now; nothing, after a diagnostic, when it cannot be read.
std::optional<Economics::Defaults> load(const ResourceRoot &root);

} // namespace EconomicsDefaults
