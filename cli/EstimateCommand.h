#pragma once

#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <memory>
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

// What a run asks of the program beyond Qt Core and the offline files, as the options read
// say.
struct Requirements
{
    // An online mode or --online: Qt Network.
    bool network = false;
    // --pdf or --csv: the report's writers.
    bool reportFiles = false;
    // --pdf: its fonts need a QGuiApplication (on the offscreen platform); every other run keeps
    // to a QCoreApplication.
    bool guiApplication = false;

    // What the estimator's own program leaves to the full one.
    bool fullProgram() const { return network || reportFiles; }

    friend bool operator==(const Requirements &, const Requirements &) = default;
};

// What Invocation read, defined where the options are.
struct ParsedArguments;

// The arguments, read once and before any application object exists: the run they ask for, or
// what is wrong with them (told when the run starts, in the language it installs).
class Invocation
{
public:
    explicit Invocation(QStringList arguments);
    ~Invocation();
    Invocation(const Invocation &) = delete;
    Invocation &operator=(const Invocation &) = delete;

    // Nothing beyond Qt Core for arguments that cannot be used: the run only reports them.
    const Requirements &requirements() const { return m_requirements; }

    const ParsedArguments &parsed() const { return *m_parsed; }

private:
    std::unique_ptr<ParsedArguments> m_parsed;
    Requirements m_requirements;
};

int run(const Invocation &invocation, QTextStream &out, QTextStream &err, ClimateService &climate,
        ReverseGeocoder &geocoder, const ReportWriters &reports);

// The same with the report's own writers (EstimateCommandReports.cpp, which needs Qt Gui).
int run(const Invocation &invocation, QTextStream &out, QTextStream &err, ClimateService &climate,
        ReverseGeocoder &geocoder);

// Reads `arguments` and runs them with the report's own writers.
int run(QStringList arguments, QTextStream &out, QTextStream &err, ClimateService &climate,
        ReverseGeocoder &geocoder);

// Flushes standard output (`out`, over `stream`) after the run: a run whose output did not
// arrive ends with OutputLost and a message on `err`; otherwise `code`.
int finish(int code, QTextStream &out, QTextStream &err, std::FILE *stream);

QString helpText();

} // namespace EstimateCommand
