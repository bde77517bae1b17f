#pragma once

#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <optional>

// The headless estimator: drives the window's controller without a window and writes the
// estimate as JSON. The arguments exclude the program name; the online modes use the given
// services. "--lang it|en" (default: the system locale's language) picks the language of the
// messages and the help, never that of the JSON.
class ClimateService;
struct ReportModel;
class ReverseGeocoder;

namespace EstimateCommand {

enum ExitCode {
    Success = 0,
    UsageError = 2,
    InvalidPlace = 3,
    InvalidQuantity = 4,
    NoSearchHits = 5,
    NoStation = 6,
    WriteFailed = 7,
    OutputLost = 8,
    DataUnavailable = 9,
};

// The writers of the report files (--pdf, --csv): a failure's message, or nothing. Apart from
// the estimates because the PDF needs Qt Gui; a run without them refuses those options.
struct ReportWriters
{
    std::optional<QString> (*pdf)(const QString &path, const ReportModel &model) = nullptr;
    std::optional<QString> (*csv)(const QString &path, const ReportModel &model) = nullptr;
    // Both files or neither.
    std::optional<QString> (*both)(const QString &pdfPath, const QString &csvPath,
                                   const ReportModel &model) = nullptr;
};

int run(QStringList arguments, QTextStream &out, QTextStream &err, ClimateService &climate,
        ReverseGeocoder &geocoder, const ReportWriters &reports);

// The same with the report's own writers (EstimateCommandReports.cpp, which needs Qt Gui).
int run(QStringList arguments, QTextStream &out, QTextStream &err, ClimateService &climate,
        ReverseGeocoder &geocoder);

// Flushes standard output (`out`, over `stream`) after the run: a run whose output did not
// arrive ends with OutputLost and a message on `err`; otherwise `code`.
int finish(int code, QTextStream &out, QTextStream &err, std::FILE *stream);

QString helpText();

// Whether the arguments ask for the PDF report, which needs fonts and so a QGuiApplication
// (on the offscreen platform); every other run keeps to a QCoreApplication.
bool needsGuiApplication(const QStringList &arguments);

// Whether the arguments ask for what the estimator's own program leaves to the full one: the
// report files (Qt Gui) or the online services (Qt Network).
bool needsFullProgram(const QStringList &arguments);

} // namespace EstimateCommand
