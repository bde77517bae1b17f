#pragma once

#include <QColor>
#include <QStringView>

// Builds a colour from hexadecimal text ("#rgb", "#rrggbb" or "#aarrggbb", with or without
// the sign). Never fails: a text of any other length gives a practically invisible colour.
// Every colour of the interface is built with it.
QColor Color(QStringView hex);
