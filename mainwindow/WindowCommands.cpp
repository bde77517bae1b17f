#include "mainwindow/WindowCommands.h"

WindowCommands &WindowCommands::instance()
{
    static WindowCommands commands;
    return commands;
}

void WindowCommands::requestMapTab(int tab)
{
    Q_EMIT mapTabRequested(tab);
}
