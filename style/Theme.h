#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

// The interface's colours and text styles, in one table. Every view takes its fonts and
// colours from here, so the look changes in one place.
namespace Theme {

// The named text styles. Each has a size relative to the application font (so it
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

// The named colours. Interface colours have a light and a dark variant, picked by
// the application palette; chart colours are drawn on the white card and never change.
// The fills (green, orange, yellow, gray) keep their tones; a text in one of those hues
// takes its "…Text" colour, the same hue made dark (or, on a dark palette, light) enough to
// read on the surfaces it is drawn on (see textPairs()).
enum class ColorName {
    Green,
    Orange,
    Yellow,
    Blue,
    Gray,
    GreenText,
    OrangeText,
    BlueText,
    GrayText,
    ChartLabel,
    SecondaryText,
    Accent,
    AccentText,
    FocusRing,
    CardBackground,
    SolarSunny,
    SolarPartlyCloudy,
    SolarOvercast,
    SolarRain,
    EnergyWind,
    EnergySolar,
};

// The strongest opacity of the yellow and green tints of the result cards.
constexpr qreal cardTintOpacity = 0.12;

QColor color(ColorName name);
// The colour's light variant, for white paper whatever the desktop's palette (the report).
QColor paperColor(ColorName name);
// The colour with its opacity multiplied by `opacity` (0..1), as in "yellow at 12 % opacity".
QColor color(ColorName name, qreal opacity);

// True when the application palette has a dark window background.
bool isDarkPalette();

// One pairing of a text colour with the surface it is drawn on, for the current palette.
struct TextPair
{
    const char *use;
    QColor text;
    QColor background;
    // 4.5:1 for text of any size; 3:1 for a focus indication against what surrounds it.
    qreal minimumRatio = 4.5;
};
// Every text colour of the table on each surface the interface draws it on, and the focus
// ring on the window.
QList<TextPair> textPairs();

// The WCAG 2 contrast ratio (1 to 21) of `text`, composed over the opaque `background`.
qreal contrastRatio(const QColor &text, const QColor &background);

// Style sheet of the prominent (filled) button style: accent fill, white label, rounded.
// The desktop styles draw a palette-coloured button as a pale gradient, too faint for a
// white label, hence a style sheet.
QString prominentButtonStyleSheet();

} // namespace Theme
