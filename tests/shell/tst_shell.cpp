#include "controller/EstimateController.h"
#include "datafiles/ResourceRoot.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/WindowViewState.h"
#include "report/ReportModel.h"
#include "report/ReportPainter.h"
#include "shell/Application.h"
#include "shell/BuildSettings.h"
#include "shell/InfoSheetView.h"
#include "shell/ReportExport.h"
#include "shell/SessionBus.h"
#include "shell/WebsiteLink.h"
#include "support/OfflineServices.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The window's test fixtures: a small table and its outlines.
ResourceRoot windowFixtures()
{
    return ResourceRoot(QStringLiteral(VENTORIA_SOURCE_DIR "/tests/mainwindow/data"));
}

// A menu text as the user reads it: a single "&" marks the mnemonic, "&&" is a plain "&".
QString shown(const QString &menuText)
{
    QString text;
    for (qsizetype i = 0; i < menuText.size(); ++i) {
        if (menuText[i] == u'&' && i + 1 < menuText.size())
            ++i;
        text.append(menuText[i]);
    }
    return text;
}

QMenu *menuTitled(QMainWindow &window, const QString &title)
{
    for (QAction *action : window.menuBar()->actions()) {
        if (action->menu() && shown(action->text()) == title)
            return action->menu();
    }
    return nullptr;
}

QColor iconColour(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16)).toImage().pixelColor(8, 8);
}

// Opens addresses handed to the browser by recording them instead.
class BrowserStandIn : public QObject
{
    Q_OBJECT

public:
    BrowserStandIn()
    {
        QDesktopServices::setUrlHandler(u"https"_qs, this, "open");
        QDesktopServices::setUrlHandler(u"http"_qs, this, "open");
    }
    ~BrowserStandIn() override
    {
        QDesktopServices::unsetUrlHandler(u"https"_qs);
        QDesktopServices::unsetUrlHandler(u"http"_qs);
    }

    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// Claims every Ctrl key for the watched field, as a text field does for its editing keys.
class EditingKeysClaimed : public QObject
{
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ShortcutOverride ||
            !(static_cast<QKeyEvent *>(event)->modifiers() & Qt::ControlModifier))
            return false;
        event->accept();
        return true;
    }
};

class TestShell : public QObject
{
    Q_OBJECT

    // What the next message box showed; it is accepted as soon as it is open.
    struct ShownBox
    {
        QString title;
        QString text;
        Qt::TextFormat format = Qt::AutoText;
    };
    void acceptNextBox(ShownBox &seen)
    {
        QTimer::singleShot(0, this, [&seen] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = {box->windowTitle(), box->text(), box->textFormat()};
            box->accept();
        });
    }

    // A shown window with its menus, on the window tests' table.
    static std::unique_ptr<MainWindow> reportWindow()
    {
        auto window =
            std::make_unique<MainWindow>(new EstimateController(offlineServices(windowFixtures())));
        Application::installMenus(window.get(), [] {});
        window->show();
        return window;
    }

private Q_SLOTS:

    void menus()
    {
        QMainWindow window;
        int newWindows = 0;
        Application::installMenus(&window, [&newWindows] { ++newWindows; });

        QStringList titles;
        for (QAction *action : window.menuBar()->actions())
            titles.append(shown(action->text()));
        QCOMPARE(titles, (QStringList{u"File"_qs, u"Visualizza & Mappe"_qs, u"Privacy & Info"_qs,
                                      u"Aiuto"_qs}));

        QMenu *maps = menuTitled(window, u"Visualizza & Mappe"_qs);
        QVERIFY(maps);
        const QList<QAction *> items = maps->actions();
        QCOMPARE(items.size(), 3);
        const QStringList names{u"Mappa Regioni"_qs, u"Mappa Province"_qs, u"Mappa del Vento"_qs};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(items[i]->text(), names[i]);
            QCOMPARE(items[i]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        }

        QMenu *privacy = menuTitled(window, u"Privacy & Info"_qs);
        QVERIFY(privacy);
        QCOMPARE(privacy->actions().size(), 1);
        QCOMPARE(shown(privacy->actions().first()->text()),
                 u"Visita "_qs + WebsiteLink::displayText(BuildSettings::makerWebsite()));

        QMenu *help = menuTitled(window, u"Aiuto"_qs);
        QVERIFY(help);
        QAction *about = help->actions().value(0);
        QVERIFY(about);
        QCOMPARE(shown(about->text()), u"Informazioni su Orvane Ventoria"_qs);
        // Every menu opens from the keyboard.
        for (QAction *menu : window.menuBar()->actions())
            QVERIFY2(QKeySequence::mnemonic(menu->text()) != QKeySequence(),
                     qPrintable(menu->text()));
        QCOMPARE(about->menuRole(), QAction::AboutRole);
        QVERIFY(about->shortcut().isEmpty());

        QAction *newWindow = window.findChild<QAction *>(u"newWindowAction"_qs);
        QCOMPARE(newWindow->text(), u"Nuova finestra"_qs);
        QCOMPARE(newWindow->shortcut(), QKeySequence(QKeySequence::New));
        newWindow->trigger();
        QCOMPARE(newWindows, 1);
    }

    void mapItemsSwitchTheMap()
    {
        MainWindow window(new EstimateController(offlineServices(windowFixtures())));
        Application::installMenus(&window, [] {});
        window.show();
        // Another window's items switch that window alone.
        MainWindow other(new EstimateController(offlineServices(windowFixtures())));
        Application::installMenus(&other, [] {});

        const QList<QAction *> items = menuTitled(window, u"Visualizza & Mappe"_qs)->actions();
        for (int i : {2, 1, 0}) {
            items[i]->trigger();
            QCOMPARE(int(window.viewState()->mapTab()), i);
        }
        menuTitled(other, u"Visualizza & Mappe"_qs)->actions().at(2)->trigger();
        QCOMPARE(other.viewState()->mapTab(), WindowViewState::MapTab::Wind);
        QCOMPARE(window.viewState()->mapTab(), WindowViewState::MapTab::Regions);

        // The shortcut reaches the item from the window.
        window.activateWindow();
        if (QTest::qWaitForWindowActive(&window)) {
            QTest::keyClick(&window, Qt::Key_3, Qt::ControlModifier);
            QCOMPARE(window.viewState()->mapTab(), WindowViewState::MapTab::Wind);
        }
    }

    // The report items of "File" write what the chosen place shows, where the user chose.
    void reportItems()
    {
        const std::unique_ptr<MainWindow> shown = reportWindow();
        MainWindow &window = *shown;
        EstimateController *controller = window.controller();

        QStringList items;
        for (QAction *action : menuTitled(window, u"File"_qs)->actions())
            items.append(action->isSeparator() ? u"-"_qs : action->text());
        QCOMPARE(items, (QStringList{u"Nuova finestra"_qs, u"Chiudi finestra"_qs, u"-"_qs,
                                     u"Esporta Rapporto PDF…"_qs, u"Stampa…"_qs,
                                     u"Esporta Dati CSV…"_qs, u"-"_qs, u"Esci"_qs}));
        auto *pdf = window.findChild<QAction *>(u"exportPdfAction"_qs);
        auto *print = window.findChild<QAction *>(u"printAction"_qs);
        auto *csv = window.findChild<QAction *>(u"exportCsvAction"_qs);
        QCOMPARE(pdf->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        QCOMPARE(print->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QCOMPARE(csv->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
        // Nothing to report before a place is chosen.
        QVERIFY(!pdf->isEnabled() && !print->isEnabled() && !csv->isEnabled());

        controller->setSelectedCountry(CountryId::Italy);
        controller->setSelectedLocationLabel(u"Tivoli (RM)"_qs);
        QVERIFY(pdf->isEnabled() && print->isEnabled() && csv->isEnabled());

        QTemporaryDir folder;
        QStringList suggested;
        ReportExport::setSavePathChooser(
            [&](QWidget *, const QString &, const QString &path, const QString &) {
                suggested.append(QFileInfo(path).fileName());
                return folder.filePath(u"rapporto"_qs); // the suffix is added
            });
        pdf->trigger();
        csv->trigger();
        ReportExport::setSavePathChooser({});
        const QString date = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(suggested, (QStringList{u"Tivoli "_qs + date + u".pdf"_qs,
                                         u"Tivoli "_qs + date + u".csv"_qs}));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{u"rapporto.csv"_qs, u"rapporto.pdf"_qs}));
        QFile written(folder.filePath(u"rapporto.pdf"_qs));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().startsWith("%PDF-"));
        // A finished export says so, with its file.
        QCOMPARE(window.statusBar()->currentMessage(),
                 u"Esportato: "_qs + QDir::toNativeSeparators(folder.filePath(u"rapporto.csv"_qs)));

        // Printing lays out the same three pages on the printer.
        const std::optional<ReportModel> model =
            ReportModel::from(*controller, QDate::currentDate());
        QVERIFY(model);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath(u"stampa.pdf"_qs));
        QVERIFY(ReportExport::printTo(printer, *model));
        QFile printed(printer.outputFileName());
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLatin1(printed.readAll())
                     .count(QRegularExpression(u"/Type\\s*/Page[^s]"_qs)),
                 ReportPainter::pageCount);
    }

    // The report shortcuts work while a text field has the focus, which would otherwise take
    // Ctrl+E for itself.
    void reportShortcutsWorkInTextFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QKeyCombination>("keys");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("PDF from the search field")
            << u"searchField"_qs << QKeyCombination(Qt::CTRL, Qt::Key_E) << u"pdf"_qs;
        QTest::newRow("PDF from the quantity field")
            << u"quantityField"_qs << QKeyCombination(Qt::CTRL, Qt::Key_E) << u"pdf"_qs;
        QTest::newRow("CSV from the search field")
            << u"searchField"_qs << QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_E) << u"csv"_qs;
    }

    void reportShortcutsWorkInTextFields()
    {
        QFETCH(QString, field);
        QFETCH(QKeyCombination, keys);
        QFETCH(QString, suffix);
        MainWindow window(new EstimateController(offlineServices(windowFixtures())));
        Application::installMenus(&window, [] {});
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            QSKIP("the platform activates no window");
        window.controller()->setSelectedCountry(CountryId::Italy);
        window.controller()->setSelectedLocationLabel(u"Tivoli (RM)"_qs);
        auto *edit = window.findChild<QLineEdit *>(field);
        QVERIFY(edit);
        // As the X11 key bindings do (Ctrl+E is the end of the line there), the field claims
        // the editing keys before any shortcut; the offscreen platform's bindings do not.
        EditingKeysClaimed claimed;
        edit->installEventFilter(&claimed);
        edit->setFocus();
        QVERIFY(edit->hasFocus());
        QTemporaryDir folder;
        QStringList asked;
        ReportExport::setSavePathChooser(
            [&](QWidget *, const QString &, const QString &path, const QString &) {
                asked.append(QFileInfo(path).suffix());
                return folder.filePath(u"rapporto"_qs);
            });
        QTest::keyClick(edit, keys.key(), keys.keyboardModifiers());
        ReportExport::setSavePathChooser({});
        QCOMPARE(asked, QStringList{suffix});
        QVERIFY(QFile::exists(folder.filePath(u"rapporto."_qs + suffix)));
        QVERIFY(window.statusBar()->currentMessage().startsWith(u"Esportato: "_qs));
    }

    void websiteAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("shown");
        QTest::newRow("https") << u"https://www.example.com"_qs << true << u"www.example.com"_qs;
        QTest::newRow("trailing slash")
            << u"https://www.example.com/"_qs << true << u"www.example.com"_qs;
        QTest::newRow("http with path")
            << u"http://example.org/privacy"_qs << true << u"example.org/privacy"_qs;
        QTest::newRow("empty") << QString() << false << QString();
        QTest::newRow("no scheme") << u"www.example.com"_qs << false << u"www.example.com"_qs;
        QTest::newRow("blanks") << u"not an address"_qs << false << u"not an address"_qs;
        QTest::newRow("no host") << u"https://"_qs << false << u"https://"_qs;
        QTest::newRow("other scheme")
            << u"javascript:alert(1)"_qs << false << u"javascript:alert(1)"_qs;
        QTest::newRow("file") << u"file:///etc/passwd"_qs << false << u"file:///etc/passwd"_qs;
    }

    void websiteAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QFETCH(QString, shown);
        BrowserStandIn browser;
        QCOMPARE(WebsiteLink::url(address).isValid(), valid);
        QCOMPARE(WebsiteLink::displayText(address), shown);
        QCOMPARE(WebsiteLink::menuTitle(address), u"Visita "_qs + shown);
        QCOMPARE(WebsiteLink::open(address), valid);
        QCOMPARE(browser.opened.size(), valid ? 1 : 0);
        if (valid)
            QCOMPARE(browser.opened.first(), QUrl(address));
    }

    void visitItemOpensTheSite()
    {
        BrowserStandIn browser;
        QMainWindow window;
        Application::installMenus(&window, [] {});
        menuTitled(window, u"Privacy & Info"_qs)->actions().first()->trigger();
        QCOMPARE(browser.opened, QList<QUrl>{WebsiteLink::url(BuildSettings::makerWebsite())});
    }

    // A file that cannot be written is said in a message box, in plain text, and nothing is
    // left behind; printing into a file takes the same checked path.
    void failedExportSaysSoInAMessage()
    {
        const std::unique_ptr<MainWindow> shown = reportWindow();
        MainWindow &window = *shown;
        EstimateController *controller = window.controller();
        controller->setSelectedCountry(CountryId::Italy);
        controller->setSelectedLocationLabel(u"Tivoli (RM)"_qs);
        auto *pdf = window.findChild<QAction *>(u"exportPdfAction"_qs);
        QVERIFY(pdf->isEnabled());

        // A FIFO nobody reads: written directly, so the failure is at once.
        QTemporaryDir folder;
        const QString fifo = folder.filePath(u"report.pdf"_qs);
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The chooser hands back a copy of the path on every call.
        ReportExport::setSavePathChooser(
            [&fifo](QWidget *, const QString &, const QString &, const QString &) {
                return fifo; // NOLINT(performance-no-automatic-move)
            });
        ShownBox box;
        acceptNextBox(box);
        pdf->trigger();
        ReportExport::setSavePathChooser({});
        QCOMPARE(box.title, u"Esportazione non riuscita"_qs);
        QVERIFY2(box.text.startsWith(u"Impossibile scrivere il file «"_qs + fifo + u"»"_qs),
                 qPrintable(box.text));
        QCOMPARE(box.format, Qt::PlainText);

        const std::optional<ReportModel> model =
            ReportModel::from(*controller, QDate::currentDate());
        QVERIFY(model);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(u"/dev/full"_qs);
        const std::optional<QString> problem = ReportExport::printToFile(printer, *model);
        QVERIFY(problem && problem->contains(u"/dev/full"_qs));
        printer.setOutputFileName(folder.filePath(u"stampa.pdf"_qs));
        QCOMPARE(ReportExport::printToFile(printer, *model), std::nullopt);
        QFile printed(printer.outputFileName());
        QVERIFY(printed.open(QIODevice::ReadOnly));
        QVERIFY(printed.readAll().startsWith("%PDF-"));
    }

    // Without a session bus the program starts none (libdbus would launch a daemon that
    // outlives it and writes under HOME); the user bus is used where it exists.
    void sessionBusIsNeverLaunched_data()
    {
        QTest::addColumn<QByteArray>("address"); // as given; null: unset
        QTest::addColumn<QString>("runtime");    // XDG_RUNTIME_DIR below the test folder
        QTest::addColumn<bool>("busSocket");     // whether runtime/bus is a socket
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("address given") << QByteArray("unix:path=/run/x") << u"run"_qs << true
                                       << QByteArray("unix:path=/run/x");
        QTest::newRow("user bus") << QByteArray() << u"run"_qs << true
                                  << QByteArray("unix:path=RUNTIME/bus");
        QTest::newRow("user bus in a folder with a blank")
            << QByteArray("") << u"run time"_qs << true << QByteArray("unix:path=RUNTIME/bus");
        QTest::newRow("no user bus")
            << QByteArray() << u"run"_qs << false << QByteArray("disabled:");
        QTest::newRow("no runtime folder")
            << QByteArray() << QString() << false << QByteArray("disabled:");
    }
    void sessionBusIsNeverLaunched()
    {
        QFETCH(QByteArray, address);
        QFETCH(QString, runtime);
        QFETCH(bool, busSocket);
        QFETCH(QByteArray, expected);
        const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&] {
            qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
        });
        QTemporaryDir folder;
        const QString runtimeDir = runtime.isEmpty() ? QString() : folder.filePath(runtime);
        int bus = -1;
        if (!runtimeDir.isEmpty()) {
            QVERIFY(QDir().mkpath(runtimeDir));
            if (busSocket) {
                sockaddr_un name{};
                name.sun_family = AF_UNIX;
                qstrncpy(name.sun_path, QFile::encodeName(runtimeDir + u"/bus"_qs).constData(),
                         sizeof name.sun_path);
                bus = ::socket(AF_UNIX, SOCK_STREAM, 0);
                QCOMPARE(::bind(bus, reinterpret_cast<sockaddr *>(&name), sizeof name), 0);
            }
        }
        const auto closeBus = qScopeGuard([bus] {
            if (bus >= 0)
                ::close(bus);
        });
        if (address.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        if (runtimeDir.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir));

        SessionBus::preventAutolaunch();
        const QByteArray escapedRuntime = QFile::encodeName(runtimeDir).replace(' ', "%20");
        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"),
                 QByteArray(expected).replace("RUNTIME", escapedRuntime));
    }

    void aboutPanel()
    {
        ShownBox box;
        acceptNextBox(box);
        QWidget parent;
        Application::showAboutPanel(&parent);
        QCOMPARE(box.title, u"Orvane Ventoria"_qs);
        QCOMPARE(box.text, Application::aboutText());

        QVERIFY(box.text.contains(u"<b>Orvane Ventoria</b>"_qs));
        QVERIFY(box.text.contains(u"Versione "_qs + BuildSettings::version()));
        QVERIFY(box.text.contains(u"font-size: 11pt"_qs));
        QVERIFY(box.text.contains(u"GeoNames (geonames.org), CC BY 4.0"_qs));
        QVERIFY(box.text.contains(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()));
        const QStringList credits = BuildSettings::creditsText().split(u'\n');
        QCOMPARE(credits.size(), 3);
        QCOMPARE(credits[0], BuildSettings::developerLine());
        QCOMPARE(credits[1], BuildSettings::rightsNotice());
        QVERIFY(credits[2].contains(WebsiteLink::displayText(BuildSettings::makerWebsite())));
        for (const QString &line : credits)
            QVERIFY(box.text.contains(line.toHtmlEscaped()));
    }

    void iconFallback_data()
    {
        QTest::addColumn<bool>("png");
        QTest::addColumn<bool>("icns");
        QTest::addColumn<bool>("pngReadable");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("png and icns") << true << true << true << QColor(Qt::red);
        QTest::newRow("icns only") << false << true << true << QColor(Qt::blue);
        QTest::newRow("neither") << false << false << true << QColor();
        QTest::newRow("unreadable png") << true << true << false << QColor();
    }

    void iconFallback()
    {
        QFETCH(bool, png);
        QFETCH(bool, icns);
        QFETCH(bool, pngReadable);
        QFETCH(QColor, expected);
        QTemporaryDir dir;
        if (png) {
            if (pngReadable) {
                QImage red(32, 32, QImage::Format_ARGB32);
                red.fill(Qt::red);
                QVERIFY(red.save(dir.filePath(u"logo_rounded.png"_qs)));
            } else {
                QFile broken(dir.filePath(u"logo_rounded.png"_qs));
                QVERIFY(broken.open(QIODevice::WriteOnly));
                broken.write("not an image");
            }
        }
        if (icns) {
            QImageWriter writer(dir.filePath(u"AppIcon.icns"_qs), "icns");
            if (!writer.canWrite())
                QSKIP("no icns image plug-in");
            QImage blue(32, 32, QImage::Format_ARGB32);
            blue.fill(Qt::blue);
            QVERIFY(writer.write(blue));
        }
        const QIcon icon = Application::findApplicationIcon(ResourceRoot(dir.path()));
        QCOMPARE(icon.isNull(), !expected.isValid());
        if (expected.isValid())
            QCOMPARE(iconColour(icon), expected);
    }

    void installedIconSizes()
    {
        // Every hicolor size holds a square icon of exactly that size.
        for (int size : {VENTORIA_ICON_SIZES}) {
            const QString path =
                u"%1/%2x%2/apps/%3"_qs.arg(QStringLiteral(VENTORIA_ICON_DIR), QString::number(size),
                                           QStringLiteral(VENTORIA_ICON_NAME));
            const QImage icon(path);
            QVERIFY2(!icon.isNull(), qPrintable(path));
            QCOMPARE(icon.size(), QSize(size, size));
            QVERIFY(icon.hasAlphaChannel());
        }
    }

    void infoSheet()
    {
        QMainWindow window;
        window.resize(1000, 700);
        EstimateController controller(offlineServices(windowFixtures()));
        WindowViewState state(&controller);
        Application::attachInfoSheet(&window, &state);
        window.show();

        state.setShowInfoSheet(true);
        auto *sheet = window.findChild<InfoSheetView *>();
        QVERIFY(sheet);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->size(), QSize(450, 350));

        QStringList texts;
        for (QLabel *label : sheet->findChildren<QLabel *>())
            texts.append(label->text());
        for (const QString &expected :
             {u"Orvane Ventosità & Solare"_qs,
              QString(u"Versione "_qs + BuildSettings::version() + u" ("_qs +
                      QSysInfo::prettyProductName() + u")"_qs),
              u"Informazioni sull'Applicazione"_qs, u"Informativa sulla Privacy"_qs,
              u"Sviluppatore & Copyright"_qs,
              QString(BuildSettings::developerLine() + u'\n' + BuildSettings::rightsNotice())})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        QVERIFY(std::any_of(texts.begin(), texts.end(), [](const QString &t) {
            return t.startsWith(u"Lumeria Srl garantisce"_qs) &&
                   t.endsWith(u"consultare "_qs +
                              WebsiteLink::displayText(BuildSettings::makerWebsite()));
        }));

        // The body scrolls and the button stays below it.
        QScrollArea *body = sheet->bodyScrollArea();
        auto *close = sheet->findChild<QPushButton *>(u"closeButton"_qs);
        QCOMPARE(close->text(), u"Chiudi"_qs);
        QVERIFY(close->geometry().top() >= body->geometry().bottom());
        QVERIFY(close->geometry().bottom() <= sheet->height());
        body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());

        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!state.showInfoSheet());
        QTRY_VERIFY(!window.findChild<InfoSheetView *>());

        // Opened again, it starts at the top.
        state.setShowInfoSheet(true);
        sheet = window.findChild<InfoSheetView *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->bodyScrollArea()->verticalScrollBar()->value(), 0);

        // Clearing the flag closes it as well; a second set opens just one sheet.
        state.setShowInfoSheet(false);
        QTRY_VERIFY(!window.findChild<InfoSheetView *>());
        state.setShowInfoSheet(true);
        state.setShowInfoSheet(true);
        QCOMPARE(window.findChildren<InfoSheetView *>().size(), 1);

        // Closed and asked for again at once, before the old sheet is gone, a new one opens.
        state.setShowInfoSheet(false);
        state.setShowInfoSheet(true);
        QTRY_COMPARE(window.findChildren<InfoSheetView *>().size(), 1);
        QVERIFY(window.findChild<InfoSheetView *>()->isVisible());
        window.findChild<InfoSheetView *>()->reject();
        QVERIFY(!state.showInfoSheet());
    }

    void newWindowsHaveTheirOwnController()
    {
        Application app(offlineServices(windowFixtures()));
        MainWindow *first = app.openWindow();
        MainWindow *second = app.openWindow();
        QCOMPARE(app.windows().size(), 2);
        QVERIFY(first->controller() != second->controller());
        first->controller()->setSelectedCountry(CountryId::Italy);
        QCOMPARE(second->controller()->selectedCountry(), CountryId::Online);
        QVERIFY(first->isVisible());
        first->close();
        QTRY_COMPARE(app.windows().size(), 1);
        second->close();
        QTRY_COMPARE(app.windows().size(), 0);
    }

    // The style's icons that are made on first use look as the platform style's own, whether
    // they are asked for by size, painted or copied before their first use.
    void deferredStyleIcons_data()
    {
        QTest::addColumn<int>("icon");
        QTest::newRow("clear button") << int(QStyle::SP_LineEditClearButton);
        QTest::newRow("menu bar overflow") << int(QStyle::SP_ToolBarHorizontalExtensionButton);
        QTest::newRow("tool bar overflow") << int(QStyle::SP_ToolBarVerticalExtensionButton);
        QTest::newRow("an icon made at once") << int(QStyle::SP_MessageBoxWarning);
    }

    void deferredStyleIcons()
    {
        QFETCH(int, icon);
        const auto which = QStyle::StandardPixmap(icon);
        Application app(offlineServices(ResourceRoot()));
        const auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
        QVERIFY(proxy && proxy->baseStyle());
        const std::unique_ptr<QStyle> platform(QStyleFactory::create(proxy->baseStyle()->name()));
        QVERIFY(platform);
        const QIcon expected = platform->standardIcon(which);
        const QIcon deferred = QApplication::style()->standardIcon(which);
        // A copy of the deferred icon is what is checked here.
        const QIcon copied = deferred; // NOLINT(performance-unnecessary-copy-initialization)
        QCOMPARE(deferred.isNull(), expected.isNull());
        QCOMPARE(deferred.availableSizes(), expected.availableSizes());
        for (int side : {16, 32}) {
            const QSize size(side, side);
            QCOMPARE(deferred.actualSize(size), expected.actualSize(size));
            QCOMPARE(copied.pixmap(size).toImage(), expected.pixmap(size).toImage());
            QImage painted(size, QImage::Format_ARGB32_Premultiplied);
            painted.fill(Qt::transparent);
            QPainter painter(&painted);
            deferred.paint(&painter, painted.rect());
            painter.end();
            QImage reference(size, QImage::Format_ARGB32_Premultiplied);
            reference.fill(Qt::transparent);
            QPainter referencePainter(&reference);
            expected.paint(&referencePainter, reference.rect());
            referencePainter.end();
            QCOMPARE(painted, reference);
        }
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
