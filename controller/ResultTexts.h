#pragma once

#include "engine/Location.h"
#include "engine/SolarData.h"
#include "engine/WindData.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <optional>

// The yearly yield a place without a value of its own is given, per turbine size.
double defaultAnnualYieldKWh(qint64 turbineKW);

// The place's yearly yield for the turbine size (sizes above 2 kW count as 3 kW), per kW of
// turbine: the wind generators work on the scale of a 1 kW turbine, so every size sees the
// same wind and only the production rule tells them apart.
double yieldPerKW(const Location &place, qint64 turbineKW);

// The four texts of an estimate, as the window shows them and the estimator writes them.
struct ResultTexts
{
    QString result;
    QString details;
    QString pvResult;
    QString pvDetails;

    // The texts for `quantity` turbines of `turbineKW` at `place` under the given wind and sky;
    // `measuredBy` names the climate service the climate came from, if it was measured (else
    // it was synthesised). The kWh figures take
    // the group separator of `numbers`; the Italian default is the Italian "1.234", which
    // the estimator's callers parse.
    static ResultTexts compose(const Location &place, qint64 turbineKW, qint64 quantity,
                               const WindDistribution &wind, const SolarData &sky,
                               const std::optional<QString> &measuredBy,
                               const QLocale &numbers = jsonNumberFormat());
    // The source of a place found through the climate service named `sourceName`.
    static QString onlineSource(const QString &sourceName);

    // The number format of the estimator's JSON texts (Italian grouping), which its callers
    // parse; the window's default too.
    static QLocale jsonNumberFormat();
    // A kWh figure rounded to a whole number, grouped in threes as `numbers` groups them.
    static QString formatKWh(double value, const QLocale &numbers);

    // What the result says when the quantity or the place cannot be used.
    static QString invalidQuantity();
    // What the quantity field says when its text is no whole number and 1 turbine is counted.
    static QString quantityFallback();
    static QString invalidPlace();
    // What it says when an online search for the text found nothing.
    static QString noSearchHits(const QString &searchText);
    // What it says when the online search could not be made, with the client's reason.
    static QString searchFailed(const QString &reason);
    // The line a result gets when the online data could not be had and the point was estimated
    // from its coordinates.
    static QString onlineUnavailable();
    // The name of a point of the globe estimated offline: "Località Globale (lat, lon)".
    static QString pointLabel(double lat, double lon);

    Q_DECLARE_TR_FUNCTIONS(ResultTexts)
};
