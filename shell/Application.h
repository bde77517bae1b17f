#pragma once

#include "controller/EstimateController.h"
#include "datafiles/ResourceRoot.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class MainWindow;
class QMainWindow;
class QWidget;
class WindowViewState;

// The application: sets the icon, opens main windows (each with its own controller), gives
// every window the program's menus, the about panel and the information sheet.
class Application : public QObject
{
    Q_OBJECT

public:
    // Sets the application icon; opens no window yet. Every window's controller is given
    // `services`.
    explicit Application(ControllerServices services, QObject *parent = nullptr);

    // The shared offline data and the weather and geocoding services.
    static ControllerServices defaultServices();

    // The icon from "logo_rounded_256.png", else "logo_rounded.png", else "AppIcon.icns"; a
    // null icon (the platform's default stays) when none exists or the file found cannot be
    // read.
    static QIcon findApplicationIcon(const ResourceRoot &root);

    // Opens and shows a new main window with a fresh controller.
    MainWindow *openWindow();
    QList<MainWindow *> windows() const;

    // The program's menus on a window's menu bar: "File", "Visualizza & Mappe",
    // "Privacy & Info" and the help menu holding the about item. `openWindow` is run by
    // "Nuova finestra"; the report items act on the window's controller when it is a
    // MainWindow.
    static void installMenus(QMainWindow *window, const std::function<void()> &openWindow);

    // Presents the information sheet over `window` while the window's showInfoSheet is true;
    // closing the sheet sets it back to false.
    static void attachInfoSheet(QWidget *window, WindowViewState *viewState);

    // The standard about panel, named "Orvane Ventoria", with the credits.
    static void showAboutPanel(QWidget *parent);
    // The panel's rich text: name, version and the credits in the 11-point system font.
    static QString aboutText();

private:
    ControllerServices m_services;
    QList<QPointer<MainWindow>> m_windows;
};
