#include "controller/EconomicsText.h"

#include "controller/PhysicalResultText.h"
#include "controller/ResultTexts.h"

#include <QStringList>

QString EconomicsText::title()
{
    return tr("Convenienza");
}

QString EconomicsText::years(double value, const QLocale &numbers)
{
    return PhysicalResultText::decimal(value, 1, false, numbers);
}

QString EconomicsText::euros(double value, const QLocale &numbers)
{
    return ResultTexts::formatKWh(value, numbers);
}

QString EconomicsText::percent(double share, const QLocale &numbers)
{
    return PhysicalResultText::decimal(share * 100.0, 1, true, numbers);
}

QString EconomicsText::eurosPerKWh(double value, const QLocale &numbers)
{
    return PhysicalResultText::decimal(value, 3, false, numbers);
}

QString EconomicsText::payback(const Economics::Result &result, int life, const QLocale &numbers)
{
    if (!result.paybackYears)
        return tr("Rientro: non si ripaga in %1 anni").arg(life);
    const QString central = years(*result.paybackYears, numbers);
    const QString fast =
        result.paybackFastYears ? years(*result.paybackFastYears, numbers) : central;
    if (!result.paybackSlowYears)
        return tr("Rientro: %1 anni (tra %2 e oltre %3)").arg(central, fast).arg(life);
    const QString slow = years(*result.paybackSlowYears, numbers);
    if (fast == slow)
        return tr("Rientro: %1 anni").arg(central);
    return tr("Rientro: %1 anni (tra %2 e %3)").arg(central, fast, slow);
}

QString EconomicsText::saving(const Economics::Result &result, const QLocale &numbers)
{
    return tr("Risparmio: %1 €/anno")
        .arg(euros(result.yearlyValueEUR - result.yearlyOmEUR, numbers));
}

QString EconomicsText::compose(const std::optional<EstimateEconomics::Results> &results,
                               const Economics::Inputs &inputs, const QLocale &numbers)
{
    if (!results)
        return QString();
    return tr("Eolico — %1, %2")
               .arg(payback(results->wind, inputs.wind.years, numbers),
                    saving(results->wind, numbers)) +
           u'\n' +
           tr("Fotovoltaico — %1, %2")
               .arg(payback(results->pv, inputs.pv.years, numbers), saving(results->pv, numbers));
}

QString EconomicsText::fallbackYieldNote()
{
    return tr("valori predefiniti, nessun dato locale");
}

QString EconomicsText::ruleNote(bool fallbackYield)
{
    const QString what =
        fallbackYield ? tr("La cifra qui sopra usa %1: non dice nulla del vento del posto.")
                            .arg(fallbackYieldNote())
                      : tr("La cifra qui sopra ordina le località secondo il loro vento: non è "
                           "la produzione di una turbina reale.");
    return what + u' ' +
           tr("Per dimensionare un impianto vale la Stima Fisica, con il suo intervallo e la "
              "convenienza.");
}

QString EconomicsText::whyTwoEstimatesTitle()
{
    return tr("Perché due stime?");
}

QString EconomicsText::whyTwoEstimates()
{
    return tr("La stima a regole dà a ogni località una resa dalla tabella dei comuni: serve a "
              "confrontare i luoghi tra loro secondo il vento, non a sapere quanto produrrà una "
              "turbina. La Stima Fisica fa passare il clima della stazione più vicina per la "
              "curva di potenza di una turbina reale e per i moduli fotovoltaici, e dice tra "
              "quali valori è plausibile: è questa la cifra con cui dimensionare un impianto e "
              "calcolarne il rientro, il risparmio, il valore attuale netto e il costo "
              "dell'energia.");
}

QString EconomicsText::sources(const Economics::Defaults &defaults)
{
    QStringList lines{
        tr("Fonti dei valori predefiniti (aggiornate al %1):").arg(defaults.sourcesDate)};
    QStringList seen;
    for (const Economics::Source &source : defaults.sources) {
        const QString line = QStringLiteral("%1 (%2)").arg(source.text, source.date);
        if (!seen.contains(line)) {
            seen.append(line);
            lines.append(u"• "_qs + line);
        }
    }
    return lines.join(u'\n');
}
