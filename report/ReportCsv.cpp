#include "report/ReportCsv.h"

#include "engine/RuleEstimate.h"
#include "engine/WindRange.h"

namespace {

// A cell as a spreadsheet reads it: quoted when it holds the separator, a quote or a line end.
QString cell(const QString &value)
{
    if (!value.contains(u';') && !value.contains(u'"') && !value.contains(u'\n') &&
        !value.contains(u'\r'))
        return value;
    return u'"' + QString(value).replace(u'"', u"\"\""_qs) + u'"';
}

QString days(const QList<double> &series, int month)
{
    return ReportFormat::plain(series.value(month, 0.0), 1);
}

QStringList economicsCells(const Economics::Result &r)
{
    const auto number = [](double value, int decimals) {
        return ReportFormat::decimal(value, decimals);
    };
    const auto optional = [&](const std::optional<double> &value, int decimals) {
        return value ? number(*value, decimals) : QString();
    };
    return {number(r.investmentEUR, 2),
            number(r.yearlyValueEUR, 2),
            number(r.yearlyOmEUR, 2),
            optional(r.paybackYears, 2),
            optional(r.paybackFastYears, 2),
            optional(r.paybackSlowYears, 2),
            number(r.npvEUR, 2),
            optional(r.lcoeEURPerKWh, 4)};
}

} // namespace

QStringList ReportCsv::header()
{
    QStringList cells{tr("Mese")};
    for (const QString &label : WindRange::labels())
        cells.append(tr("Giorni vento %1").arg(label));
    cells << tr("Giorni soleggiati") << tr("Giorni parzialmente nuvolosi") << tr("Giorni coperti")
          << tr("Giorni di pioggia") << tr("Eolico stima fisica (kWh)")
          << tr("Fotovoltaico stima fisica (kWh)");
    return cells;
}

QString ReportCsv::text(const ReportModel &model)
{
    QStringList lines;
    QStringList headerCells;
    for (const QString &name : header())
        headerCells.append(cell(name));
    lines.append(headerCells.join(u';'));

    const QList<QString> &months = RuleEstimate::months();
    for (int m = 0; m < months.size(); ++m) {
        QStringList cells{cell(months.at(m))};
        const QList<int> counts = model.distribution.value(months.at(m));
        for (int k = 0; k < WindRange::classCount; ++k)
            cells.append(QString::number(counts.value(k, 0)));
        cells << days(model.solar.sunny, m) << days(model.solar.partlyCloudy, m)
              << days(model.solar.overcast, m) << days(model.solar.precip, m);
        if (model.physical) {
            const auto index = std::size_t(m);
            cells << ReportFormat::decimal(model.physical->wind.monthlyKWh[index], 1)
                  << ReportFormat::decimal(model.physical->pv.monthlyKWh[index], 1);
        } else {
            cells << QString() << QString();
        }
        lines.append(cells.join(u';'));
    }
    if (model.economics) {
        lines << QString() << tr("Convenienza;Eolico;Fotovoltaico");
        const QStringList labels = economicsLabels();
        const QStringList wind = economicsCells(model.economics->wind);
        const QStringList pv = economicsCells(model.economics->pv);
        for (qsizetype i = 0; i < labels.size(); ++i)
            lines.append(QStringList{cell(labels.at(i)), wind.at(i), pv.at(i)}.join(u';'));
    }
    return lines.join(u"\r\n"_qs) + u"\r\n"_qs;
}

QStringList ReportCsv::economicsLabels()
{
    return {tr("Investimento (€)"),          tr("Valore annuo dell'energia (€)"),
            tr("Manutenzione annua (€)"),    tr("Rientro (anni)"),
            tr("Rientro più rapido (anni)"), tr("Rientro più lento (anni)"),
            tr("Valore attuale netto (€)"),  tr("Costo livellato dell'energia (€/kWh)")};
}

QByteArray ReportCsv::bytes(const ReportModel &model)
{
    return QByteArray("\xEF\xBB\xBF") + text(model).toUtf8();
}
