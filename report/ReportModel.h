#pragma once

#include "controller/CountryCatalogue.h"
#include "controller/PhysicalSettings.h"
#include "engine/Economics.h"
#include "engine/EstimateEconomics.h"
#include "engine/Location.h"
#include "engine/PhysicalEstimate.h"
#include "engine/SolarData.h"
#include "engine/WindData.h"
#include "geodata/GeoRing.h"
#include "globe_maps/GlobePainter.h"
#include "globe_maps/MapInputs.h"

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

class EstimateController;

// Everything one report shows, taken from the window's state at one moment. A value: the
// pages, the CSV and the tests work on it without a controller.
struct ReportModel
{
    QDate date;
    // The numbers of the pages and the CSV are written as this locale writes them: the
    // interface's language (Italian "3.507", "1,8 %"; English "3,507", "1.8 %").
    QLocale numbers{QLocale::Italian, QLocale::Italy};
    CountryId country = CountryId::Online;
    Location place;
    // "Lazio, provincia RM", or the country of a place found online.
    QString area;

    qint64 turbineKW = 2;
    qint64 quantity = 1;
    // Whether the climate came from the online service, else it was synthesised offline.
    bool climateMeasured = false;
    // The service that measured it, as the texts name their source.
    QString climateSource;
    // Whether the place is a point estimated from its coordinates, the online data missing.
    bool pointEstimatedOffline = false;

    // The rule-based estimate's four texts, exactly as the window shows them.
    QString resultText;
    QString detailsText;
    QString pvResultText;
    QString pvDetailsText;

    WindDistribution distribution;
    WindRoseData rose;
    SolarData solar;

    PhysicalSettings physicalSettings;
    std::optional<PhysicalEstimate::Estimate> physical;
    // Why there is no physical estimate, when there is none.
    QString physicalMessage;

    // The money of the physical estimate, the inputs it used and their shipped defaults'
    // sources; every turbine of the library at the place, largest yearly energy first.
    std::optional<EstimateEconomics::Results> economics;
    Economics::Inputs economicsInputs;
    std::optional<Economics::Defaults> economicsDefaults;
    std::vector<EstimateEconomics::Row> comparison;
    // The line under the rule-based result: which figure sizes an installation.
    QString ruleNote;
    // Whether the rule-based estimate rests on the default yields, not on the place's own.
    bool defaultYields = false;

    // A place of a country with outlines shows its map with the marker; any other the globe.
    bool showsGlobe = false;
    MapInputs map;
    GlobeInputs globe;
    QList<GeoRing> worldOutlines;

    // The report of the controller's estimate on `date`, in the controller's number format;
    // nothing while the window shows no estimate (no valid place or quantity).
    static std::optional<ReportModel> from(const EstimateController &controller, QDate date);

    // Writes the texts taken from the estimate again in the language of the catalogues
    // installed now and with the numbers of `locale`: an English report of the estimator,
    // whose own texts stay in the original Italian.
    void retell(const QLocale &locale);

    // "Roma 2025-03-14.pdf": the place's name and the date, without characters that file
    // systems refuse.
    QString suggestedFileName(const QString &suffix) const;

    Q_DECLARE_TR_FUNCTIONS(ReportModel)
};

// The numbers of the report and the CSV, in the window's formats.
namespace ReportFormat {

QLocale italian();
// An energy in whole kWh with the thousands mark of `numbers` ("3.507"), as the result texts
// show it.
QString kWh(double value, const QLocale &numbers = italian());
// A number with `decimals` decimals and the decimal mark of `numbers`, without thousands
// separators.
QString decimal(double value, int decimals, const QLocale &numbers = italian());
// The same with at most `decimals` decimals, trailing zeros dropped ("2", "1,4", "0,03").
QString plain(double value, int decimals = 2, const QLocale &numbers = italian());
// A share as a percentage with one decimal, or two below 1 % ("1,8 %", "0,04 %").
QString percent(double share, const QLocale &numbers = italian());
// "41,8857° N, 12,4609° E".
QString coordinates(double lat, double lon, const QLocale &numbers = italian());

} // namespace ReportFormat
