#include "datafiles/TurbineLibrary.h"

#include "datafiles/DataFilesLog.h"
#include "datafiles/ResourceFile.h"
#include "datafiles/SafeFileRead.h"
#include "engine/PhysicalWind.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace TurbineLibrary {

namespace {

// Rows of the library that only name its columns, their units and SAM's variables.
const QList<QByteArrayView> headerLabels{"Name", "Units", "[0]"};

// A finite number; from_chars also reads "nan" and "inf".
std::optional<double> number(QByteArrayView field)
{
    double value = 0.0;
    const char *end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (field.isEmpty() || error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool holdsControlCharacter(QStringView text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

std::optional<std::vector<double>> numbers(QByteArrayView field)
{
    std::vector<double> values;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= field.size(); ++i) {
        if (i < field.size() && field[i] != '|')
            continue;
        const std::optional<double> value = number(field.sliced(start, i - start));
        if (!value)
            return std::nullopt;
        values.push_back(*value);
        start = i + 1;
    }
    return values;
}

// The turbine of one data row, or the reason it is left out.
std::optional<Turbine> turbineOf(QByteArrayView line, QString *problem)
{
    QList<QByteArrayView> fields;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ',') {
            fields.append(line.sliced(start, i - start));
            start = i + 1;
        }
    }
    // The empty column after the powers; the row whose name holds a comma has none.
    if (fields.size() > 6 && fields.back().isEmpty())
        fields.removeLast();
    if (fields.size() < 6) {
        *problem = u"too few fields"_qs;
        return std::nullopt;
    }
    const qsizetype nameFields = fields.size() - 5;
    QByteArray name = fields.first().toByteArray();
    for (qsizetype i = 1; i < nameFields; ++i)
        name += ',' + fields[i].toByteArray();
    Turbine turbine;
    turbine.name = QString::fromUtf8(name).trimmed();
    const std::optional<double> rating = number(fields[nameFields]);
    const std::optional<double> rotor = number(fields[nameFields + 1]);
    std::optional<std::vector<double>> speeds = numbers(fields[nameFields + 3]);
    std::optional<std::vector<double>> powers = numbers(fields[nameFields + 4]);
    if (turbine.name.isEmpty()) {
        *problem = u"no name"_qs;
        return std::nullopt;
    }
    // The listing separates its columns by TAB and shows the name on one line.
    if (holdsControlCharacter(turbine.name)) {
        *problem = u"the name holds a control character"_qs;
        return std::nullopt;
    }
    if (!rating || !rotor || !speeds || !powers) {
        *problem = u"a field is not a number"_qs;
        return std::nullopt;
    }
    if (!(*rating > 0.0) || !(*rotor > 0.0)) {
        *problem = u"the rating and the rotor must be positive"_qs;
        return std::nullopt;
    }
    if (speeds->size() != powers->size() || speeds->size() < 2) {
        *problem = u"speeds and powers do not pair up"_qs;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < speeds->size(); ++i) {
        if (!((*speeds)[i] > (*speeds)[i - 1])) {
            *problem = u"speeds do not ascend"_qs;
            return std::nullopt;
        }
    }
    for (double &power : *powers)
        power = std::max(0.0, power);
    turbine.ratedKW = *rating;
    turbine.rotorM = *rotor;
    turbine.curve = {std::move(*speeds), std::move(*powers)};
    return turbine;
}

} // namespace

std::vector<Turbine> load(const ResourceRoot &root)
{
    const std::optional<QByteArray> bytes = ResourceFile::read(
        root, u"sam_wind_turbines"_qs, u"csv"_qs, DataFileLimits::turbineLibrary);
    if (!bytes)
        return {};
    ParseResult result = parse(*bytes);
    for (const QString &line : result.problems + result.notes)
        logDataFileProblem(u"sam_wind_turbines.csv: "_qs + line);
    return std::move(result.turbines);
}

ParseResult parse(QByteArrayView text)
{
    ParseResult result;
    QSet<QString> names;
    // A byte-order mark, as spreadsheets save UTF-8, is no part of the first row.
    if (text.startsWith("\xef\xbb\xbf"))
        text = text.sliced(3);
    qsizetype start = 0;
    int row = 0;
    // Lines end in LF, CR LF or a lone CR.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\n' && text[i] != '\r')
            continue;
        const QByteArrayView line = text.sliced(start, i - start);
        if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n')
            ++i;
        start = i + 1;
        ++row;
        const qsizetype comma = line.indexOf(',');
        const QByteArrayView first = comma < 0 ? line : line.first(comma);
        if (line.trimmed().isEmpty() || headerLabels.contains(first))
            continue;
        QString problem;
        std::optional<Turbine> turbine = turbineOf(line, &problem);
        if (!turbine) {
            result.problems.append(u"row %1 left out: %2"_qs.arg(row).arg(problem));
            continue;
        }
        if (names.contains(turbine->name))
            continue;
        names.insert(turbine->name);
        const PhysicalWind::PowerCoefficientPeak peak =
            PhysicalWind::peakPowerCoefficient(*turbine);
        if (peak.coefficient > PhysicalWind::betzLimit) {
            result.problems.append(
                u"%1 left out: power coefficient %2 at %3 m/s, above the Betz limit %4"_qs.arg(
                    turbine->name, QString::number(peak.coefficient, 'f', 3),
                    QString::number(peak.speedMs, 'f', 2),
                    QString::number(PhysicalWind::betzLimit)));
            continue;
        }
        const double lastSpeed = turbine->curve.speedsMs.back();
        if (lastSpeed < PhysicalWind::curveCoverageMs)
            result.notes.append(
                u"%1: the curve ends at %2 m/s, before %3 m/s; no output is counted above it"_qs
                    .arg(turbine->name, QString::number(lastSpeed),
                         QString::number(PhysicalWind::curveCoverageMs)));
        result.turbines.push_back(std::move(*turbine));
    }
    return result;
}

} // namespace TurbineLibrary
