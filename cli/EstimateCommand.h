#pragma once

#include <QJsonObject>
#include <QStringList>
#include <QTextStream>

// The headless estimator: drives the window's controller without a window and writes the
// estimate as JSON. The arguments exclude the program name; the online modes use the given
// services. "--lang it|en" (default: the system locale's language) picks the language of the
// messages and the help, never that of the JSON.
class ClimateService;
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
};

int run(QStringList arguments, QTextStream &out, QTextStream &err, ClimateService &climate,
        ReverseGeocoder &geocoder);

QString helpText();

// Whether the arguments ask for the PDF report, which needs fonts and so a QGuiApplication
// (on the offscreen platform); every other run keeps to a QCoreApplication.
bool needsGuiApplication(const QStringList &arguments);

} // namespace EstimateCommand
