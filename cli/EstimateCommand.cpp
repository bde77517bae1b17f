#include "cli/EstimateCommand.h"

#include "cli/BatchFile.h"
#include "cli/EconomicsJson.h"
#include "cli/PhysicalJson.h"
#include "controller/ConsoleLog.h"
#include "controller/EstimateController.h"
#include "datafiles/Gazetteer.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceRoot.h"
#include "engine/RuleEstimate.h"
#include "report/FilePaths.h"
#include "report/ReportModel.h"
#include "translations/Translations.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <map>
#include <optional>
#include <variant>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace EstimateCommand {
namespace {

// The translation context of the estimator's messages. Only these are translated: the texts
// of the JSON stay in the original Italian, as its callers parse them.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(EstimateCommand)
};

enum class Mode { None, List, ListTurbines, Place, Search, Find, At, Point, Batch };
enum class BatchFormat { Json, Csv };

struct Options
{
    Mode mode = Mode::None;
    CountryId country = CountryId::Italy;
    bool countryGiven = false;
    // What --country gave, and as a two-letter code for --find.
    QString countryText;
    QString countryCode;
    QString place;
    QString searchText;
    QString batchPath;
    BatchFormat batchFormat = BatchFormat::Json;
    bool batchFormatGiven = false;
    qint64 pick = 1;
    bool pickGiven = false;
    double lat = 0.0;
    double lon = 0.0;
    qint64 kw = 2;
    QString quantity = u"1"_qs;
    bool online = false;
    QString resourceDirectory;
    PhysicalSettings physical;
    bool physicalGiven = false;
    EconomicsJson::Overrides economics;
    bool compare = false;
    QString pdfPath;
    QString csvPath;
    bool help = false;
    // Not an argument: what this program can write.
    ReportWriters reports;
};

// What is wrong with the arguments: a text of the estimator's catalogue, translated when it is
// shown (the arguments are read before the language is installed), and what fills its "%1".
struct UsageProblem
{
    const char *text = nullptr;
    QString argument = {};

    QString message() const
    {
        const QString translated = Text::tr(text);
        return argument.isNull() ? translated : translated.arg(argument);
    }
};

UsageProblem onlyOneMode()
{
    return {QT_TRANSLATE_NOOP(
        "EstimateCommand",
        "indicare una sola tra --list, --list-turbines, --place, --search, --find, --at, "
        "--point e --batch")};
}

std::optional<double> parseDegrees(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok); // QString::toDouble is locale-independent
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The reasons for no estimate, as the window words them.
QString invalidQuantity()
{
    return Text::tr("Inserisci una quantità valida.");
}

QString invalidPlace()
{
    return Text::tr("Seleziona una località valida.");
}

QString noHits(const QString &searchText)
{
    return Text::tr("Nessuna località trovata online per: %1").arg(searchText);
}

using Problem = std::optional<UsageProblem>;

Problem setMode(Options &options, Mode mode)
{
    if (options.mode != Mode::None)
        return onlyOneMode();
    options.mode = mode;
    return std::nullopt;
}

// Reads one number of the physical settings into `field`, or refuses it with `refusal`.
template <typename Field>
Problem readPhysicalNumber(Options &options, const QString &value, bool (*valid)(double),
                           Field PhysicalSettings::*field, UsageProblem refusal)
{
    const std::optional<double> number = parseDegrees(value);
    if (!number || !valid(*number))
        return refusal;
    options.physical.*field = *number;
    options.physicalGiven = true;
    return std::nullopt;
}

// Takes the name of a file to write; an empty one counts as none.
Problem readFileName(Options &options, const QString &value, QString Options::*field,
                     const char16_t *option)
{
    if (value.isEmpty())
        return UsageProblem{QT_TRANSLATE_NOOP("EstimateCommand", "manca il valore di %1"),
                            QString::fromUtf16(option)};
    options.*field = value;
    return std::nullopt;
}

// Reads one of the money's inputs into the options, or refuses it.
Problem readEconomics(Options &options, const char16_t *option, const QString &value)
{
    const QString name = QString::fromUtf16(option);
    if (const char *problem = EconomicsJson::apply(name, value, options.economics))
        return UsageProblem{problem, QByteArrayView(problem).contains("%1") ? name : QString()};
    return std::nullopt;
}

// What an option asks of the program beyond Qt Core and the offline files.
enum class Need { Nothing, Network, ReportFile, PdfFile };

// One option: its name, how many values follow it, what it needs, and how it is read. The
// reader writes the values into the options or says what is wrong with them.
struct OptionSpec
{
    QStringView name;
    int valueCount;
    Need need;
    Problem (*read)(Options &options, const QStringList &values);
};

Problem readCoordinates(Options &options, const QStringList &values, const char16_t *name,
                        Mode mode)
{
    const auto lat = parseDegrees(values.at(0));
    const auto lon = parseDegrees(values.at(1));
    if (!lat || !lon || std::abs(*lat) > 90.0 || std::abs(*lon) > 180.0)
        return UsageProblem{
            QT_TRANSLATE_NOOP("EstimateCommand",
                              "%1 vuole una latitudine (-90..90) e una longitudine (-180..180) "
                              "in gradi decimali"),
            QString::fromUtf16(name)};
    if (Problem problem = setMode(options, mode))
        return problem;
    options.lat = *lat;
    options.lon = *lon;
    return std::nullopt;
}

// Every option of the estimator ("--lang" is read before them, by the translations).
const OptionSpec optionTable[] = {
    {u"--help", 0, Need::Nothing,
     [](Options &o, const QStringList &) -> Problem {
         o.help = true;
         return std::nullopt;
     }},
    {u"-h", 0, Need::Nothing,
     [](Options &o, const QStringList &) -> Problem {
         o.help = true;
         return std::nullopt;
     }},
    {u"--list", 0, Need::Nothing,
     [](Options &o, const QStringList &) { return setMode(o, Mode::List); }},
    {u"--list-turbines", 0, Need::Nothing,
     [](Options &o, const QStringList &) { return setMode(o, Mode::ListTurbines); }},
    {u"--place", 1, Need::Nothing,
     [](Options &o, const QStringList &v) -> Problem {
         if (Problem problem = setMode(o, Mode::Place))
             return problem;
         o.place = v.at(0);
         return std::nullopt;
     }},
    {u"--search", 1, Need::Network,
     [](Options &o, const QStringList &v) -> Problem {
         if (Problem problem = setMode(o, Mode::Search))
             return problem;
         o.searchText = v.at(0);
         return std::nullopt;
     }},
    {u"--find", 1, Need::Nothing,
     [](Options &o, const QStringList &v) -> Problem {
         if (Problem problem = setMode(o, Mode::Find))
             return problem;
         o.searchText = v.at(0);
         return std::nullopt;
     }},
    {u"--batch", 1, Need::Nothing,
     [](Options &o, const QStringList &v) -> Problem {
         if (v.at(0).isEmpty())
             return UsageProblem{QT_TRANSLATE_NOOP("EstimateCommand", "manca il valore di %1"),
                                 u"--batch"_qs};
         if (Problem problem = setMode(o, Mode::Batch))
             return problem;
         o.batchPath = v.at(0);
         return std::nullopt;
     }},
    {u"--batch-format", 1, Need::Nothing,
     [](Options &o, const QStringList &v) -> Problem {
         if (v.at(0) != u"json" && v.at(0) != u"csv")
             return UsageProblem{
                 QT_TRANSLATE_NOOP("EstimateCommand", "--batch-format vale json o csv")};
         o.batchFormat = v.at(0) == u"csv" ? BatchFormat::Csv : BatchFormat::Json;
         o.batchFormatGiven = true;
         return std::nullopt;
     }},
    {u"--at", 2, Need::Network,
     [](Options &o, const QStringList &v) { return readCoordinates(o, v, u"--at", Mode::At); }},
    {u"--point", 2, Need::Nothing,
     [](Options &o, const QStringList &v) {
         return readCoordinates(o, v, u"--point", Mode::Point);
     }},
    // Checked once the mode is known: with --find it is a two-letter code.
    {u"--country", 1, Need::Nothing,
     [](Options &o, const QStringList &v) -> Problem {
         o.countryText = v.at(0);
         o.countryCode = v.at(0).toUpper();
         if (const std::optional<CountryId> country = CountryCatalogue::idNamed(v.at(0)))
             o.country = *country;
         o.countryGiven = true;
         return std::nullopt;
     }},
    {u"--kw", 1, Need::Nothing,
     [](Options &o, const QStringList &v) -> Problem {
         if (v.at(0) != u"1" && v.at(0) != u"2" && v.at(0) != u"3")
             return UsageProblem{QT_TRANSLATE_NOOP("EstimateCommand", "--kw vale 1, 2 o 3")};
         o.kw = v.at(0).toLongLong();
         return std::nullopt;
     }},
    {u"--quantity", 1, Need::Nothing,
     [](Options &o, const QStringList &v) -> Problem {
         o.quantity = v.at(0);
         return std::nullopt;
     }},
    {u"--pick", 1, Need::Nothing,
     [](Options &o, const QStringList &v) -> Problem {
         bool ok = false;
         o.pickGiven = true;
         o.pick = v.at(0).toLongLong(&ok);
         if (!ok || o.pick < 1)
             return UsageProblem{
                 QT_TRANSLATE_NOOP("EstimateCommand", "--pick vuole un numero intero da 1 in su")};
         return std::nullopt;
     }},
    {u"--online", 0, Need::Network,
     [](Options &o, const QStringList &) -> Problem {
         o.online = true;
         return std::nullopt;
     }},
    {u"--pdf", 1, Need::PdfFile,
     [](Options &o, const QStringList &v) {
         return readFileName(o, v.at(0), &Options::pdfPath, u"--pdf");
     }},
    {u"--csv", 1, Need::ReportFile,
     [](Options &o, const QStringList &v) {
         return readFileName(o, v.at(0), &Options::csvPath, u"--csv");
     }},
    {u"--resources", 1, Need::Nothing,
     [](Options &o, const QStringList &v) -> Problem {
         o.resourceDirectory = v.at(0);
         return std::nullopt;
     }},
    // The turbine's name is checked once the data folder is known.
    {u"--turbine", 1, Need::Nothing,
     [](Options &o, const QStringList &v) -> Problem {
         o.physical.turbineName = v.at(0);
         o.physicalGiven = true;
         return std::nullopt;
     }},
    {u"--site", 1, Need::Nothing,
     [](Options &o, const QStringList &v) -> Problem {
         const std::optional<PhysicalWind::SiteType> site = PhysicalWind::siteFromName(v.at(0));
         if (!site)
             return UsageProblem{
                 QT_TRANSLATE_NOOP("EstimateCommand", "--site vale open, rural, suburban o urban")};
         o.physical.site = *site;
         o.physicalGiven = true;
         return std::nullopt;
     }},
    {u"--hub", 1, Need::Nothing,
     [](Options &o, const QStringList &v) {
         return readPhysicalNumber(
             o, v.at(0), PhysicalEstimate::isValidHubHeight, &PhysicalSettings::hubHeightM,
             {QT_TRANSLATE_NOOP("EstimateCommand",
                                "--hub vuole un'altezza del mozzo da 3 a 60 m")});
     }},
    {u"--weibull-k", 1, Need::Nothing,
     [](Options &o, const QStringList &v) {
         return readPhysicalNumber(
             o, v.at(0), PhysicalEstimate::isValidWeibullK, &PhysicalSettings::weibullK,
             {QT_TRANSLATE_NOOP("EstimateCommand",
                                "--weibull-k vuole una forma di Weibull da 1.2 a 3.0")});
     }},
    {u"--pv-kwp", 1, Need::Nothing,
     [](Options &o, const QStringList &v) {
         return readPhysicalNumber(
             o, v.at(0), PhysicalEstimate::isValidKWp, &PhysicalSettings::pvKWp,
             {QT_TRANSLATE_NOOP("EstimateCommand",
                                "--pv-kwp vuole un numero di kWp sopra 0 e fino a %1"),
              QString::number(PhysicalEstimate::maxKWp)});
     }},
    {u"--tilt", 1, Need::Nothing,
     [](Options &o, const QStringList &v) {
         return readPhysicalNumber(
             o, v.at(0), PhysicalEstimate::isValidTilt, &PhysicalSettings::tiltDeg,
             {QT_TRANSLATE_NOOP("EstimateCommand",
                                "--tilt vuole un'inclinazione da 0 a 90 gradi")});
     }},
    {u"--azimuth", 1, Need::Nothing,
     [](Options &o, const QStringList &v) {
         return readPhysicalNumber(
             o, v.at(0), PhysicalEstimate::isValidAzimuth, &PhysicalSettings::azimuthDeg,
             {QT_TRANSLATE_NOOP("EstimateCommand",
                                "--azimuth vuole un orientamento da -180 a 180 gradi")});
     }},
    // The money's inputs (EconomicsJson reads and checks each) and the turbine comparison.
    {u"--price", 1, Need::Nothing,
     [](Options &o, const QStringList &v) { return readEconomics(o, u"--price", v.at(0)); }},
    {u"--self-use", 1, Need::Nothing,
     [](Options &o, const QStringList &v) { return readEconomics(o, u"--self-use", v.at(0)); }},
    {u"--cost-wind", 1, Need::Nothing,
     [](Options &o, const QStringList &v) { return readEconomics(o, u"--cost-wind", v.at(0)); }},
    {u"--cost-pv", 1, Need::Nothing,
     [](Options &o, const QStringList &v) { return readEconomics(o, u"--cost-pv", v.at(0)); }},
    {u"--deduction-wind", 1, Need::Nothing,
     [](Options &o, const QStringList &v) {
         return readEconomics(o, u"--deduction-wind", v.at(0));
     }},
    {u"--deduction-pv", 1, Need::Nothing,
     [](Options &o, const QStringList &v) { return readEconomics(o, u"--deduction-pv", v.at(0)); }},
    {u"--discount", 1, Need::Nothing,
     [](Options &o, const QStringList &v) { return readEconomics(o, u"--discount", v.at(0)); }},
    {u"--compare", 0, Need::Nothing,
     [](Options &o, const QStringList &) -> Problem {
         o.compare = true;
         return std::nullopt;
     }},
};

// What the options read, taken together, allow; the first reason they do not.
Problem checkCombination(const Options &options)
{
    if (options.help)
        return std::nullopt;
    if (options.mode == Mode::None)
        return UsageProblem{QT_TRANSLATE_NOOP("EstimateCommand",
                                              "indicare una tra --list, --list-turbines, --place, "
                                              "--search, --find, --at, --point e --batch")};
    if (options.countryGiven && options.mode == Mode::Find) {
        static const QRegularExpression code(u"^[A-Za-z]{2}$"_qs);
        if (!code.match(options.countryText).hasMatch())
            return UsageProblem{QT_TRANSLATE_NOOP(
                "EstimateCommand",
                "--country con --find vuole un codice ISO di due lettere (IT, FR, ...)")};
    } else if (options.countryGiven && !CountryCatalogue::idNamed(options.countryText)) {
        return UsageProblem{QT_TRANSLATE_NOOP("EstimateCommand", "nazione sconosciuta: %1"),
                            options.countryText};
    }
    if (options.batchFormatGiven && options.mode != Mode::Batch)
        return UsageProblem{
            QT_TRANSLATE_NOOP("EstimateCommand", "--batch-format vale solo con --batch")};
    if (options.mode == Mode::Batch &&
        (options.online || !options.pdfPath.isEmpty() || !options.csvPath.isEmpty()))
        return UsageProblem{QT_TRANSLATE_NOOP("EstimateCommand",
                                              "--online, --pdf e --csv non valgono con --batch")};
    const bool listing = options.mode == Mode::List || options.mode == Mode::ListTurbines;
    const bool onlineMode = options.mode == Mode::Search || options.mode == Mode::At;
    if (onlineMode && options.countryGiven)
        return UsageProblem{QT_TRANSLATE_NOOP(
            "EstimateCommand", "--country vale solo con --list, --place, --find e --batch")};
    if (options.mode != Mode::Search && options.mode != Mode::Find && options.pick != 1)
        return UsageProblem{
            QT_TRANSLATE_NOOP("EstimateCommand", "--pick vale solo con --search e --find")};
    if (options.mode != Mode::Place && options.online)
        return UsageProblem{QT_TRANSLATE_NOOP("EstimateCommand", "--online vale solo con --place")};
    if (listing && (options.kw != 2 || options.quantity != u"1" || options.physicalGiven ||
                    !options.economics.isEmpty() || options.compare))
        return UsageProblem{
            QT_TRANSLATE_NOOP("EstimateCommand", "le opzioni della stima non valgono con %1"),
            options.mode == Mode::List ? u"--list"_qs : u"--list-turbines"_qs};
    if (listing && (!options.pdfPath.isEmpty() || !options.csvPath.isEmpty()))
        return UsageProblem{
            QT_TRANSLATE_NOOP("EstimateCommand", "--pdf e --csv valgono solo con una stima")};
    if (!options.pdfPath.isEmpty() && !options.csvPath.isEmpty() &&
        FilePaths::sameFile(options.pdfPath, options.csvPath))
        return UsageProblem{
            QT_TRANSLATE_NOOP("EstimateCommand", "--pdf e --csv vogliono due file diversi")};
    if (options.mode == Mode::ListTurbines && options.countryGiven)
        return UsageProblem{
            QT_TRANSLATE_NOOP("EstimateCommand", "--country non vale con --list-turbines")};
    if (options.mode == Mode::Point && options.countryGiven)
        return UsageProblem{QT_TRANSLATE_NOOP("EstimateCommand", "--country non vale con --point")};
    if (!onlineMode && options.mode != Mode::Point && options.country == CountryId::Online)
        return UsageProblem{
            QT_TRANSLATE_NOOP("EstimateCommand", "per le località online usare --search o --at")};
    if (options.mode == Mode::Find && (!options.pdfPath.isEmpty() || !options.csvPath.isEmpty()) &&
        !options.pickGiven)
        return UsageProblem{
            QT_TRANSLATE_NOOP("EstimateCommand", "--pdf e --csv valgono solo con una stima")};
    return std::nullopt;
}

// Reads the arguments through the option table: the options and what they need, or what is
// wrong with them.
std::variant<Options, UsageProblem> parseArguments(const QStringList &arguments,
                                                   Requirements &requirements)
{
    Options options;
    Requirements needed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const auto entry = std::find_if(std::begin(optionTable), std::end(optionTable),
                                        [&](const OptionSpec &o) { return o.name == argument; });
        if (entry == std::end(optionTable))
            return UsageProblem{QT_TRANSLATE_NOOP("EstimateCommand", "opzione sconosciuta: %1"),
                                argument};
        if (i + entry->valueCount >= arguments.size())
            return UsageProblem{QT_TRANSLATE_NOOP("EstimateCommand", "manca il valore di %1"),
                                argument};
        const QStringList values = arguments.mid(i + 1, entry->valueCount);
        i += entry->valueCount;
        if (Problem problem = entry->read(options, values))
            return *problem;
        needed.network = needed.network || entry->need == Need::Network;
        needed.reportFiles =
            needed.reportFiles || entry->need == Need::ReportFile || entry->need == Need::PdfFile;
        needed.guiApplication = needed.guiApplication || entry->need == Need::PdfFile;
    }
    if (Problem problem = checkCombination(options))
        return *problem;
    requirements = needed;
    return options;
}

// Lets the controller's online tasks run to their end.
void waitForTasks(EstimateController &view)
{
    while (view.runningTaskCount() > 0) {
        QEventLoop loop;
        QObject::connect(&view, &EstimateController::taskFinished, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QJsonValue optionalNumber(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonArray countsArray(const QList<int> &counts)
{
    QJsonArray array;
    for (int count : counts)
        array.append(count);
    return array;
}

QJsonArray numbersArray(const QList<double> &values)
{
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return array;
}

QJsonObject placeObject(const Location &place)
{
    return QJsonObject{
        {u"label"_qs, place.label},
        {u"city"_qs, place.city},
        // A search hit gives its country and country code in the table's two fields.
        {u"province"_qs, place.country.isEmpty() ? place.province : place.country},
        {u"region"_qs, place.countryCode.isEmpty() ? place.region : place.countryCode},
        {u"kwh1kw"_qs, optionalNumber(place.kwh1kw)},
        {u"kwh2kw"_qs, optionalNumber(place.kwh2kw)},
        {u"kwh3kw"_qs, optionalNumber(place.kwh3kw)},
        {u"latitude"_qs, optionalNumber(place.latitude)},
        {u"longitude"_qs, optionalNumber(place.longitude)},
        {u"station"_qs, place.station},
        {u"stationOwner"_qs, place.stationOwner},
        {u"source"_qs, place.source},
    };
}

QJsonObject estimateObject(const EstimateController &view, const Location &place)
{
    QJsonObject distribution;
    for (const QString &month : RuleEstimate::months())
        distribution.insert(month, countsArray(view.currentDistribution().value(month)));

    QJsonObject rose;
    for (auto it = view.currentRoseData().cbegin(); it != view.currentRoseData().cend(); ++it)
        rose.insert(QString::number(it.key()), countsArray(it.value()));

    const SolarData &solarData = view.currentSolarData();
    const QJsonObject solar{
        {u"sunny"_qs, numbersArray(solarData.sunny)},
        {u"partlyCloudy"_qs, numbersArray(solarData.partlyCloudy)},
        {u"overcast"_qs, numbersArray(solarData.overcast)},
        {u"precip"_qs, numbersArray(solarData.precip)},
    };

    return QJsonObject{
        {u"resultText"_qs, view.resultText()},
        {u"detailsText"_qs, view.detailsText()},
        {u"pvResultText"_qs, view.pvResultText()},
        {u"pvDetailsText"_qs, view.pvDetailsText()},
        {u"distribution"_qs, distribution},
        {u"rose"_qs, rose},
        {u"solar"_qs, solar},
        {u"place"_qs, placeObject(place)},
        {u"physical"_qs, physicalJson(view.physicalEstimate())},
        {u"economics"_qs, EconomicsJson::economicsJson(view.economics(), view.economicsInputs(),
                                                       view.economicsDefaults()
                                                           ? view.economicsDefaults()->sourcesDate
                                                           : QString())},
    };
}

// Writes the report files the options ask for, or none of them.
int writeReportFiles(const EstimateController &view, const Options &options, QTextStream &err)
{
    if (options.pdfPath.isEmpty() && options.csvPath.isEmpty())
        return Success;
    std::optional<ReportModel> model = ReportModel::from(view, QDate::currentDate());
    if (!model) {
        err << invalidPlace() << Qt::endl;
        return InvalidPlace;
    }
    // The report speaks the language of the run, with the window's texts; the JSON keeps the
    // original ones.
    const Translations::ExtraCatalogue windowTexts(Translations::current(), u"ventoria"_qs);
    if (Translations::current() != Translations::Language::Italian)
        model->retell(Translations::locale(Translations::current()));
    // Checked before the run starts: a run given a file has its writer. Both files or neither.
    const std::optional<QString> problem =
        options.csvPath.isEmpty() ? options.reports.pdf(options.pdfPath, *model)
        : options.pdfPath.isEmpty()
            ? options.reports.csv(options.csvPath, *model)
            : options.reports.both(options.pdfPath, options.csvPath, *model);
    if (problem) {
        err << u"ventoria-estimate: "_qs << *problem << Qt::endl;
        return WriteFailed;
    }
    return Success;
}

// Why a run gives no estimate: the message and the exit code.
struct Refusal
{
    QString message;
    ExitCode code;
};

// Why the controller shows no estimate of the selected place, if it does not.
std::optional<Refusal> estimateRefusal(const EstimateController &view)
{
    if (view.estimateStatus() == EstimateController::EstimateStatus::InvalidQuantity)
        return Refusal{invalidQuantity(), InvalidQuantity};
    if (!view.selectedPlace() ||
        view.estimateStatus() == EstimateController::EstimateStatus::InvalidPlace)
        return Refusal{invalidPlace(), InvalidPlace};
    return std::nullopt;
}

// Writes the estimate of the selected place and the report files asked for, or says why
// there is none.
int reportEstimate(const EstimateController &view, const Options &options, QTextStream &out,
                   QTextStream &err, const QJsonObject &extra = {})
{
    if (const std::optional<Refusal> refusal = estimateRefusal(view)) {
        err << refusal->message << Qt::endl;
        return refusal->code;
    }
    const std::optional<Location> place = view.selectedPlace();
    if (const int written = writeReportFiles(view, options, err); written != Success)
        return written;
    QJsonObject estimate = estimateObject(view, *place);
    if (options.compare)
        estimate.insert(u"comparison"_qs, EconomicsJson::comparisonJson(view.turbineComparison()));
    for (auto it = extra.begin(); it != extra.end(); ++it)
        estimate.insert(it.key(), it.value());
    out << QString::fromUtf8(QJsonDocument(estimate).toJson(QJsonDocument::Compact)) << '\n';
    return Success;
}

void applySizing(EstimateController &view, const Options &options)
{
    view.setPhysicalSettings(options.physical);
    if (!options.economics.isEmpty())
        view.setEconomicsInputs(options.economics.appliedTo(view.economicsInputs()));
    view.setComparesTurbines(options.compare);
    view.setSelectedTurbineKW(options.kw);
    view.setQuantityString(options.quantity);
}

// Name, rated kW, rotor in m, the power at 11 m/s in kW and the year at a 5 m/s mean in kWh.
int runListTurbines(PhysicalData &data, QTextStream &out)
{
    for (const Turbine &turbine : data.turbines())
        out << turbine.name << '\t' << QString::number(turbine.ratedKW) << '\t'
            << QString::number(turbine.rotorM) << '\t'
            << QString::number(PhysicalWind::referencePowerKW(turbine.curve), 'f', 3) << '\t'
            << QString::number(PhysicalWind::referenceAnnualKWh(turbine.curve), 'f', 0) << '\n';
    return Success;
}

QString noStation()
{
    return Text::tr("Nessuna stazione climatica entro 300 km");
}

// A point's estimate, named `label`; without a station near it there is none, and without the
// physical estimate's data none at all.
std::optional<Refusal> estimatePoint(EstimateController &view, PhysicalData &data,
                                     const Options &options, double lat, double lon,
                                     const QString &label)
{
    // A point's estimate is the physical one alone: without its data there is none to give, and
    // the reason is not the distance to a station.
    if (data.stations().size() == 0)
        return Refusal{
            Text::tr("Dati climatici delle stazioni non disponibili (climate_stations.bin)"),
            DataUnavailable};
    if (data.turbines().empty())
        return Refusal{Text::tr("Nessuna turbina disponibile (sam_wind_turbines.csv)"),
                       DataUnavailable};
    applySizing(view, options);
    view.choosePoint(lat, lon, label);
    if (!view.physicalEstimate() &&
        view.estimateStatus() == EstimateController::EstimateStatus::Estimated)
        return Refusal{view.physicalMessage() == PhysicalEstimate::notOnLandMessage()
                           ? Text::tr("Il punto non è sulla terraferma")
                           : noStation(),
                       NoStation};
    return estimateRefusal(view);
}

int runPoint(EstimateController &view, PhysicalData &data, const Options &options, QTextStream &out,
             QTextStream &err)
{
    if (const std::optional<Refusal> refusal =
            estimatePoint(view, data, options, options.lat, options.lon, u"Località Globale"_qs)) {
        err << refusal->message << Qt::endl;
        return refusal->code;
    }
    return reportEstimate(view, options, out, err);
}

QJsonObject findHitObject(const GazetteerFile::Place &hit)
{
    return QJsonObject{
        {u"name"_qs, hit.name},
        {u"admin1"_qs, hit.division},
        {u"country"_qs, hit.country},
        {u"countryCode"_qs, hit.countryCode},
        {u"latitude"_qs, hit.latitude},
        {u"longitude"_qs, hit.longitude},
        {u"population"_qs, hit.population},
        {u"elevationM"_qs, optionalNumber(hit.elevationM)},
    };
}

// The gazetteer's hits of the text (the JSON's texts in Italian, as every other), or the
// estimate of hit N like a point, named by its label.
int runFind(EstimateController &view, PhysicalData &data, Gazetteer &gazetteer,
            const Options &options, QTextStream &out, QTextStream &err)
{
    GazetteerFile::SearchOptions search;
    search.countryCode = options.countryCode;
    const QList<GazetteerFile::Place> hits = gazetteer.index().search(options.searchText, search);
    if (hits.isEmpty()) {
        err << Text::tr("Nessuna località trovata per: %1").arg(options.searchText) << Qt::endl;
        return NoSearchHits;
    }
    if (!options.pickGiven) {
        QJsonArray array;
        for (const GazetteerFile::Place &hit : hits)
            array.append(findHitObject(hit));
        out << QString::fromUtf8(
                   QJsonDocument(QJsonObject{{u"hits"_qs, array}}).toJson(QJsonDocument::Compact))
            << '\n';
        return Success;
    }
    if (options.pick > hits.size()) {
        err << Text::tr("--pick %1 oltre i %2 risultati trovati").arg(options.pick).arg(hits.size())
            << Qt::endl;
        return UsageError;
    }
    const GazetteerFile::Place &hit = hits.at(options.pick - 1);
    if (const std::optional<Refusal> refusal =
            estimatePoint(view, data, options, hit.latitude, hit.longitude, hit.label())) {
        err << refusal->message << Qt::endl;
        return refusal->code;
    }
    return reportEstimate(view, options, out, err);
}

int runList(EstimateController &view, const Options &options, QTextStream &out)
{
    view.setSelectedCountry(options.country);
    for (const QString &label : view.countryLocationNames())
        out << label << '\n';
    return Success;
}

// The table's labels of one country by municipality name (any case), for a name given without
// its province: "Roma" is "Roma (RM)".
class PlaceNames
{
public:
    PlaceNames(const LocationMap &table, const Country &country)
        : m_table(table), m_country(country)
    {
    }

    // The one label a --place value stands for, or why there is none: an unknown name, or a
    // name that several municipalities share (their labels follow the message).
    std::variant<QString, Refusal> label(const QString &given)
    {
        if (const auto found = m_table.constFind(given);
            found != m_table.cend() && m_country.rows.includes(found->region))
            return given;
        if (!m_byName) {
            m_byName.emplace();
            for (auto it = m_table.cbegin(); it != m_table.cend(); ++it) {
                if (m_country.rows.includes(it->region))
                    (*m_byName)[it->city.toCaseFolded()].append(it.key());
            }
        }
        const QStringList named = m_byName->value(given.toCaseFolded());
        if (named.size() == 1)
            return named.constFirst();
        if (named.isEmpty())
            return Refusal{invalidPlace() + u' ' + given, InvalidPlace};
        return Refusal{Text::tr("Più località si chiamano %1:").arg(given) + u'\n' +
                           named.join(u'\n'),
                       InvalidPlace};
    }

private:
    const LocationMap &m_table;
    const Country &m_country;
    std::optional<QHash<QString, QStringList>> m_byName;
};

// Everything the estimate depends on is set before the place's row is read, which selects the
// place: one calculation, on the one row the run needs. A name without its province reads the
// whole table to find the label first.
int runPlace(EstimateController &view, OfflineDataStore &table, const Options &options,
             QTextStream &out, QTextStream &err)
{
    QString label = options.place;
    if (!table.loadLocation(label)) {
        const LocationMap all = table.loadLocations();
        const auto resolved =
            PlaceNames(all, CountryCatalogue::country(options.country)).label(options.place);
        if (const auto *refusal = std::get_if<Refusal>(&resolved)) {
            err << refusal->message << Qt::endl;
            return refusal->code;
        }
        label = std::get<QString>(resolved);
    }
    view.setSelectedCountry(options.country);
    applySizing(view, options);
    view.setIsOnlineMode(options.online);
    view.loadPlaceTable(label);
    if (!view.countryLocationNames().contains(label)) {
        err << invalidPlace() << ' ' << options.place << Qt::endl;
        return InvalidPlace;
    }
    waitForTasks(view);
    return reportEstimate(view, options, out, err);
}

int runSearch(EstimateController &view, const Options &options, QTextStream &out, QTextStream &err)
{
    applySizing(view, options);
    view.setSearchText(options.searchText);
    view.performOnlineSearch();
    waitForTasks(view);
    if (view.onlineSearchResults().isEmpty()) {
        err << noHits(options.searchText) << Qt::endl;
        return NoSearchHits;
    }
    const QStringList labels = view.filteredLocationNames();
    if (options.pick > labels.size()) {
        err << Text::tr("--pick %1 oltre i %2 risultati trovati")
                   .arg(options.pick)
                   .arg(labels.size())
            << Qt::endl;
        return UsageError;
    }
    view.setSelectedLocationLabel(labels.at(options.pick - 1));
    waitForTasks(view);
    return reportEstimate(view, options, out, err);
}

int runAt(EstimateController &view, const Options &options, QTextStream &out, QTextStream &err)
{
    applySizing(view, options);
    view.onGlobeTapped(options.lat, options.lon);
    waitForTasks(view);
    // Without a hit online the point is named by the gazetteer, else by its coordinates; at
    // sea, or far from any station, there is no estimate.
    if (view.onlineSearchResults().isEmpty()) {
        if (!view.physicalEstimate() &&
            view.estimateStatus() == EstimateController::EstimateStatus::Estimated) {
            err << (view.physicalMessage() == PhysicalEstimate::notOnLandMessage()
                        ? Text::tr("Il punto non è sulla terraferma")
                        : noStation())
                << Qt::endl;
            return NoStation;
        }
        return reportEstimate(view, options, out, err);
    }
    return reportEstimate(view, options, out, err, {{u"searchText"_qs, view.searchText()}});
}

// ---- Batch ----

// One row's estimate, or why there is none, on the run's one controller: the table and the
// climatology stay loaded from row to row.
std::variant<QJsonObject, Refusal> estimateRow(EstimateController &view, PhysicalData &physicalData,
                                               const QStringList &arguments,
                                               std::map<CountryId, PlaceNames> &names)
{
    Requirements requirements;
    const auto parsed = parseArguments(arguments, requirements);
    if (const auto *problem = std::get_if<UsageProblem>(&parsed))
        return Refusal{problem->message(), UsageError};
    const Options &options = std::get<Options>(parsed);
    if (!options.physical.turbineName.isEmpty() &&
        !physicalData.turbine(options.physical.turbineName))
        return Refusal{Text::tr("turbina sconosciuta: %1").arg(options.physical.turbineName),
                       UsageError};
    std::optional<Refusal> refusal;
    if (options.mode == Mode::Point) {
        refusal = estimatePoint(view, physicalData, options, options.lat, options.lon,
                                u"Località Globale"_qs);
    } else {
        PlaceNames &countryNames = names
                                       .try_emplace(options.country, view.allLocations(),
                                                    CountryCatalogue::country(options.country))
                                       .first->second;
        const auto label = countryNames.label(options.place);
        if (const auto *unknown = std::get_if<Refusal>(&label))
            return *unknown;
        view.setSelectedCountry(options.country);
        applySizing(view, options);
        view.setSelectedLocationLabel(std::get<QString>(label));
        refusal = estimateRefusal(view);
    }
    if (refusal)
        return *refusal;
    return estimateObject(view, *view.selectedPlace());
}

bool standardErrorIsTerminal()
{
#if defined(Q_OS_UNIX)
    return isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

// The run's own options without those of the batch: what every row's single run shares.
QStringList sharedArguments(const QStringList &arguments, bool forPoints)
{
    QStringList shared;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--batch" || argument == u"--batch-format" ||
            (forPoints && argument == u"--country")) {
            ++i;
            continue;
        }
        shared.append(argument);
    }
    return shared;
}

int runBatch(EstimateController &view, PhysicalData &physicalData, const QStringList &arguments,
             const Options &options, QTextStream &out, QTextStream &err, QTextStream &progress)
{
    QFile file;
    const bool opened =
        options.batchPath == u"-"
            ? file.open(stdin, QIODevice::ReadOnly)
            : (!QFileInfo(options.batchPath).isDir() &&
               (file.setFileName(options.batchPath), file.open(QIODevice::ReadOnly)));
    if (!opened) {
        err << u"ventoria-estimate: "_qs
            << Text::tr("file non leggibile: %1").arg(options.batchPath) << Qt::endl;
        return UsageError;
    }
    BatchFile::Records records(file);
    // The header names the columns, in any order; a file from an Italian spreadsheet may
    // separate them with semicolons and write its numbers with a decimal comma.
    QByteArray peek = file.peek(4096);
    const qsizetype lineEnd = peek.indexOf('\n');
    const QByteArray firstLine = lineEnd < 0 ? peek : peek.left(lineEnd);
    const bool semicolons = firstLine.contains(';') && !firstLine.contains(',');
    if (semicolons)
        records.setSeparator(u';');
    const std::optional<QStringList> header = records.next();
    QStringList columns;
    for (const QString &column : header.value_or(QStringList()))
        columns.append(column.trimmed().toLower());
    const bool known = std::all_of(columns.cbegin(), columns.cend(), [](const QString &c) {
        return BatchFile::columns().contains(c);
    });
    const bool located = columns.contains(u"place"_qs) ||
                         (columns.contains(u"lat"_qs) && columns.contains(u"lon"_qs));
    if (!header || !known || !located ||
        QSet<QString>(columns.cbegin(), columns.cend()).size() != columns.size()) {
        err << u"ventoria-estimate: "_qs
            << Text::tr("intestazione non valida in %1: servono colonne tra %2")
                   .arg(options.batchPath, BatchFile::columns().join(u','))
            << Qt::endl;
        return UsageError;
    }

    const QStringList forPlaces = sharedArguments(arguments, false);
    const QStringList forPoints = sharedArguments(arguments, true);
    const bool csv = options.batchFormat == BatchFormat::Csv;
    // Progress only where a person watches it.
    const bool showProgress = progress.string() == nullptr && standardErrorIsTerminal();
    std::map<CountryId, PlaceNames> names;
    if (csv)
        out << BatchFile::summaryHeader() << '\n';
    qint64 row = 0;
    while (const std::optional<QStringList> fields = records.next()) {
        ++row;
        const auto rowArgs =
            BatchFile::rowArguments(columns, *fields, semicolons, forPlaces, forPoints);
        std::variant<QJsonObject, Refusal> result;
        if (const auto *problem = std::get_if<BatchFile::RowProblem>(&rowArgs))
            result = Refusal{problem->message, ExitCode(problem->exitCode)};
        else
            result = estimateRow(view, physicalData, std::get<QStringList>(rowArgs), names);
        if (const auto *refusal = std::get_if<Refusal>(&result)) {
            if (csv)
                out << BatchFile::failureLine(row, refusal->message) << '\n';
            else
                out << QString::fromUtf8(
                           QJsonDocument(QJsonObject{{u"row"_qs, row},
                                                     {u"error"_qs, refusal->message},
                                                     {u"exitCode"_qs, int(refusal->code)}})
                               .toJson(QJsonDocument::Compact))
                    << '\n';
        } else if (csv) {
            out << BatchFile::summaryLine(row, *view.selectedPlace(), view.physicalEstimate(),
                                          view.economics())
                << '\n';
        } else {
            QJsonObject &estimate = std::get<QJsonObject>(result);
            estimate.insert(u"row"_qs, row);
            out << QString::fromUtf8(QJsonDocument(estimate).toJson(QJsonDocument::Compact))
                << '\n';
        }
        out.flush();
        // Nobody reads the rows any more: the run ends, and says so (finish).
        if (out.status() != QTextStream::Ok)
            break;
        if (showProgress && row % 100 == 0)
            progress << '\r' << Text::tr("%1 righe stimate").arg(row) << Qt::flush;
    }
    if (showProgress)
        progress << '\r' << Text::tr("%1 righe stimate").arg(row) << Qt::endl;
    return Success;
}

} // namespace

QString helpText()
{
    return Text::tr(
        "Uso: ventoria-estimate MODO [OPZIONI]\n"
        "\n"
        "Stima la produzione annua di piccole turbine eoliche e di un impianto fotovoltaico\n"
        "con gli stessi calcoli della finestra, senza finestra, e accanto la stima fisica\n"
        "(curva di potenza reale, clima della stazione più vicina, irraggiamento).\n"
        "\n"
        "Modi:\n"
        "  --list [--country NAZIONE]       elenca le località di una nazione, una per riga\n"
        "  --list-turbines                  elenca le turbine: nome, kW nominali, rotore in m,\n"
        "                                   kW a 11 m/s, kWh/anno a 5 m/s di media (Rayleigh)\n"
        "  --place ETICHETTA [--country NAZIONE] [--online]\n"
        "                                   stima per una località della tabella offline\n"
        "                                   (un nome di comune unico basta: \"Roma\")\n"
        "  --search TESTO [--pick N]        cerca online e stima per il risultato N (da 1)\n"
        "  --find TESTO [--country CC] [--pick N]\n"
        "                                   cerca nel gazetteer offline (GeoNames): i risultati\n"
        "                                   in JSON, o la stima del risultato N come un punto\n"
        "  --at LAT LON                     come un tocco sul globo nel punto indicato\n"
        "  --point LAT LON                  stima offline in un punto, senza rete\n"
        "  --batch FILE|- [--batch-format json|csv]\n"
        "                                   una stima per riga di un CSV con l'intestazione\n"
        "                                   place,lat,lon,kw,quantity,hub,site,turbine,pv_kwp,\n"
        "                                   tilt,azimuth (celle vuote: i valori predefiniti);\n"
        "                                   una riga JSON per riga, con \"row\"\n"
        "\n"
        "Opzioni:\n"
        "  --country NAZIONE   \"Italia\" (predefinita), \"San Marino\", \"Città del "
        "Vaticano\"\n"
        "  --kw 1|2|3          potenza della turbina in kW (predefinita 2)\n"
        "  --quantity Q        numero di turbine (predefinito \"1\")\n"
        "  --online            scarica i dati climatici se la località è online\n"
        "  --turbine NOME      turbina della stima fisica (predefinita: quella per --kw)\n"
        "  --hub M             altezza del mozzo, da 3 a 60 m (predefinita 15)\n"
        "  --site TIPO         open, rural (predefinito), suburban o urban\n"
        "  --weibull-k K       forma della distribuzione del vento, da 1.2 a 3.0 (predefinita 2)\n"
        "  --pv-kwp P          kWp del fotovoltaico, fino a 100 (predefiniti: il valore di\n"
        "                      --kw)\n"
        "  --tilt GRADI        inclinazione dei moduli, da 0 a 90 (predefinita: l'ottimale)\n"
        "  --azimuth GRADI     orientamento, da -180 a 180, 0 sud, -90 est, 90 ovest\n"
        "                      (predefinito: verso l'equatore)\n"
        "  --price EUR         prezzo dell'energia acquistata, €/kWh (predefinito 0,30)\n"
        "  --self-use PCT      quota autoconsumata, % (predefinita 30)\n"
        "  --cost-wind EUR     costo installato dell'eolico, €/kW (predefinito 6000)\n"
        "  --cost-pv EUR       costo installato del fotovoltaico, €/kWp (predefinito 1800)\n"
        "  --deduction-wind PCT, --deduction-pv PCT\n"
        "                      detrazione fiscale in 10 rate annuali, % (predefinite 0 e 50)\n"
        "  --discount PCT      tasso di sconto reale, % (predefinito 3)\n"
        "  --compare           aggiunge \"comparison\": ogni turbina della libreria nel posto\n"
        "  --pdf FILE          scrive anche il rapporto in PDF (A4) in FILE\n"
        "  --csv FILE          scrive anche i dati mensili in CSV (UTF-8, \";\") in FILE\n"
        "  --resources DIR     legge i file di dati da DIR invece di quelli incorporati\n"
        "  --lang it|en        lingua dei messaggi e di questo testo (predefinita: quella del\n"
        "                      sistema); i testi del JSON restano in italiano\n"
        "  --help              mostra questo testo\n"
        "\n"
        "La stima è un oggetto JSON sullo standard output; messaggi ed errori vanno sullo\n"
        "standard error.\n"
        "Codici di uscita: 0 riuscita, 2 uso errato (con --batch: file o intestazione\n"
        "illeggibile), 3 località non valida o ambigua, 4 quantità non valida,\n"
        "5 nessun risultato della ricerca (online o --find),\n"
        "6 nessuna stazione climatica entro 300 km o punto non sulla terraferma\n"
        "(--point, --find --pick, --at),\n"
        "7 file di --pdf o --csv non scritto (nessun file lasciato a metà),\n"
        "8 standard output non scritto (disco pieno, chiuso, lettore uscito),\n"
        "9 file di dati della stima fisica illeggibile o vuoto (--point).\n");
}

struct ParsedArguments
{
    // The "--lang" value, when given.
    std::optional<QString> languageCode;
    // The rest, as given: a batch's rows share them.
    QStringList arguments;
    std::variant<Options, UsageProblem> options;
};

namespace {

// `err` collects the messages; `progress` is the standard error itself, for a batch's count of
// rows while a person watches it.
int runCommand(const Invocation &invocation, QTextStream &out, QTextStream &err,
               QTextStream &progress, ClimateService &climate, ReverseGeocoder &geocoder,
               const ReportWriters &reports)
{
    const std::optional<QString> &code = invocation.parsed().languageCode;
    const std::optional<Translations::Language> language =
        code ? Translations::languageForCode(*code)
             : Translations::languageForLocale(QLocale::system());
    Translations::install(language.value_or(Translations::languageForLocale(QLocale::system())),
                          u"ventoria-estimate"_qs);
    if (!language) {
        err << u"ventoria-estimate: "_qs << Text::tr("lingua sconosciuta: %1 (it o en)").arg(*code)
            << Qt::endl
            << Text::tr("Provare con --help.") << Qt::endl;
        return UsageError;
    }

    const auto &parsed = invocation.parsed().options;
    if (const auto *problem = std::get_if<UsageProblem>(&parsed)) {
        err << u"ventoria-estimate: "_qs << problem->message() << Qt::endl
            << Text::tr("Provare con --help.") << Qt::endl;
        return UsageError;
    }
    Options options = std::get<Options>(parsed);
    options.reports = reports;
    if (options.help) {
        out << helpText();
        return Success;
    }
    if (!options.pdfPath.isEmpty() &&
        (!options.reports.pdf || !QCoreApplication::instance()->inherits("QGuiApplication"))) {
        err << u"ventoria-estimate: "_qs
            << Text::tr("--pdf richiede un'applicazione grafica (QGuiApplication)") << Qt::endl;
        return UsageError;
    }
    if (!options.resourceDirectory.isEmpty()) {
        if (!QFileInfo(options.resourceDirectory).isDir()) {
            err << u"ventoria-estimate: "_qs
                << Text::tr("cartella non trovata: %1").arg(options.resourceDirectory) << Qt::endl;
            return UsageError;
        }
    }
    const ResourceRoot resources(options.resourceDirectory.isEmpty()
                                     ? QString()
                                     : QDir(options.resourceDirectory).absolutePath());

    PhysicalData physicalData(resources);
    if (!options.physical.turbineName.isEmpty() &&
        !physicalData.turbine(options.physical.turbineName)) {
        err << u"ventoria-estimate: "_qs
            << Text::tr("turbina sconosciuta: %1").arg(options.physical.turbineName) << Qt::endl
            << Text::tr("Provare con --list-turbines.") << Qt::endl;
        return UsageError;
    }
    if (options.mode == Mode::ListTurbines)
        return runListTurbines(physicalData, out);

    OfflineDataStore offlineData(resources);
    Gazetteer gazetteer(resources);
    EstimateController view({&offlineData, &climate, &geocoder, &physicalData, &gazetteer});
    // A list of gazetteer hits needs nothing of the table, and a point, no row of the table,
    // reads none; one place reads its own row.
    if (options.mode != Mode::Place && options.mode != Mode::Point &&
        !(options.mode == Mode::Find && !options.pickGiven))
        view.loadPlaceTable();

    switch (options.mode) {
    case Mode::List:
        return runList(view, options, out);
    case Mode::Place:
        return runPlace(view, offlineData, options, out, err);
    case Mode::Find:
        return runFind(view, physicalData, gazetteer, options, out, err);
    case Mode::Batch:
        return runBatch(view, physicalData, invocation.parsed().arguments, options, out, err,
                        progress);
    case Mode::Search:
        return runSearch(view, options, out, err);
    case Mode::At:
        return runAt(view, options, out, err);
    case Mode::Point:
        return runPoint(view, physicalData, options, out, err);
    case Mode::ListTurbines:
    case Mode::None:
        break;
    }
    return UsageError;
}

} // namespace

int run(const Invocation &invocation, QTextStream &out, QTextStream &err, ClimateService &climate,
        ReverseGeocoder &geocoder, const ReportWriters &reports)
{
    // The messages quote what came from outside (a place, a path, a service's name): every
    // control character in them is escaped before it reaches the terminal.
    QString messages;
    QTextStream buffered(&messages);
    const int code = runCommand(invocation, out, buffered, err, climate, geocoder, reports);
    buffered.flush();
    err << escapeControlCharacters(messages, true);
    err.flush();
    return code;
}

int finish(int code, QTextStream &out, QTextStream &err, std::FILE *stream)
{
    out.flush();
    // The JSON or the listing is what the run is for: if it did not arrive (a full disk, a
    // closed stream, a reader gone), the run failed.
    const bool lost =
        out.status() != QTextStream::Ok || std::fflush(stream) != 0 || std::ferror(stream) != 0;
    if (lost && code == Success) {
        err << u"ventoria-estimate: "_qs
            << Text::tr("standard output non scritto: %1").arg(qt_error_string(errno)) << Qt::endl;
        return OutputLost;
    }
    err.flush();
    return code;
}

// Last in the file: lupdate, which does not read the header, loses its place in the code after
// a member defined outside its class.
Invocation::Invocation(QStringList arguments) : m_parsed(std::make_unique<ParsedArguments>())
{
    // The language apart, so that every message, those about the other options among them, is
    // in it.
    m_parsed->languageCode = Translations::takeLanguageArgument(arguments);
    m_parsed->options = parseArguments(arguments, m_requirements);
    m_parsed->arguments = std::move(arguments);
}

Invocation::~Invocation() = default;

} // namespace EstimateCommand
