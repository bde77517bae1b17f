#include "cli/EstimateCommand.h"

#include "controller/EstimateController.h"
#include "engine/CalculationEngine.h"
#include "geodata/LocationParser.h"
#include "geodata/ResourceLocator.h"
#include "translations/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <optional>
#include <variant>

namespace EstimateCommand {
namespace {

// The translation context of the estimator's messages. Only these are translated: the texts
// of the JSON stay in the design's Italian, as its callers parse them.
struct Text
{
    Q_DECLARE_TR_FUNCTIONS(EstimateCommand)
};

QString onlyOneMode()
{
    return Text::tr("indicare una sola tra --list, --place, --search e --at");
}

enum class Mode { None, List, Place, Search, At };

struct Options
{
    Mode mode = Mode::None;
    CountryId country = CountryId::Italy;
    bool countryGiven = false;
    QString place;
    QString searchText;
    qint64 pick = 1;
    double lat = 0.0;
    double lon = 0.0;
    qint64 kw = 2;
    QString quantity = u"1"_qs;
    bool online = false;
    QString resourceDirectory;
    bool help = false;
};

struct UsageProblem
{
    QString message;
};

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

// Parses the arguments, or returns what is wrong with them.
std::variant<Options, UsageProblem> parseArguments(const QStringList &arguments)
{
    Options options;
    auto setMode = [&options](Mode mode) {
        if (options.mode != Mode::None)
            return false;
        options.mode = mode;
        return true;
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        auto takeValue = [&]() -> std::optional<QString> {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments.at(++i);
        };
        auto missing = [&argument]() {
            return UsageProblem{Text::tr("manca il valore di %1").arg(argument)};
        };
        if (argument == u"--help" || argument == u"-h") {
            options.help = true;
        } else if (argument == u"--list") {
            if (!setMode(Mode::List))
                return UsageProblem{onlyOneMode()};
        } else if (argument == u"--place" || argument == u"--search") {
            const auto value = takeValue();
            if (!value)
                return missing();
            if (!setMode(argument == u"--place" ? Mode::Place : Mode::Search))
                return UsageProblem{onlyOneMode()};
            (argument == u"--place" ? options.place : options.searchText) = *value;
        } else if (argument == u"--at") {
            if (i + 2 >= arguments.size())
                return missing();
            const auto lat = parseDegrees(arguments.at(++i));
            const auto lon = parseDegrees(arguments.at(++i));
            if (!lat || !lon || std::abs(*lat) > 90.0 || std::abs(*lon) > 180.0)
                return UsageProblem{Text::tr("--at vuole una latitudine (-90..90) e una "
                                             "longitudine (-180..180) in gradi decimali")};
            if (!setMode(Mode::At))
                return UsageProblem{onlyOneMode()};
            options.lat = *lat;
            options.lon = *lon;
        } else if (argument == u"--country") {
            const auto value = takeValue();
            if (!value)
                return missing();
            const std::optional<CountryId> country = CountryCatalogue::idNamed(*value);
            if (!country)
                return UsageProblem{Text::tr("nazione sconosciuta: %1").arg(*value)};
            options.country = *country;
            options.countryGiven = true;
        } else if (argument == u"--kw") {
            const auto value = takeValue();
            if (!value)
                return missing();
            if (*value != u"1" && *value != u"2" && *value != u"3")
                return UsageProblem{Text::tr("--kw vale 1, 2 o 3")};
            options.kw = value->toLongLong();
        } else if (argument == u"--quantity") {
            const auto value = takeValue();
            if (!value)
                return missing();
            options.quantity = *value;
        } else if (argument == u"--pick") {
            const auto value = takeValue();
            if (!value)
                return missing();
            bool ok = false;
            options.pick = value->toLongLong(&ok);
            if (!ok || options.pick < 1)
                return UsageProblem{Text::tr("--pick vuole un numero intero da 1 in su")};
        } else if (argument == u"--online") {
            options.online = true;
        } else if (argument == u"--resources") {
            const auto value = takeValue();
            if (!value)
                return missing();
            options.resourceDirectory = *value;
        } else {
            return UsageProblem{Text::tr("opzione sconosciuta: %1").arg(argument)};
        }
    }
    if (options.help)
        return options;
    if (options.mode == Mode::None)
        return UsageProblem{Text::tr("indicare una tra --list, --place, --search e --at")};
    const bool onlineMode = options.mode == Mode::Search || options.mode == Mode::At;
    if (onlineMode && options.countryGiven)
        return UsageProblem{Text::tr("--country vale solo con --list e --place")};
    if (options.mode != Mode::Search && options.pick != 1)
        return UsageProblem{Text::tr("--pick vale solo con --search")};
    if (options.mode != Mode::Place && options.online)
        return UsageProblem{Text::tr("--online vale solo con --place")};
    if (options.mode == Mode::List && (options.kw != 2 || options.quantity != u"1"))
        return UsageProblem{Text::tr("--kw e --quantity non valgono con --list")};
    if (!onlineMode && options.country == CountryId::Online)
        return UsageProblem{Text::tr("per le località online usare --search o --at")};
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
        {u"province"_qs, place.province},
        {u"region"_qs, place.region},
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
    for (const QString &month : CalculationEngine::months())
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
    };
}

// Writes the estimate of the selected place, or says why there is none.
int reportEstimate(const EstimateController &view, QTextStream &out, QTextStream &err,
                   const QJsonObject &extra = {})
{
    if (view.estimateStatus() == EstimateController::EstimateStatus::InvalidQuantity) {
        err << invalidQuantity() << Qt::endl;
        return InvalidQuantity;
    }
    const std::optional<Location> place = view.selectedPlace();
    if (!place || view.estimateStatus() == EstimateController::EstimateStatus::InvalidPlace) {
        err << invalidPlace() << Qt::endl;
        return InvalidPlace;
    }
    QJsonObject estimate = estimateObject(view, *place);
    for (auto it = extra.begin(); it != extra.end(); ++it)
        estimate.insert(it.key(), it.value());
    out << QString::fromUtf8(QJsonDocument(estimate).toJson(QJsonDocument::Compact)) << '\n';
    return Success;
}

void applySizing(EstimateController &view, const Options &options)
{
    view.setSelectedTurbineKW(options.kw);
    view.setQuantityString(options.quantity);
}

int runList(EstimateController &view, const Options &options, QTextStream &out)
{
    view.setSelectedCountry(options.country);
    for (const QString &label : view.countryLocationNames())
        out << label << '\n';
    return Success;
}

int runPlace(EstimateController &view, const Options &options, QTextStream &out, QTextStream &err)
{
    view.setSelectedCountry(options.country);
    if (!view.countryLocationNames().contains(options.place)) {
        err << invalidPlace() << ' ' << options.place << Qt::endl;
        return InvalidPlace;
    }
    applySizing(view, options);
    view.setIsOnlineMode(options.online);
    view.setSelectedLocationLabel(options.place);
    view.calculate();
    waitForTasks(view);
    return reportEstimate(view, out, err);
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
    return reportEstimate(view, out, err);
}

int runAt(EstimateController &view, const Options &options, QTextStream &out, QTextStream &err)
{
    applySizing(view, options);
    view.onGlobeTapped(options.lat, options.lon);
    waitForTasks(view);
    if (view.onlineSearchResults().isEmpty()) {
        err << noHits(view.searchText()) << Qt::endl;
        return NoSearchHits;
    }
    return reportEstimate(view, out, err, {{u"searchText"_qs, view.searchText()}});
}

} // namespace

QString helpText()
{
    return Text::tr(
        "Uso: ventoria-estimate MODO [OPZIONI]\n"
        "\n"
        "Stima la produzione annua di piccole turbine eoliche e di un impianto fotovoltaico\n"
        "con gli stessi calcoli della finestra, senza finestra.\n"
        "\n"
        "Modi:\n"
        "  --list [--country NAZIONE]       elenca le località di una nazione, una per riga\n"
        "  --place ETICHETTA [--country NAZIONE] [--online]\n"
        "                                   stima per una località della tabella offline\n"
        "  --search TESTO [--pick N]        cerca online e stima per il risultato N (da 1)\n"
        "  --at LAT LON                     come un tocco sul globo nel punto indicato\n"
        "\n"
        "Opzioni:\n"
        "  --country NAZIONE   \"Italia\" (predefinita), \"San Marino\", \"Città del "
        "Vaticano\"\n"
        "  --kw 1|2|3          potenza della turbina in kW (predefinita 2)\n"
        "  --quantity Q        numero di turbine (predefinito \"1\")\n"
        "  --online            scarica i dati climatici se la località è online\n"
        "  --resources DIR     legge i file di dati da DIR invece di quelli incorporati\n"
        "  --lang it|en        lingua dei messaggi e di questo testo (predefinita: quella del\n"
        "                      sistema); i testi del JSON restano in italiano\n"
        "  --help              mostra questo testo\n"
        "\n"
        "La stima è un oggetto JSON sullo standard output; messaggi ed errori vanno sullo\n"
        "standard error.\n"
        "Codici di uscita: 0 riuscita, 2 uso errato, 3 località non valida,\n"
        "4 quantità non valida, 5 nessun risultato della ricerca online.\n");
}

int run(QStringList arguments, QTextStream &out, QTextStream &err, ClimateService &climate,
        ReverseGeocoder &geocoder)
{
    // The language first, so that every later message is in it.
    const std::optional<QString> code = Translations::takeLanguageArgument(arguments);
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

    const auto parsed = parseArguments(arguments);
    if (const auto *problem = std::get_if<UsageProblem>(&parsed)) {
        err << u"ventoria-estimate: "_qs << problem->message << Qt::endl
            << Text::tr("Provare con --help.") << Qt::endl;
        return UsageError;
    }
    const Options &options = std::get<Options>(parsed);
    if (options.help) {
        out << helpText();
        return Success;
    }
    if (!options.resourceDirectory.isEmpty()) {
        if (!QFileInfo(options.resourceDirectory).isDir()) {
            err << u"ventoria-estimate: "_qs
                << Text::tr("cartella non trovata: %1").arg(options.resourceDirectory) << Qt::endl;
            return UsageError;
        }
        ResourceLocator::setDirectory(QDir(options.resourceDirectory).absolutePath());
    }

    LocationParser offlineData;
    EstimateController view({&offlineData, &climate, &geocoder});
    view.initializeDatabase();

    switch (options.mode) {
    case Mode::List:
        return runList(view, options, out);
    case Mode::Place:
        return runPlace(view, options, out, err);
    case Mode::Search:
        return runSearch(view, options, out, err);
    case Mode::At:
        return runAt(view, options, out, err);
    case Mode::None:
        break;
    }
    return UsageError;
}

} // namespace EstimateCommand
