#include "shell/Application.h"

#include "controller/EstimateController.h"
#include "datafiles/Gazetteer.h"
#include "datafiles/ImageFile.h"
#include "datafiles/OfflineDataStore.h"
#include "datafiles/PhysicalData.h"
#include "datafiles/ResourceRoot.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/WindowViewState.h"
#include "online/meteoblue/MeteoblueClient.h"
#include "online/nominatim/NominatimGeocoder.h"
#include "shell/BuildSettings.h"
#include "shell/InfoSheetView.h"
#include "shell/ReportExport.h"
#include "shell/WebsiteLink.h"
#include "translations/Translations.h"

#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QIconEngine>
#include <QImageReader>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

namespace {

// An icon made on its first use. The style makes its own icons from PNG files through an
// image reader that loads every image-format plug-in to find the one that reads PNG, and the
// window icon's pixels are never needed for the first frame: both are better made when they
// are first drawn. With `size` known beforehand (from a file's header), asking for the size
// makes nothing either.
class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::function<QIcon()> make,
                                std::optional<QSize> size = std::nullopt)
        : m_make(std::move(make)), m_size(size)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        if (m_size)
            return m_size->scaled(size.boundedTo(*m_size), Qt::KeepAspectRatio);
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        if (m_size)
            return {*m_size};
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return !m_size && icon().isNull(); }
    QString key() const override { return u"DeferredIconEngine"_qs; }
    QIconEngine *clone() const override
    {
        if (m_made)
            return new DeferredIconEngine([made = *m_made] { return made; }, m_size);
        return new DeferredIconEngine(m_make, m_size);
    }

private:
    const QIcon &icon()
    {
        if (!m_made)
            m_made = m_make();
        return *m_made;
    }

    std::function<QIcon()> m_make;
    std::optional<QSize> m_size;
    std::optional<QIcon> m_made;
};

// The platform's style, with the icons of the search field's clear button and of the menu
// bar's overflow button made on first use: both show only later (once text is typed, once
// the menus do not fit), if ever.
class DeferredIconStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        if (icon != SP_LineEditClearButton && icon != SP_ToolBarHorizontalExtensionButton &&
            icon != SP_ToolBarVerticalExtensionButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        // The option lives only for this call; the icons asked for do not read it.
        const QPointer<QStyle> style = baseStyle();
        const QPointer<const QWidget> owner = widget;
        return QIcon(new DeferredIconEngine([style, owner, icon] {
            return style ? style->standardIcon(icon, nullptr, owner) : QIcon();
        }));
    }
};

QIcon iconFromFile(const QString &path)
{
    if (const QSize size = ImageFile::pngSize(path); size.isValid())
        // Qt's pixmap icon, made of the file's pixels by Qt's own PNG reader, does the modes
        // and scaling.
        return QIcon(new DeferredIconEngine(
            [path] {
                const std::optional<QImage> image = ImageFile::readPng(path);
                return image ? QIcon(QPixmap::fromImage(*image)) : QIcon();
            },
            size));
    // Any other format (the icns file) goes through the plug-ins.
    QImageReader reader(path);
    if (!reader.canRead())
        return QIcon();
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

} // namespace

Application::Application(ControllerServices services, QObject *parent)
    : QObject(parent), m_services(services)
{
    if (!dynamic_cast<DeferredIconStyle *>(QApplication::style()))
        QApplication::setStyle(new DeferredIconStyle(QApplication::style()->name()));
    const QIcon icon =
        findApplicationIcon(services.offlineData ? services.offlineData->root() : ResourceRoot());
    if (!icon.isNull())
        QApplication::setWindowIcon(icon);
}

ControllerServices Application::defaultServices()
{
    // The wiring owns the gazetteer; the controllers only get it passed in.
    static Gazetteer gazetteer;
    return {&OfflineDataStore::shared(), &MeteoblueClient::shared(), &NominatimGeocoder::shared(),
            &PhysicalData::shared(), &gazetteer};
}

QIcon Application::findApplicationIcon(const ResourceRoot &root)
{
    // The first file that exists decides: an unreadable one leaves the default icon rather
    // than falling through to the next.
    // A window's icon is shown at most 256 pixels wide: the smaller file decodes four times
    // faster than the 512-pixel one, which stays for folders that hold only that.
    std::optional<QString> path = root.path(u"logo_rounded_256"_qs, u"png"_qs);
    if (!path)
        path = root.path(u"logo_rounded"_qs, u"png"_qs);
    if (!path)
        path = root.path(u"AppIcon"_qs, u"icns"_qs);
    return path ? iconFromFile(*path) : QIcon();
}

MainWindow *Application::openWindow()
{
    auto *controller = new EstimateController(m_services);
    // The result texts' numbers follow the interface's language.
    controller->setNumberLocale(Translations::locale(Translations::current()));
    auto *window = new MainWindow(controller);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setFooterText(BuildSettings::rightsNotice());
    installMenus(window, [this] { openWindow(); });
    attachInfoSheet(window, window->viewState());
    m_windows.append(window);
    window->show();
    return window;
}

QList<MainWindow *> Application::windows() const
{
    QList<MainWindow *> open;
    for (const QPointer<MainWindow> &window : m_windows) {
        if (window)
            open.append(window);
    }
    return open;
}

void Application::installMenus(QMainWindow *window, const std::function<void()> &openWindow)
{
    QMenuBar *bar = window->menuBar();

    QMenu *file = bar->addMenu(tr("&File"));
    QAction *newWindow = file->addAction(tr("Nuova finestra"));
    newWindow->setObjectName(u"newWindowAction"_qs);
    newWindow->setShortcut(QKeySequence::New);
    QObject::connect(newWindow, &QAction::triggered, window, [openWindow] { openWindow(); });
    QAction *closeWindow = file->addAction(tr("Chiudi finestra"));
    closeWindow->setObjectName(u"closeWindowAction"_qs);
    closeWindow->setShortcut(QKeySequence::Close);
    QObject::connect(closeWindow, &QAction::triggered, window, &QWidget::close);
    file->addSeparator();
    auto *mainWindow = qobject_cast<MainWindow *>(window);
    ReportExport::addActions(file, window, mainWindow ? mainWindow->controller() : nullptr);
    file->addSeparator();
    QAction *quit = file->addAction(tr("Esci"));
    quit->setObjectName(u"quitAction"_qs);
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);
    QObject::connect(quit, &QAction::triggered, qApp, &QApplication::closeAllWindows);

    QMenu *maps = bar->addMenu(tr("&Visualizza && Mappe"));
    maps->setObjectName(u"mapsMenu"_qs);
    const QString mapItems[] = {tr("Mappa Regioni"), tr("Mappa Province"), tr("Mappa del Vento")};
    // Each window's items act on that window: its menu is the one the user works in.
    for (int i = 0; i < 3; ++i) {
        QAction *item = maps->addAction(mapItems[i]);
        item->setObjectName(u"selectTab%1Action"_qs.arg(i));
        item->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        if (mainWindow)
            QObject::connect(item, &QAction::triggered, mainWindow,
                             [mainWindow, i] { mainWindow->showMapTab(i); });
    }

    QMenu *privacy = bar->addMenu(tr("&Privacy && Info"));
    privacy->setObjectName(u"privacyMenu"_qs);
    const QString website = BuildSettings::makerWebsite();
    // A menu text shows a single & as a mnemonic mark.
    QAction *visit = privacy->addAction(WebsiteLink::menuTitle(website).replace(u'&', u"&&"_qs));
    visit->setObjectName(u"visitAction"_qs);
    QObject::connect(visit, &QAction::triggered, window, [website] { WebsiteLink::open(website); });

    QMenu *help = bar->addMenu(tr("&Aiuto"));
    help->setObjectName(u"helpMenu"_qs);
    QAction *about = help->addAction(tr("Informazioni su Orvane Ventoria"));
    about->setObjectName(u"aboutAction"_qs);
    about->setMenuRole(QAction::AboutRole);
    QObject::connect(about, &QAction::triggered, window, [window] { showAboutPanel(window); });
}

void Application::attachInfoSheet(QWidget *window, WindowViewState *viewState)
{
    auto sheet = std::make_shared<QPointer<InfoSheetView>>();
    QObject::connect(
        viewState, &WindowViewState::showInfoSheetChanged, window, [window, viewState, sheet] {
            if (viewState->showInfoSheet() && !*sheet) {
                auto *view = new InfoSheetView(window);
                view->setAttribute(Qt::WA_DeleteOnClose);
                // Forgotten at once, so that a new request opens a new sheet even before
                // this one is deleted.
                QObject::connect(view, &QDialog::finished, viewState, [viewState, sheet] {
                    *sheet = nullptr;
                    viewState->setShowInfoSheet(false);
                });
                *sheet = view;
                view->open();
            } else if (!viewState->showInfoSheet() && *sheet) {
                (*sheet)->close();
            }
        });
}

QString Application::aboutText()
{
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QString credits = BuildSettings::creditsText().toHtmlEscaped();
    credits.replace(u'\n', u"<br>"_qs);
    const QString version = tr("Versione %1").arg(BuildSettings::version()).toHtmlEscaped();
    // The gazetteer's licence asks for this credit wherever its names are shown.
    const QString places =
        tr("Nomi e posizioni dei luoghi: GeoNames (geonames.org), CC BY 4.0").toHtmlEscaped();
    return u"<p style=\"font-size: 14pt;\"><b>Orvane Ventoria</b></p><p>%1</p>"
           "<p style=\"font-family: '%2'; font-size: 11pt;\">%3</p>"
           "<p style=\"font-family: '%2'; font-size: 11pt;\">%4</p>"_qs.arg(
               version, system.family().toHtmlEscaped(), credits, places);
}

void Application::showAboutPanel(QWidget *parent)
{
    QMessageBox::about(parent, u"Orvane Ventoria"_qs, aboutText());
}
