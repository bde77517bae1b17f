#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The interface's colours and text styles, in one table. Every view takes its fonts and
// colours from here, so the look changes in one place.
namespace Theme {

// The design's named text styles. Each has a size relative to the application font (so it
// follows the desktop's font settings and scaling) and a natural weight.
enum class TextStyle {
    Title2,
    Title3,
    Headline,
    Subheadline,
    Body,
    Callout,
    Caption,
    Caption2,
};

// The style in its natural weight (the headline is semi-bold, every other style regular).
QFont font(TextStyle style);
// The style in its bold weight.
QFont boldFont(TextStyle style);

// The system font at a fixed point size, as the charts' canvas texts use ("size 8").
QFont canvasFont(qreal pointSize, bool bold = false);

// The design's named colours. Interface colours have a light and a dark variant, picked by
// the application palette; chart colours are drawn on the white card and never change.
enum class ColorName {
    Green,
    Orange,
    Yellow,
    Blue,
    Gray,
    SecondaryText,
    Accent,
    AccentText,
    CardBackground,
    SolarSunny,
    SolarPartlyCloudy,
    SolarOvercast,
    SolarRain,
    EnergyWind,
    EnergySolar,
};

QColor color(ColorName name);
// The colour with its opacity multiplied by `opacity` (0..1), as in "yellow at 12 % opacity".
QColor color(ColorName name, qreal opacity);

// True when the application palette has a dark window background.
bool isDarkPalette();

// Style sheet of the prominent (filled) button style: accent fill, white label, rounded.
// The desktop styles draw a palette-coloured button as a pale gradient, too faint for a
// white label, hence a style sheet.
QString prominentButtonStyleSheet();

} // namespace Theme
