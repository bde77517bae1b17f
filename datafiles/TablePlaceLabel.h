#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// The label of a municipality-table row, its identity everywhere: "City (PR)", followed by
// " - Station" when the row names a station (even an empty one).
QString tablePlaceLabel(QStringView city, QStringView province, std::optional<QStringView> station);
