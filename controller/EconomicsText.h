#pragma once

#include "engine/Economics.h"
#include "engine/EstimateEconomics.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <optional>

// The texts of the money figures and of which estimate to trust, shared by the window's card,
// "Copia Risultato", the information sheet and the reports.
struct EconomicsText
{
    // "Convenienza", the section's title.
    static QString title();

    // "Rientro: X anni (tra A e B)", the range left out when it rounds to one figure; or
    // "Rientro: non si ripaga in N anni".
    static QString payback(const Economics::Result &result, int years,
                           const QLocale &numbers = italianNumbers());
    // "Risparmio: N €/anno": the energy's yearly value less the upkeep.
    static QString saving(const Economics::Result &result,
                          const QLocale &numbers = italianNumbers());
    // The card's two lines, wind then PV; empty without results.
    static QString compose(const std::optional<EstimateEconomics::Results> &results,
                           const Economics::Inputs &inputs,
                           const QLocale &numbers = italianNumbers());

    // The line under the rule-based result: what the table's figure is, and which one sizes an
    // installation. `fallbackYield` for a place without local figures (the default yields).
    static QString ruleNote(bool fallbackYield);
    // "valori predefiniti, nessun dato locale"
    static QString fallbackYieldNote();

    // The information sheet's paragraph, its title first.
    static QString whyTwoEstimatesTitle();
    static QString whyTwoEstimates();

    // "Fonti (aggiornate al DATE): ..." of the defaults, one source a line.
    static QString sources(const Economics::Defaults &defaults);

    // Numbers of the texts, written as `numbers` writes them (the interface's locale in the
    // window and the reports, Italian in the estimator's JSON): years with one decimal, euros
    // whole with grouping, a share as percent, euros per kWh with three decimals.
    static QString years(double value, const QLocale &numbers = italianNumbers());
    static QString euros(double value, const QLocale &numbers = italianNumbers());
    static QString percent(double share, const QLocale &numbers = italianNumbers());
    static QString eurosPerKWh(double value, const QLocale &numbers = italianNumbers());

    static QLocale italianNumbers() { return QLocale(QLocale::Italian, QLocale::Italy); }

    Q_DECLARE_TR_FUNCTIONS(EconomicsText)
};
