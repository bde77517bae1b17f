#include "datafiles/OfflineDataStore.h"

#include "datafiles/DataFilesLog.h"
#include "datafiles/PlaceClimateTable.h"
#include "datafiles/ResourceFile.h"
#include "datafiles/ResourceRoot.h"
#include "datafiles/SafeFileRead.h"
#include "datafiles/TablePlaceLabel.h"
#include "geodata/OutlineFile.h"

#include <QFileInfo>
#include <QHash>
#include <QResource>
#include <QSet>
#include <QStringDecoder>
#include <QVarLengthArray>

#include <charconv>
#include <cmath>
#include <cstring>
#include <span>
#include <string_view>
// newlocale and strtod_l: numbers are read with a locale of their own, never the process's.
// Both are POSIX, declared by the C headers alone.
#include <locale.h> // NOLINT(modernize-deprecated-headers)
#include <stdlib.h> // NOLINT(modernize-deprecated-headers)

namespace {

const QString kTableSource = u"comuni_italia.csv"_qs;

constexpr bool isLineBreak(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// Space separators (Zs) and CHARACTER TABULATION.
bool isBlank(char16_t c)
{
    if (c == u' ' || c == u'\t')
        return true;
    return c >= 0x80 && QChar::category(c) == QChar::Separator_Space;
}

bool isBlankOrLineBreak(char16_t c)
{
    return isBlank(c) || isLineBreak(c);
}

template <typename Predicate>
QStringView trimmed(QStringView text, Predicate strip)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && strip(text[begin].unicode()))
        ++begin;
    while (end > begin && strip(text[end - 1].unicode()))
        --end;
    return text.sliced(begin, end - begin);
}

using Fields = QVarLengthArray<QStringView, 32>;

void splitFields(QStringView line, Fields &fields)
{
    fields.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u';') {
            fields.append(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    fields.append(line.sliced(start));
}

locale_t posixLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

// A yield or coordinate field: a decimal comma counts as a decimal point, and the whole field
// must be one floating-point number in the POSIX locale's grammar (whatever locale the
// process runs in), with nothing around it, not even blanks.
std::optional<double> parseNumber(QStringView field)
{
    if (field.isEmpty())
        return std::nullopt;
    switch (field.front().unicode()) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
        // strtod would skip these; a field that starts with them is not a number.
        return std::nullopt;
    default:
        break;
    }
    QVarLengthArray<char, 64> text;
    for (const QChar qc : field) {
        const char16_t c = qc.unicode();
        // No non-ASCII character belongs to a number in the POSIX locale, and a NUL would
        // cut the text short.
        if (c == 0 || c > 0x7F)
            return std::nullopt;
        text.append(c == u',' ? '.' : static_cast<char>(c));
    }
    const qsizetype length = text.size();
    // Plain decimal text, nearly every field, is read by the much faster from_chars, which
    // gives the same correctly rounded value; anything it does not take whole (a sign of "+",
    // hexadecimal, out of range) goes to strtod as before.
    double decimal = 0.0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + length, decimal);
    if (error == std::errc() && stop == text.data() + length)
        return decimal;
    text.append('\0');
    char *end = nullptr;
    const double value = strtod_l(text.data(), &end, posixLocale());
    if (end != text.data() + length)
        return std::nullopt;
    return value;
}

std::optional<qsizetype> fieldPosition(const QHash<QString, qsizetype> &columns,
                                       const QString &name)
{
    const auto it = columns.constFind(name);
    if (it == columns.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<double> numberAt(const Fields &fields, std::optional<qsizetype> position)
{
    if (!position || *position >= fields.size())
        return std::nullopt;
    return parseNumber(fields[*position]);
}

// Why a row cannot stand for a place, or nothing when it can: a yield that is negative or not
// finite would show as nonsense and colour its province at random, and a position off the
// globe would put the place nowhere.
std::optional<QString> rowFault(const Location &location)
{
    for (const std::optional<double> &yield : {location.kwh1kw, location.kwh2kw, location.kwh3kw}) {
        if (yield && !(std::isfinite(*yield) && *yield >= 0))
            return u"a yield is negative or not a finite number"_qs;
    }
    if ((location.latitude && !(std::fabs(*location.latitude) <= 90)) ||
        (location.longitude && !(std::fabs(*location.longitude) <= 180)))
        return u"its position lies outside ±90° latitude or ±180° longitude"_qs;
    return std::nullopt;
}

// The rows of the table; with `references`, also each kept row's reference station and altitude
// (the columns `stazione_riferimento` and `altitudine_m`, where the table has them). With
// `onlyLabel`, only the row that the whole table would keep under that label: the others are
// passed over unread and unreported.
QMap<QString, Location> parseLocationTable(QStringView text,
                                           QHash<QString, PlaceClimateReference> *references,
                                           std::optional<QStringView> onlyLabel = std::nullopt)
{
    QMap<QString, Location> locations;
    QSet<QString> repeatedLabels;
    QHash<QString, qsizetype> columns;
    bool headerDone = false;
    std::optional<qsizetype> cityColumn, provinceColumn, regionColumn, stationColumn;
    std::optional<qsizetype> yieldColumns[3], latitudeColumn, longitudeColumn;
    std::optional<qsizetype> referenceColumn, altitudeColumn;
    Fields fields;
    // Provinces, regions and reference stations repeat on thousands of rows: the rows share one
    // copy of each.
    QSet<QString> sharedTexts;
    const auto shared = [&sharedTexts](QStringView field) {
        const QString text = field.toString();
        const auto known = sharedTexts.constFind(text);
        return known != sharedTexts.cend() ? *known : *sharedTexts.insert(text);
    };

    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i].unicode()))
            continue;
        const QStringView line = text.sliced(lineStart, i - lineStart);
        lineStart = i + 1;

        if (!headerDone) {
            headerDone = true;
            splitFields(line, fields);
            for (qsizetype position = 0; position < fields.size(); ++position)
                columns.insert(trimmed(fields[position], isBlankOrLineBreak).toString().toLower(),
                               position);
            cityColumn = fieldPosition(columns, u"luogo"_qs);
            provinceColumn = fieldPosition(columns, u"provincia"_qs);
            regionColumn = fieldPosition(columns, u"regione"_qs);
            if (!cityColumn || !provinceColumn || !regionColumn)
                return locations;
            stationColumn = fieldPosition(columns, u"centralina"_qs);
            yieldColumns[0] = columns.value(u"kwh_1kw_annui"_qs, 3);
            yieldColumns[1] = columns.value(u"kwh_2kw_annui"_qs, 4);
            yieldColumns[2] = columns.value(u"kwh_3kw_annui"_qs, 5);
            latitudeColumn = fieldPosition(columns, u"latitude"_qs);
            longitudeColumn = fieldPosition(columns, u"longitude"_qs);
            referenceColumn = fieldPosition(columns, u"stazione_riferimento"_qs);
            altitudeColumn = fieldPosition(columns, u"altitudine_m"_qs);
            continue;
        }

        const QStringView row = trimmed(line, isBlankOrLineBreak);
        if (row.isEmpty())
            continue;
        splitFields(row, fields);
        if (*cityColumn >= fields.size() || *provinceColumn >= fields.size() ||
            *regionColumn >= fields.size())
            continue;
        // Every label starts with its city: other rows need no strings built.
        if (onlyLabel && !onlyLabel->startsWith(trimmed(fields[*cityColumn], isBlank)))
            continue;

        QString city = trimmed(fields[*cityColumn], isBlank).toString();
        QString province = shared(trimmed(fields[*provinceColumn], isBlank));
        QString region = shared(trimmed(fields[*regionColumn], isBlank));
        QString station;
        std::optional<QStringView> namedStation;
        if (stationColumn && *stationColumn < fields.size() && !fields[*stationColumn].isEmpty()) {
            station = trimmed(fields[*stationColumn], isBlank).toString();
            namedStation = station;
        }
        QString label = tablePlaceLabel(city, province, namedStation);
        if (onlyLabel && label != *onlyLabel)
            continue;

        Location location(label, std::move(city), std::move(province), std::move(region),
                          numberAt(fields, yieldColumns[0]), numberAt(fields, yieldColumns[1]),
                          numberAt(fields, yieldColumns[2]), numberAt(fields, latitudeColumn),
                          numberAt(fields, longitudeColumn), std::move(station), QString(),
                          kTableSource);
        if (const std::optional<QString> fault = rowFault(location)) {
            logDataFileProblem(kTableSource + u": skipped the row of \""_qs + label + u"\": "_qs +
                               *fault);
            continue;
        }
        // One look-up: the position found is where the row goes when its label is new.
        const auto next = locations.lowerBound(label);
        if (next != locations.end() && next.key() == label) {
            if (!repeatedLabels.contains(label)) {
                repeatedLabels.insert(label);
                logDataFileProblem(kTableSource + u": \""_qs + label +
                                   u"\" appears more than once; its first row is kept"_qs);
            }
            continue;
        }
        if (references && referenceColumn) {
            PlaceClimateReference reference;
            if (*referenceColumn < fields.size())
                reference.stationId =
                    shared(PlaceClimateTable::stationIdOf(fields[*referenceColumn]));
            bool ok = false;
            const double altitude = altitudeColumn && *altitudeColumn < fields.size()
                                        ? fields[*altitudeColumn].toDouble(&ok)
                                        : 0.0;
            if (ok && PlaceClimateTable::isPlausibleAltitude(altitude))
                reference.altitudeM = altitude;
            references->insert(label, reference);
        }
        locations.insert(next, label, location);
        if (onlyLabel)
            break;
    }
    return locations;
}

void logTableProblem(const QString &problem)
{
    logDataFileProblem(u"Error loading comuni_italia.csv: "_qs + problem);
}

// The table's bytes, or nothing after a diagnostic. The embedded table, stored uncompressed, is
// used where it lies in the program.
std::optional<QByteArray> readTableBytes(const ResourceRoot &root)
{
    const std::optional<QString> path = root.path(u"comuni_italia"_qs, u"csv"_qs);
    if (!path) {
        logDataFileProblem(u"comuni_italia.csv not found in bundle!"_qs);
        return std::nullopt;
    }
    if (path->startsWith(u':')) {
        const QResource resource(*path);
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression &&
            resource.size() <= DataFileLimits::table)
            return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                           qsizetype(resource.size()));
    }
    QString error;
    std::optional<QByteArray> bytes = SafeFileRead::read(*path, DataFileLimits::table, &error);
    if (!bytes)
        logTableProblem(error);
    return bytes;
}

// The table's text, or nothing after a diagnostic.
std::optional<QString> decodeTable(QByteArrayView bytes)
{
    // Stateless: a sequence cut short at the end of the file is an error, not pending input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        logTableProblem(u"the file is not valid UTF-8 text"_qs);
        return std::nullopt;
    }
    return text;
}

// Whether the bytes are UTF-8, checking only the runs of non-ASCII bytes: a sequence holds no
// ASCII byte, so the text is valid when each run is.
bool isUtf8(QByteArrayView bytes)
{
    constexpr quint64 highBits = 0x8080808080808080u;
    qsizetype i = 0;
    while (i < bytes.size()) {
        quint64 word = 0;
        if (i + qsizetype(sizeof word) <= bytes.size()) {
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if ((word & highBits) == 0) {
                i += sizeof word;
                continue;
            }
        }
        if (quint8(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < bytes.size() && quint8(bytes[end]) >= 0x80)
            ++end;
        if (!bytes.sliced(i, end - i).isValidUtf8())
            return false;
        i = end;
    }
    return true;
}

// The length of the parser's line break (isLineBreak) that starts at `at` of valid UTF-8, or 0.
qsizetype lineBreakAt(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&bytes](qsizetype i) { return quint8(bytes[i]); };
    if (byte(at) >= 0x0A && byte(at) <= 0x0D)
        return 1;
    if (byte(at) == 0xC2 && at + 1 < bytes.size() && byte(at + 1) == 0x85)
        return 2;
    if (byte(at) == 0xE2 && at + 2 < bytes.size() && byte(at + 1) == 0x80 &&
        (byte(at + 2) == 0xA8 || byte(at + 2) == 0xA9))
        return 3;
    return 0;
}

bool lineBreakEndsAt(QByteArrayView bytes, qsizetype end)
{
    for (const qsizetype length : {1, 2, 3}) {
        if (end >= length && lineBreakAt(bytes, end - length) == length)
            return true;
    }
    return false;
}

// Of valid UTF-8 text, the first line and every line that holds `needle`, in order, each ended
// by a line feed: all the lines that can give a row of a place whose city holds it.
QByteArray linesHolding(QByteArrayView bytes, QByteArrayView needle)
{
    QByteArray lines;
    qsizetype end = 0;
    while (end < bytes.size() && lineBreakAt(bytes, end) == 0)
        ++end;
    lines.append(bytes.first(end));
    lines += '\n';
    const std::string_view text(bytes.data(), std::size_t(bytes.size()));
    const std::string_view wanted(needle.data(), std::size_t(needle.size()));
    for (std::size_t at = text.find(wanted, std::size_t(end)); at != std::string_view::npos;
         at = text.find(wanted, std::size_t(end))) {
        const qsizetype found = qsizetype(at);
        qsizetype start = found;
        while (start > end && !lineBreakEndsAt(bytes, start))
            --start;
        end = found + needle.size();
        while (end < bytes.size() && lineBreakAt(bytes, end) == 0)
            ++end;
        lines.append(bytes.sliced(start, end - start));
        lines += '\n';
    }
    return lines;
}

// The row of `label` in the table's bytes, reading only the lines that can hold it; with
// `references`, also its reference station and altitude.
std::optional<Location> parseTableRow(QByteArrayView bytes, const QString &label,
                                      QHash<QString, PlaceClimateReference> *references)
{
    if (!isUtf8(bytes)) {
        logTableProblem(u"the file is not valid UTF-8 text"_qs);
        return std::nullopt;
    }
    // Only the lines holding the label's city, its text up to " (" (or a part of it), are
    // decoded and read: a row's line holds its city.
    const qsizetype cityEnd = label.indexOf(u" (");
    const QByteArray city = (cityEnd < 0 ? label : label.first(cityEnd)).toUtf8();
    const std::optional<QString> text =
        decodeTable(city.isEmpty() ? bytes : QByteArrayView(linesHolding(bytes, city)));
    if (!text)
        return std::nullopt;
    const QMap<QString, Location> found = parseLocationTable(*text, references, label);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

void processRing(std::span<const QPointF> ring, QList<GeoRing> &result)
{
    const qsizetype count = qsizetype(ring.size());
    if (count < 3)
        return;

    // A few dozen points per ring keep the globe cheap to draw on every frame.
    const qsizetype step = count < 40 ? 1 : count / 40;
    GeoRing kept;
    kept.reserve(count / step + 1);
    for (qsizetype i = 0; i < count; i += step)
        kept.append(GeoPoint{ring[std::size_t(i)].y(), ring[std::size_t(i)].x()});
    const QPointF &last = ring.back();
    if (kept.back().lat != last.y() || kept.back().lon != last.x())
        kept.append(GeoPoint{last.y(), last.x()});
    result.append(std::move(kept));
}

// The compact file of resource `name` ("regioni"): nothing when there is none; when it
// cannot be read or decoded, a logged diagnostic and nothing.
std::optional<GeoMapData> loadCompactOutlines(const ResourceRoot &root, const QString &name)
{
    const QString fileName = name + u'.' + QStringView(OutlineFile::extension);
    const QString path = root.candidate(name, QString::fromUtf16(OutlineFile::extension));
    QString error;
    std::optional<GeoMapData> data;
    if (const std::optional<QByteArray> bytes =
            SafeFileRead::read(path, DataFileLimits::outlines, &error))
        data = OutlineFile::decode(*bytes, &error);
    // No compact form: the caller reads the document instead. Asked only after a failure.
    else if (!QFileInfo::exists(path))
        return std::nullopt;
    if (!data)
        logDataFileProblem(u"Error reading outlines "_qs + fileName + u": "_qs + error);
    return data;
}

} // namespace

OfflineDataStore &OfflineDataStore::shared()
{
    static OfflineDataStore instance;
    return instance;
}

QMap<QString, Location> OfflineDataStore::loadLocations()
{
    const std::optional<QByteArray> bytes = readTableBytes(m_root);
    const std::optional<QString> text = bytes ? decodeTable(*bytes) : std::nullopt;
    // The text is read from its decoded copy; the embedded bytes are not needed again.
    if (bytes)
        ResourceFile::releasePages(*bytes);
    if (!text)
        return {};
    m_placeReferences.clear();
    return parseLocationTable(*text, &m_placeReferences);
}

std::optional<Location> OfflineDataStore::loadLocation(const QString &label)
{
    const std::optional<QByteArray> bytes = readTableBytes(m_root);
    if (!bytes)
        return std::nullopt;
    m_placeReferences.clear();
    return parseTableRow(*bytes, label, &m_placeReferences);
}

std::optional<Location> OfflineDataStore::parseLocation(QByteArrayView bytes, const QString &label)
{
    return parseTableRow(bytes, label, nullptr);
}

QMap<QString, Location> OfflineDataStore::parseLocations(QStringView text)
{
    return parseLocationTable(text, nullptr);
}

std::optional<GeoMapData> OfflineDataStore::loadGeoJSON(const QString &named)
{
    QString resource = named;
    resource.remove(u".json"_qs);
    // The compact form beside the document reads the same model without JSON.
    if (std::optional<GeoMapData> compact = loadCompactOutlines(m_root, resource))
        return compact;
    const std::optional<QString> path = m_root.path(resource, u"json"_qs);
    if (!path)
        return std::nullopt;
    QString error;
    std::optional<GeoMapData> data;
    if (const std::optional<QByteArray> bytes =
            SafeFileRead::read(*path, DataFileLimits::geoJson, &error))
        data = GeoMapData::decode(*bytes, &error);
    if (!data)
        logDataFileProblem(u"Error parsing GeoJSON "_qs + named + u": "_qs + error);
    return data;
}

QList<GeoRing> OfflineDataStore::loadWorldCountryRings()
{
    if (m_cachedWorldRings)
        return *m_cachedWorldRings;
    const std::optional<GeoMapData> document = loadGeoJSON(u"world_countries.json"_qs);
    if (!document)
        return {};
    QList<GeoRing> rings;
    for (const GeoFeature &feature : document->features) {
        const GeoOutlines &outlines = feature.geometry.outlines;
        for (qsizetype r = 0; r < outlines.ringCount(); ++r)
            processRing(outlines.ring(r), rings);
    }
    m_cachedWorldRings = rings;
    return rings;
}
