#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <optional>

class EstimateController;
class QMainWindow;
class QMenu;
class QPrinter;
class QWidget;
struct ReportModel;

// The "File" menu's report items: the PDF report and the monthly CSV through the platform's
// save dialog, the report through its print dialog. Only the file the user chose is written.
class ReportExport
{
    Q_DECLARE_TR_FUNCTIONS(ReportExport)

public:
    // Asks where to save; an empty path means the user gave up. The default is the platform's
    // save dialog.
    using SavePathChooser =
        std::function<QString(QWidget *parent, const QString &caption, const QString &suggestedPath,
                              const QString &filter)>;
    // Replaces the dialog (tests); an empty chooser brings the dialog back.
    static void setSavePathChooser(SavePathChooser chooser);

    // Adds "Esporta Rapporto PDF…", "Stampa…" and "Esporta Dati CSV…" to `file`, acting on
    // `controller` (none: the items stay disabled); each is enabled while there is an estimate.
    static void addActions(QMenu *file, QMainWindow *window, EstimateController *controller);

    static void exportPdf(QWidget *parent, const EstimateController &controller);
    static void exportCsv(QWidget *parent, const EstimateController &controller);
    static void print(QWidget *parent, const EstimateController &controller);
    // Prints the report on a printer set up by the caller (the dialog, or a PDF file in tests).
    static bool printTo(QPrinter &printer, const ReportModel &model);
    // A printer set to print into a PDF file: the file written as the export writes it, or why
    // not.
    static std::optional<QString> printToFile(const QPrinter &printer, const ReportModel &model);
};
