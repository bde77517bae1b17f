#include "shell/ReportExport.h"

#include "controller/EstimateController.h"
#include "report/ReportFiles.h"
#include "report/ReportModel.h"
#include "report/ReportPainter.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>

namespace {

QString dialogChooser(QWidget *parent, const QString &caption, const QString &suggestedPath,
                      const QString &filter)
{
    // The file dialog keeps its history and last folder in the user's settings when it closes;
    // the program keeps nothing between runs, so those settings go nowhere.
    static const bool settingsDiscarded = [] {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, u"/dev/null"_qs);
        return true;
    }();
    Q_UNUSED(settingsDiscarded);
    return QFileDialog::getSaveFileName(parent, caption, suggestedPath, filter);
}

ReportExport::SavePathChooser &chooser()
{
    static ReportExport::SavePathChooser current = dialogChooser;
    return current;
}

std::optional<ReportModel> currentModel(QWidget *parent, const EstimateController &controller)
{
    std::optional<ReportModel> model = ReportModel::from(controller, QDate::currentDate());
    if (!model)
        QMessageBox::information(parent, ReportExport::tr("Nessuna stima"),
                                 ReportExport::tr("Scegli una località valida per avere una "
                                                  "stima da esportare."));
    return model;
}

// Where the user wants the file, with the suffix added when it was left out; empty if
// cancelled.
QString askPath(QWidget *parent, const ReportModel &model, const QString &caption,
                const QString &suffix, const QString &filter)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = QDir(folder).filePath(model.suggestedFileName(suffix));
    QString path = chooser()(parent, caption, suggested, filter);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    return path;
}

// The message names the file the user chose and the system's reason: plain text, whatever
// they hold.
void showWarning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Says how the export ended: a warning with the reason, or the file in the status bar.
void reportOutcome(QWidget *parent, const std::optional<QString> &problem, const QString &path)
{
    if (problem) {
        showWarning(parent, ReportExport::tr("Esportazione non riuscita"), *problem);
        return;
    }
    if (auto *window = qobject_cast<QMainWindow *>(parent))
        window->statusBar()->showMessage(
            ReportExport::tr("Esportato: %1").arg(QDir::toNativeSeparators(path)));
}

// A line edit claims the keys it edits with (Ctrl+E moves to the line's end on this
// platform) before any shortcut; the window's report shortcuts take them back everywhere in
// the window.
class ShortcutKeeper : public QObject
{
public:
    ShortcutKeeper(QWidget *window, QList<QAction *> actions)
        : QObject(window), m_window(window), m_actions(std::move(actions))
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->window() != m_window)
            return false;
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *action : std::as_const(m_actions)) {
            if (action->isEnabled() && action->shortcut() == pressed) {
                // Not accepted: the widget does not override, the shortcut runs.
                event->ignore();
                return true;
            }
        }
        return false;
    }

private:
    QWidget *m_window;
    QList<QAction *> m_actions;
};

} // namespace

void ReportExport::setSavePathChooser(SavePathChooser replacement)
{
    chooser() = replacement ? std::move(replacement) : SavePathChooser(dialogChooser);
}

void ReportExport::exportPdf(QWidget *parent, const EstimateController &controller)
{
    const std::optional<ReportModel> model = currentModel(parent, controller);
    if (!model)
        return;
    const QString path =
        askPath(parent, *model, tr("Esporta Rapporto PDF"), u"pdf"_qs, tr("Documenti PDF (*.pdf)"));
    if (!path.isEmpty())
        reportOutcome(parent, ReportFiles::writePdf(path, *model), path);
}

void ReportExport::exportCsv(QWidget *parent, const EstimateController &controller)
{
    const std::optional<ReportModel> model = currentModel(parent, controller);
    if (!model)
        return;
    const QString path =
        askPath(parent, *model, tr("Esporta Dati CSV"), u"csv"_qs, tr("File CSV (*.csv)"));
    if (!path.isEmpty())
        reportOutcome(parent, ReportFiles::writeCsv(path, *model), path);
}

std::optional<QString> ReportExport::printToFile(const QPrinter &printer, const ReportModel &model)
{
    return ReportFiles::writePdf(printer.outputFileName(), model);
}

bool ReportExport::printTo(QPrinter &printer, const ReportModel &model)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    ReportPainter report(model);
    const bool painted = report.paint(painter, printer);
    return painter.end() && painted;
}

void ReportExport::print(QWidget *parent, const EstimateController &controller)
{
    const std::optional<ReportModel> model = currentModel(parent, controller);
    if (!model)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // The layout's own unit, so the table's point-sized text keeps its proportions.
    printer.setResolution(ReportPainter::resolution);
    printer.setPageLayout(ReportPainter::pageLayout());
    printer.setDocName(model->suggestedFileName(u"pdf"_qs).chopped(4));
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(tr("Stampa rapporto"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // "Print to file" writes the PDF as the export does, checked and atomic.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        if (const std::optional<QString> problem = printToFile(printer, *model))
            showWarning(parent, tr("Stampa non riuscita"), *problem);
        return;
    }
    if (!printTo(printer, *model))
        showWarning(parent, tr("Stampa non riuscita"),
                    tr("La stampante non ha accettato il rapporto."));
}

void ReportExport::addActions(QMenu *file, QMainWindow *window, EstimateController *controller)
{
    struct Item
    {
        QString text;
        const char16_t *name;
        QKeySequence shortcut;
        void (*run)(QWidget *, const EstimateController &);
    };
    const Item items[] = {
        {tr("Esporta Rapporto PDF…"), u"exportPdfAction", QKeySequence(Qt::CTRL | Qt::Key_E),
         &ReportExport::exportPdf},
        {tr("Stampa…"), u"printAction", QKeySequence(Qt::CTRL | Qt::Key_P), &ReportExport::print},
        {tr("Esporta Dati CSV…"), u"exportCsvAction",
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), &ReportExport::exportCsv},
    };
    QList<QAction *> actions;
    for (const Item &item : items) {
        QAction *action = file->addAction(item.text);
        action->setObjectName(QString::fromUtf16(item.name));
        action->setShortcut(item.shortcut);
        action->setEnabled(false);
        if (controller) {
            auto run = item.run;
            QObject::connect(action, &QAction::triggered, window,
                             [window, controller, run] { run(window, *controller); });
        }
        actions.append(action);
    }
    if (!controller)
        return;
    new ShortcutKeeper(window, actions);
    auto update = [controller, actions] {
        const bool estimated =
            controller->estimateStatus() == EstimateController::EstimateStatus::Estimated &&
            controller->selectedPlace().has_value();
        for (QAction *action : actions)
            action->setEnabled(estimated);
    };
    update();
    QObject::connect(controller, &EstimateController::estimateStatusChanged, window, update);
    QObject::connect(controller, &EstimateController::resultTextChanged, window, update);
}
