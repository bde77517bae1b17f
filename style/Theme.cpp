#include "style/Theme.h"

#include "style/Color.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace Theme {

namespace {

struct TextStyleEntry
{
    TextStyle style;
    // Point-size offset from the application font; the desktop default is about 9 to 10 pt.
    qreal sizeOffset;
    QFont::Weight weight;
};

// The text styles' sizes keep their order (title 2 > title 3 > headline > body >
// subheadline > caption > caption 2) while staying readable at the desktop's base size.
constexpr TextStyleEntry textStyles[] = {
    {TextStyle::Title2, 6.0, QFont::Normal},     {TextStyle::Title3, 4.0, QFont::Normal},
    {TextStyle::Headline, 1.0, QFont::DemiBold}, {TextStyle::Subheadline, -0.5, QFont::Normal},
    {TextStyle::Body, 0.0, QFont::Normal},       {TextStyle::Callout, -0.5, QFont::Normal},
    {TextStyle::Caption, -1.0, QFont::Normal},   {TextStyle::Caption2, -1.5, QFont::Normal},
};

constexpr qreal smallestPointSize = 7.0;

const TextStyleEntry &entryFor(TextStyle style)
{
    const auto *found = std::find_if(std::begin(textStyles), std::end(textStyles),
                                     [style](const TextStyleEntry &e) { return e.style == style; });
    return found != std::end(textStyles) ? *found : textStyles[4];
}

QFont baseFont()
{
    return QGuiApplication::font();
}

qreal basePointSize(const QFont &base)
{
    if (base.pointSizeF() > 0)
        return base.pointSizeF();
    return 9.0;
}

struct ColorEntry
{
    ColorName name;
    const char16_t *light;
    const char16_t *dark;
};

// The desktop standard colours, as light and dark variants.
constexpr ColorEntry colorTable[] = {
    {ColorName::Green, u"#34c759", u"#30d158"},
    {ColorName::Orange, u"#ff9500", u"#ff9f0a"},
    {ColorName::Yellow, u"#ffcc00", u"#ffd60a"},
    {ColorName::Blue, u"#007aff", u"#0a84ff"},
    {ColorName::Gray, u"#8e8e93", u"#8e8e93"},
    // The text hues, measured against the window, the cards' tints and the chart card.
    {ColorName::GreenText, u"#207b37", u"#30d158"},
    {ColorName::OrangeText, u"#995900", u"#ff9f0a"},
    {ColorName::BlueText, u"#0058b8", u"#6cb4ff"},
    {ColorName::GrayText, u"#6b6b70", u"#9b9b9f"},
    {ColorName::ChartLabel, u"#6b6b70", u"#6b6b70"},
    {ColorName::SecondaryText, u"#3c3c43", u"#ebebf5"},
    // Dark enough for the white label of a filled button or segment.
    {ColorName::Accent, u"#0070eb", u"#0072e5"},
    {ColorName::AccentText, u"#ffffff", u"#ffffff"},
    {ColorName::FocusRing, u"#0058b8", u"#6cb4ff"},
    {ColorName::CardBackground, u"#ffffff", u"#ffffff"},
    {ColorName::SolarSunny, u"#ffe600", u"#ffe600"},
    {ColorName::SolarPartlyCloudy, u"#d6d69c", u"#d6d69c"},
    {ColorName::SolarOvercast, u"#666666", u"#666666"},
    {ColorName::SolarRain, u"#2f80ed", u"#2f80ed"},
    {ColorName::EnergyWind, u"#1f77b4", u"#1f77b4"},
    {ColorName::EnergySolar, u"#f2a900", u"#f2a900"},
};

// Secondary text is the text colour dimmed, as the desktop's secondary label, no further than
// it stays readable.
constexpr qreal secondaryTextOpacity = 0.8;

// `top` composed over the opaque `bottom`.
QColor over(const QColor &top, const QColor &bottom)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

qreal relativeLuminance(const QColor &c)
{
    const auto linear = [](qreal channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

} // namespace

QFont font(TextStyle style)
{
    const TextStyleEntry &entry = entryFor(style);
    QFont f = baseFont();
    f.setPointSizeF(std::max(smallestPointSize, basePointSize(f) + entry.sizeOffset));
    f.setWeight(entry.weight);
    return f;
}

QFont boldFont(TextStyle style)
{
    QFont f = font(style);
    f.setWeight(QFont::Bold);
    return f;
}

QFont canvasFont(qreal pointSize, bool bold)
{
    // A canvas point is one device-independent pixel, like every other canvas coordinate, so
    // the texts keep their place in the chart's geometry whatever the desktop's font DPI.
    QFont f = baseFont();
    f.setPixelSize(qRound(pointSize));
    f.setWeight(bold ? QFont::Bold : QFont::Normal);
    return f;
}

bool isDarkPalette()
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QColor color(ColorName name)
{
    const bool dark = isDarkPalette();
    for (const ColorEntry &entry : colorTable) {
        if (entry.name != name)
            continue;
        QColor c = Color(dark ? entry.dark : entry.light);
        if (name == ColorName::SecondaryText)
            c.setAlphaF(secondaryTextOpacity);
        return c;
    }
    return Color(u"#000000");
}

QColor paperColor(ColorName name)
{
    for (const ColorEntry &entry : colorTable) {
        if (entry.name == name)
            return Color(entry.light);
    }
    return Color(u"#000000");
}

QColor color(ColorName name, qreal opacity)
{
    QColor c = color(name);
    c.setAlphaF(c.alphaF() * float(std::clamp(opacity, 0.0, 1.0)));
    return c;
}

qreal contrastRatio(const QColor &text, const QColor &background)
{
    const qreal a = relativeLuminance(over(text, background));
    const qreal b = relativeLuminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QList<TextPair> textPairs()
{
    const QPalette palette = QGuiApplication::palette();
    const QColor window = palette.color(QPalette::Window);
    const QColor windowText = palette.color(QPalette::WindowText);
    const QColor card = color(ColorName::CardBackground);
    const QColor solarCard = over(color(ColorName::Yellow, cardTintOpacity), window);
    const QColor windCard = over(color(ColorName::Green, cardTintOpacity), window);
    return {
        {"application title", color(ColorName::GreenText), window},
        {"download notice, solar caption", color(ColorName::OrangeText), window},
        {"photovoltaic result on its card", color(ColorName::OrangeText), solarCard},
        {"wind result on its card", windowText, windCard},
        {"photovoltaic details on their card", windowText, solarCard},
        {"footer, map notice", color(ColorName::GrayText), window},
        {"details line, sheet version", color(ColorName::SecondaryText), window},
        {"physical card title", color(ColorName::BlueText), window},
        {"quantity notice", color(ColorName::OrangeText), window},
        {"chart axes, legends, messages, compass and ring values", color(ColorName::ChartLabel),
         card},
        // The report's paper is white whatever the desktop's palette.
        {"report's wind heading", paperColor(ColorName::BlueText), Qt::white},
        {"report's photovoltaic heading", paperColor(ColorName::OrangeText), Qt::white},
        {"filled button and chosen segment", color(ColorName::AccentText),
         color(ColorName::Accent)},
        // Drawn outside the focused control, on the window.
        {"focus ring", color(ColorName::FocusRing), window, 3.0},
    };
}

QString prominentButtonStyleSheet()
{
    const QColor accent = color(ColorName::Accent);
    const QString fill = accent.name();
    const QString pressed = accent.darker(125).name();
    const QString text = color(ColorName::AccentText).name();
    const QString disabled = color(ColorName::Gray, 0.5).name(QColor::HexArgb);
    return u"QPushButton { background-color: "_qs + fill + u"; color: "_qs + text +
           u"; border: none; border-radius: 5px; padding: 4px 10px; }"
           u" QPushButton:pressed { background-color: "_qs +
           pressed +
           u"; }"
           u" QPushButton:disabled { background-color: "_qs +
           disabled + u"; }"_qs;
}

} // namespace Theme
