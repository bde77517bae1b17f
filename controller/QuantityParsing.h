#pragma once

#include <QString>

#include <optional>

// The whole number typed: an optional sign and ASCII digits within 64 bits; none for any other
// text (letters, a decimal "2,5", an empty field).
std::optional<qint64> parseWholeNumber(const QString &text);

// The number of turbines typed, or 1 for a text that is no whole number. Zero and negative
// numbers are returned as typed; the caller refuses them.
qint64 parseQuantity(const QString &text);
