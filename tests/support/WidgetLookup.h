#pragma once

#include <QString>
#include <QWidget>

// The child widget of that object name; a test that asks for a missing one stops at once.
template <typename T>
T *child(QWidget &parent, const char *name)
{
    T *found = parent.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}
