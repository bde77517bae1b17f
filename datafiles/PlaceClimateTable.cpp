#include "datafiles/PlaceClimateTable.h"

#include "datafiles/ResourceFile.h"
#include "datafiles/SafeFileRead.h"
#include "datafiles/TablePlaceLabel.h"

#include <QList>
#include <QStringTokenizer>

#include <algorithm>

namespace PlaceClimateTable {

namespace {

struct Columns
{
    qsizetype city = -1;
    qsizetype province = -1;
    qsizetype station = -1;
    qsizetype reference = -1;
    qsizetype altitude = -1;
};

QList<QStringView> fieldsOf(QStringView line)
{
    QList<QStringView> fields;
    for (const QStringView field : QStringTokenizer(line, u';'))
        fields.append(field);
    return fields;
}

QStringView fieldAt(const QList<QStringView> &fields, qsizetype position)
{
    return position >= 0 && position < fields.size() ? fields[position] : QStringView();
}

} // namespace

QString stationIdOf(QStringView referenceStation)
{
    const QStringView text = referenceStation.trimmed();
    const qsizetype open = text.lastIndexOf(u'(');
    if (!text.endsWith(u')') || open < 0)
        return {};
    return text.sliced(open + 1, text.size() - open - 2).trimmed().toString();
}

QHash<QString, PlaceClimateReference> parse(QStringView text)
{
    QHash<QString, PlaceClimateReference> references;
    Columns columns;
    bool header = true;
    for (const QStringView rawLine : QStringTokenizer(text, u'\n')) {
        const QStringView line = rawLine.trimmed();
        const QList<QStringView> fields = fieldsOf(line);
        if (header) {
            header = false;
            for (qsizetype i = 0; i < fields.size(); ++i) {
                const QString name = fields[i].trimmed().toString().toLower();
                qsizetype *column = name == u"luogo"_qs                  ? &columns.city
                                    : name == u"provincia"_qs            ? &columns.province
                                    : name == u"centralina"_qs           ? &columns.station
                                    : name == u"stazione_riferimento"_qs ? &columns.reference
                                    : name == u"altitudine_m"_qs         ? &columns.altitude
                                                                         : nullptr;
                if (column)
                    *column = i;
            }
            if (columns.city < 0 || columns.province < 0 || columns.reference < 0)
                return references;
            continue;
        }
        if (line.isEmpty() || fields.size() <= std::max(columns.city, columns.province))
            continue;
        const QStringView stationField = fieldAt(fields, columns.station);
        const std::optional<QStringView> station =
            stationField.isEmpty() ? std::nullopt : std::optional(stationField.trimmed());
        PlaceClimateReference reference;
        reference.stationId = stationIdOf(fieldAt(fields, columns.reference));
        bool ok = false;
        const double altitude = fieldAt(fields, columns.altitude).toDouble(&ok);
        if (ok && isPlausibleAltitude(altitude))
            reference.altitudeM = altitude;
        references.insert(tablePlaceLabel(fields[columns.city].trimmed(),
                                          fields[columns.province].trimmed(), station),
                          reference);
    }
    return references;
}

bool isPlausibleAltitude(double metres)
{
    return metres >= lowestAltitudeM && metres <= highestAltitudeM;
}

QHash<QString, PlaceClimateReference> load(const ResourceRoot &root)
{
    const std::optional<QByteArray> bytes =
        ResourceFile::read(root, u"comuni_italia"_qs, u"csv"_qs, DataFileLimits::table);
    return bytes ? parse(QString::fromUtf8(*bytes)) : QHash<QString, PlaceClimateReference>();
}

} // namespace PlaceClimateTable
