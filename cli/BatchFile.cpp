#include "cli/BatchFile.h"

#include "controller/ConsoleLog.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>

namespace BatchFile {

namespace {

// The estimator's messages, in its own catalogue.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(EstimateCommand)
};

// The columns whose numbers a semicolon-separated file may write with a decimal comma.
const QStringList decimalColumns{u"lat"_qs,    u"lon"_qs,  u"hub"_qs,
                                 u"pv_kwp"_qs, u"tilt"_qs, u"azimuth"_qs};

// A cell of the summary: what came from the batch file (a place's name, the message that
// quotes it) on one line, its control characters escaped, quoted when it must be.
QString field(const QString &raw)
{
    QString text = escapeControlCharacters(QString(raw).replace(u'\n', u"; "_qs));
    if (!text.contains(u',') && !text.contains(u'"'))
        return text;
    return u'"' + text.replace(u'"', u"\"\""_qs) + u'"';
}

QString number(std::optional<double> value)
{
    return value ? QString::number(*value, 'f', QLocale::FloatingPointShortest) : QString();
}

} // namespace

const QStringList &columns()
{
    static const QStringList names{u"place"_qs,    u"lat"_qs,  u"lon"_qs,    u"kw"_qs,
                                   u"quantity"_qs, u"hub"_qs,  u"site"_qs,   u"turbine"_qs,
                                   u"pv_kwp"_qs,   u"tilt"_qs, u"azimuth"_qs};
    return names;
}

// Only an empty read is the end: a line, even a blank one, holds its line break, and standard
// input blocks until there is more.
std::optional<QStringList> Records::next()
{
    for (;;) {
        const QByteArray line = m_device.readLine();
        if (line.isEmpty())
            return std::nullopt;
        QString text = QString::fromUtf8(line);
        // Quoted line breaks belong to the field: read on until the quotes close.
        while (text.count(u'"') % 2 != 0) {
            const QByteArray more = m_device.readLine();
            if (more.isEmpty())
                break;
            text += QString::fromUtf8(more);
        }
        while (text.endsWith(u'\n') || text.endsWith(u'\r'))
            text.chop(1);
        if (m_first && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        m_first = false;
        if (!text.trimmed().isEmpty())
            return split(text);
    }
}

QStringList Records::split(const QString &text) const
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (quoted) {
            if (ch == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                current += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                current += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == m_separator) {
            fields.append(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    fields.append(current);
    return fields;
}

std::variant<QStringList, RowProblem> rowArguments(const QStringList &header,
                                                   const QStringList &fields, bool decimalComma,
                                                   const QStringList &forPlaces,
                                                   const QStringList &forPoints)
{
    if (fields.size() > header.size())
        return RowProblem{Text::tr("la riga ha %1 campi, l'intestazione %2")
                              .arg(fields.size())
                              .arg(header.size())};
    QHash<QString, QString> cells;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        QString value = fields.at(i).trimmed();
        if (decimalComma && decimalColumns.contains(header.at(i)))
            value.replace(u',', u'.');
        cells.insert(header.at(i), value);
    }
    const QString place = cells.value(u"place"_qs);
    const QString lat = cells.value(u"lat"_qs);
    const QString lon = cells.value(u"lon"_qs);
    QStringList arguments;
    if (!place.isEmpty() && lat.isEmpty() && lon.isEmpty())
        arguments = forPlaces + QStringList{u"--place"_qs, place};
    else if (place.isEmpty() && !lat.isEmpty() && !lon.isEmpty())
        arguments = forPoints + QStringList{u"--point"_qs, lat, lon};
    else
        return RowProblem{Text::tr("una riga indica place oppure lat e lon")};
    for (const QString &column : columns().mid(3)) {
        if (const QString value = cells.value(column); !value.isEmpty()) {
            QString option = u"--"_qs + column;
            arguments << option.replace(u'_', u'-') << value;
        }
    }
    return arguments;
}

QString summaryHeader()
{
    return u"row,place,lat,lon,station,distance_km,wind_kwh,wind_range_kwh,capacity_factor,"
           "pv_kwh,pv_range_kwh,wind_payback_years,pv_payback_years,error"_qs;
}

// Numbers unrounded with a decimal point and never an exponent, so a range, "low-high", reads
// back at its one hyphen.
QString summaryLine(qint64 row, const Location &place,
                    const std::optional<PhysicalEstimate::Estimate> &estimate,
                    const std::optional<EstimateEconomics::Results> &economics)
{
    QStringList cells{QString::number(row), field(place.label), number(place.latitude),
                      number(place.longitude)};
    if (estimate) {
        cells << field(estimate->station.name) << number(estimate->station.distanceKm)
              << number(estimate->wind.annualKWh)
              << number(estimate->wind.rangeKWh[0]) + u'-' + number(estimate->wind.rangeKWh[1])
              << number(estimate->wind.capacityFactor) << number(estimate->pv.annualKWh)
              << number(estimate->pv.rangeKWh[0]) + u'-' + number(estimate->pv.rangeKWh[1]);
    } else {
        for (int i = 0; i < 7; ++i)
            cells << QString();
    }
    // Empty where there is no money figure or the installation does not pay back in its life.
    const auto payback = [](const std::optional<double> &years) {
        return years ? number(*years) : QString();
    };
    if (economics)
        cells << payback(economics->wind.paybackYears) << payback(economics->pv.paybackYears);
    else
        cells << QString() << QString();
    cells << QString();
    return cells.join(u',');
}

QString failureLine(qint64 row, const QString &message)
{
    return QString::number(row) + u",,,,,,,,,,,,,"_qs + field(message);
}

} // namespace BatchFile
