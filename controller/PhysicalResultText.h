#pragma once

#include "engine/PhysicalEstimate.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

// The texts of the physically based estimate, shared by the window's card, "Copia Risultato"
// and the reports.
struct PhysicalResultText
{
    // "Stima Fisica", the card's title.
    static QString title();

    // The card's lines: wind with the capacity factor, the turbines, PV with its plane and the
    // climate source. Without an estimate, `message` (why there is none; may be empty).
    static QString compose(const std::optional<PhysicalEstimate::Estimate> &estimate,
                           const QString &message);

    // Two lines on the method and its sources.
    static QString method();

    // `value` with a decimal comma and `decimals` decimals; `trimmed` drops trailing zeros.
    static QString decimal(double value, int decimals, bool trimmed = false);

    Q_DECLARE_TR_FUNCTIONS(PhysicalResultText)
};
