#include "datafiles/EconomicsDefaults.h"

#include "datafiles/DataFilesLog.h"
#include "datafiles/ResourceFile.h"
#include "datafiles/SafeFileRead.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace EconomicsDefaults {

namespace {

// Reads `key` of `object` into `value` and its source into `defaults`; false when it is
// missing or not a number with a source and a date.
bool readInput(const QJsonObject &object, const QString &prefix, const QString &key, double &value,
               Economics::Defaults &defaults)
{
    const QJsonObject input = object.value(key).toObject();
    const QJsonValue number = input.value(u"value"_qs);
    const QString source = input.value(u"source"_qs).toString();
    const QString date = input.value(u"date"_qs).toString();
    if (!number.isDouble() || !std::isfinite(number.toDouble()) || source.isEmpty() ||
        date.isEmpty())
        return false;
    value = number.toDouble();
    defaults.sources.append({prefix + key, source, date});
    return true;
}

std::optional<QString> readTechnology(const QJsonObject &root, const QString &name,
                                      const QString &costKey, Economics::Technology &technology,
                                      Economics::Defaults &defaults)
{
    const QJsonObject object = root.value(name).toObject();
    const QString prefix = name + u'.';
    double years = 0.0;
    const std::pair<QString, double *> inputs[] = {
        {costKey, &technology.costEURPerKW},
        {u"omShare"_qs, &technology.omShare},
        {u"feedInEURPerKWh"_qs, &technology.feedInEURPerKWh},
        {u"deductionShare"_qs, &technology.deductionShare},
        {u"years"_qs, &years},
    };
    for (const auto &[key, value] : inputs) {
        if (!readInput(object, prefix, key, *value, defaults))
            return prefix + key;
    }
    // Whole and small enough to be an int before it is one: a cast of 1e55 is undefined.
    const bool whole = years == std::floor(years) && std::abs(years) <= 1e6;
    if (!whole || !Economics::isValidYears(int(years)))
        return prefix + u"years"_qs;
    technology.years = int(years);
    return std::nullopt;
}

} // namespace

std::variant<Economics::Defaults, QString> parse(QByteArrayView text)
{
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(text.data(), text.size()), &error);
    if (!document.isObject())
        return u"not a JSON object: "_qs + error.errorString();
    const QJsonObject root = document.object();
    Economics::Defaults defaults;
    Economics::Inputs &inputs = defaults.inputs;
    defaults.sourcesDate = root.value(u"sourcesDate"_qs).toString();
    if (defaults.sourcesDate.isEmpty())
        return u"no sourcesDate"_qs;
    const std::pair<QString, double *> common[] = {
        {u"priceEURPerKWh"_qs, &inputs.priceEURPerKWh},
        {u"selfUseShare"_qs, &inputs.selfUseShare},
        {u"discountRate"_qs, &inputs.discountRate},
    };
    for (const auto &[key, value] : common) {
        if (!readInput(root, QString(), key, *value, defaults))
            return u"no usable "_qs + key;
    }
    for (const auto &[name, costKey, technology] :
         {std::tuple{u"wind"_qs, u"costEURPerKW"_qs, &inputs.wind},
          std::tuple{u"pv"_qs, u"costEURPerKWp"_qs, &inputs.pv}}) {
        if (const std::optional<QString> bad =
                readTechnology(root, name, costKey, *technology, defaults))
            return u"no usable "_qs + *bad;
    }
    if (const std::optional<QString> bad = Economics::invalidField(inputs))
        return u"out of range: "_qs + *bad;
    return defaults;
}

std::optional<Economics::Defaults> load(const ResourceRoot &root)
{
    const std::optional<QByteArray> bytes =
        ResourceFile::read(root, u"economics_it"_qs, u"json"_qs, DataFileLimits::economicsDefaults);
    if (!bytes)
        return std::nullopt;
    auto parsed = parse(*bytes);
    if (const QString *problem = std::get_if<QString>(&parsed)) {
        logDataFileProblem(u"economics_it.json: "_qs + *problem);
        return std::nullopt;
    }
    return std::get<Economics::Defaults>(std::move(parsed));
}

} // namespace EconomicsDefaults
