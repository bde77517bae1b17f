#pragma once

#include <QObject>

// Commands of the program's menus that act on the main window the user works in. The menus
// of every window send them here; each window acts on those meant for it.
class WindowCommands : public QObject
{
    Q_OBJECT

public:
    static WindowCommands &instance();

    // Shows map tab 0 (regions), 1 (provinces) or 2 (wind).
    void requestMapTab(int tab);

Q_SIGNALS:
    void mapTabRequested(int tab);

private:
    WindowCommands() = default;
};
