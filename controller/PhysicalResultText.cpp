#include "controller/PhysicalResultText.h"

#include "controller/ResultTexts.h"
#include "engine/RuleEstimate.h"

#include <cmath>

QString PhysicalResultText::title()
{
    return tr("Stima Fisica");
}

QString PhysicalResultText::decimal(double value, int decimals, bool trimmed,
                                    const QLocale &numbers)
{
    QString text = RuleEstimate::formatDecimal(value, decimals, trimmed);
    if (numbers.language() != QLocale::Italian)
        text.replace(u',', numbers.decimalPoint());
    return text;
}

QString PhysicalResultText::compose(const std::optional<PhysicalEstimate::Estimate> &estimate,
                                    const QString &message, const QLocale &numbers)
{
    if (!estimate)
        return message;
    const auto formatKWh = [&numbers](double value) {
        return ResultTexts::formatKWh(value, numbers);
    };
    const auto number = [&numbers](double value, int decimals, bool trimmed = false) {
        return PhysicalResultText::decimal(value, decimals, trimmed, numbers);
    };
    const PhysicalEstimate::Wind &wind = estimate->wind;
    const PhysicalEstimate::Pv &pv = estimate->pv;
    const PhysicalEstimate::Station &station = estimate->station;
    // A share that rounds to nothing but is not nothing reads "< 0,1".
    const double percent = wind.capacityFactor * 100.0;
    const QString capacity =
        percent > 0.0 && percent < 0.05 ? u"< "_qs + number(0.1, 1) : number(percent, 1);
    QString text = tr("Eolico: %1 kWh/anno (tra %2 e %3)")
                       .arg(formatKWh(wind.annualKWh), formatKWh(wind.rangeKWh[0]),
                            formatKWh(wind.rangeKWh[1])) +
                   u'\n' +
                   tr("Turbina: %1 × %2, mozzo a %3 m, fattore di capacità %4 %")
                       .arg(wind.turbine, QString::number(wind.quantity),
                            number(wind.hubHeightM, 1, true), capacity) +
                   u'\n' +
                   tr("Fotovoltaico: %1 kWh/anno (tra %2 e %3) · %4 kWp, inclinazione %5°, "
                      "orientamento %6°")
                       .arg(formatKWh(pv.annualKWh), formatKWh(pv.rangeKWh[0]),
                            formatKWh(pv.rangeKWh[1]), number(pv.kWp, 2, true),
                            number(pv.tiltDeg, 1, true), number(pv.azimuthDeg, 1, true)) +
                   u'\n' +
                   tr("Clima: %1, %2 km (CRU CL 2.0, 1961–1990)")
                       .arg(station.name, number(station.distanceKm, 1));
    for (const PhysicalEstimate::Warning warning : estimate->warnings)
        text += u'\n' + tr("Attenzione: %1").arg(PhysicalEstimate::warningText(warning));
    return text;
}

QString PhysicalResultText::method()
{
    const QString losses = QString::number(std::lround((1.0 - PhysicalWind::lossFactor) * 100.0));
    return tr("Metodo: il vento a 10 m della stazione, su terreno aperto, portato alla rugosità "
              "del sito dalla legge di resistenza geostrofica e al mozzo dal profilo "
              "logaritmico, distribuito secondo Weibull e passato per la curva di potenza alla "
              "densità dell'aria del mese, perdite %1 %; l'intervallo con il vento ±10 % e la "
              "forma ±0,4; il fotovoltaico ora per ora sul giorno medio del mese dal "
              "soleggiamento, cielo di Perez, modulo al silicio cristallino di Huld, perdite di "
              "sistema 14 %.")
               .arg(losses) +
           u'\n' +
           tr("Fonti: clima CRU CL 2.0 1961–1990 (New et al. 2002) tramite GSODRdata; Troen & "
              "Petersen, European Wind Atlas (1989); curve di potenza NREL System Advisor Model "
              "(SAM); Duffie & Beckman; Rietveld (1978), Iqbal (1979), Collares-Pereira & Rabl "
              "(1979), Perez et al. (1990), Martin & Ruiz (2001), Faiman (2008), Huld et al. "
              "(2011).");
}
