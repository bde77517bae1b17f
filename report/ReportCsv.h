#pragma once

#include "report/ReportModel.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

// The monthly data of a report as a CSV table: a header row and one row per month (Gen to
// Dic) with the days of each wind class, the sunny, partly cloudy, overcast and rainy days and
// the physical estimate's wind and PV kWh. Semicolons and the decimal comma, as Italian
// spreadsheets read without asking; lines end in CR LF. Without a physical estimate its two
// columns stay empty. With one, an empty line and the money follow: a row "Convenienza;
// Eolico;Fotovoltaico" and one row per figure (economicsRows), a figure never reached empty.
class ReportCsv
{
    Q_DECLARE_TR_FUNCTIONS(ReportCsv)

public:
    static QString text(const ReportModel &model);
    // The text in UTF-8 behind a byte-order mark, so spreadsheets take it for UTF-8.
    static QByteArray bytes(const ReportModel &model);
    // The header's cells, in column order.
    static QStringList header();
    // The money rows' first cells, in row order.
    static QStringList economicsLabels();
};
