#pragma once

#include <QString>

// The number of turbines typed: an optional sign and ASCII digits within 64 bits, else 1.
// Zero and negative numbers are returned as typed; the caller refuses them.
qint64 parseQuantity(const QString &text);
