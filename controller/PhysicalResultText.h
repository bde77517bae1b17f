#pragma once

#include "engine/PhysicalEstimate.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <optional>

// The texts of the physically based estimate, shared by the window's card, "Copia Risultato"
// and the reports.
struct PhysicalResultText
{
    // "Stima Fisica", the card's title.
    static QString title();

    // The card's lines: wind with the capacity factor, the turbines, PV with its plane and the
    // climate source. Without an estimate, `message` (why there is none; may be empty). The
    // numbers are written as `numbers` writes them (the original Italian format by default).
    static QString compose(const std::optional<PhysicalEstimate::Estimate> &estimate,
                           const QString &message, const QLocale &numbers = italianNumbers());

    // Two lines on the method and its sources.
    static QString method();

    // `value` with `decimals` decimals and the decimal mark of `numbers`; `trimmed` drops
    // trailing zeros.
    static QString decimal(double value, int decimals, bool trimmed = false,
                           const QLocale &numbers = italianNumbers());

    static QLocale italianNumbers() { return QLocale(QLocale::Italian, QLocale::Italy); }

    Q_DECLARE_TR_FUNCTIONS(PhysicalResultText)
};
