#include "controller/ResultTexts.h"

#include "engine/RuleEstimate.h"

#include <cmath>

double defaultAnnualYieldKWh(qint64 turbineKW)
{
    return 3000.0 * double(turbineKW);
}

double yieldPerKW(const Location &place, qint64 turbineKW)
{
    if (turbineKW == 1)
        return place.kwh1kw.value_or(defaultAnnualYieldKWh(1));
    if (turbineKW == 2)
        return place.kwh2kw.value_or(defaultAnnualYieldKWh(2)) / 2.0;
    return place.kwh3kw.value_or(defaultAnnualYieldKWh(3)) / 3.0;
}

ResultTexts ResultTexts::compose(const Location &place, qint64 turbineKW, qint64 quantity,
                                 const WindDistribution &wind, const SolarData &sky,
                                 const std::optional<QString> &measuredBy, const QLocale &numbers)
{
    const auto formatKWh = [&numbers](double value) {
        return ResultTexts::formatKWh(value, numbers);
    };

    const int kw = int(turbineKW);
    const double single = RuleEstimate::calculateProductionFromDistribution(wind, kw);
    const double q = double(quantity);
    const double windTotal = single * q;

    const double pv1 = RuleEstimate::calculateSolarProduction(sky, 1);
    const double pv2 = RuleEstimate::calculateSolarProduction(sky, 2);
    const double pv3 = RuleEstimate::calculateSolarProduction(sky, 3);
    const double pvTotal = (kw == 1 ? pv1 : kw == 2 ? pv2 : pv3) * q;

    const double coefficient = RuleEstimate::correctionCoefficient;
    const QString percent = QString::number(std::lround(coefficient * 100.0));
    const QString kwText = QString::number(turbineKW);
    const QString source = measuredBy ? tr("%1 Online").arg(*measuredBy) : tr("Stime Centraline");

    ResultTexts texts;
    texts.pvDetails = tr("Stima produzione solare per impianto %1 kWp:\n"
                         "• 1 kWp: %2 kWh/anno\n"
                         "• 2 kWp: %3 kWh/anno\n"
                         "• 3 kWp: %4 kWh/anno")
                          .arg(kwText, formatKWh(pv1), formatKWh(pv2), formatKWh(pv3));
    texts.pvResult = tr("Produzione Solare Lorda: %1 kWh/anno\n"
                        "Coefficiente di Correzione: %2%\n"
                        "Produzione Solare Attesa: %3 kWh/anno")
                         .arg(formatKWh(pvTotal), percent, formatKWh(pvTotal * coefficient));
    texts.details = tr("%1 - produzione singola turbina %2 kW: %3 kWh/anno (%4)")
                        .arg(place.countryCode.isEmpty() ? place.region : place.countryCode, kwText,
                             formatKWh(single), source);
    // A point of the globe has neither region nor country: no dangling separator before the
    // figures.
    if (place.region.isEmpty() && place.countryCode.isEmpty()) {
        const qsizetype separator = texts.details.indexOf(u" - "_qs);
        if (separator == 0)
            texts.details = texts.details.mid(3);
    }
    texts.result = tr("Produzione Lorda: %1 kWh/anno\n"
                      "Coeff. di Correzione: %2%\n"
                      "Produzione Attesa: %3 kWh/anno")
                       .arg(formatKWh(windTotal), percent, formatKWh(coefficient * windTotal));
    return texts;
}

QLocale ResultTexts::jsonNumberFormat()
{
    return QLocale(QLocale::Italian, QLocale::Italy);
}

QString ResultTexts::formatKWh(double value, const QLocale &numbers)
{
    // The engine's format groups with a dot whatever the process locale; only the separator
    // changes with the language.
    QString text = RuleEstimate::formatKWh(value);
    if (numbers.language() != QLocale::Italian)
        text.replace(u'.', numbers.groupSeparator());
    return text;
}

QString ResultTexts::onlineSource(const QString &sourceName)
{
    return sourceName + u" Online"_qs;
}

QString ResultTexts::invalidQuantity()
{
    return tr("Inserisci una quantità valida.");
}

QString ResultTexts::quantityFallback()
{
    return tr("Quantità non valida: uso 1");
}

QString ResultTexts::invalidPlace()
{
    return tr("Seleziona una località valida.");
}

QString ResultTexts::noSearchHits(const QString &searchText)
{
    return tr("Nessuna località trovata online per: %1").arg(searchText);
}

QString ResultTexts::searchFailed(const QString &reason)
{
    return tr("Ricerca online non riuscita: %1").arg(reason);
}

QString ResultTexts::onlineUnavailable()
{
    return tr("Dati online non disponibili: stima dalle coordinate del punto.");
}

QString ResultTexts::pointLabel(double lat, double lon)
{
    return tr("Località Globale (%1, %2)")
        .arg(QString::number(lat, 'f', 4), QString::number(lon, 'f', 4));
}
