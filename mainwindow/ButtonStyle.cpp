#include "mainwindow/ButtonStyle.h"

#include "style/Theme.h"

#include <QPushButton>

namespace ButtonStyle {
namespace {

QString rgba(const QColor &c)
{
    return u"rgba(%1, %2, %3, %4)"_qs.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QString styleSheet()
{
    const QColor accent = Theme::color(Theme::ColorName::Accent);
    const QColor accentText = Theme::color(Theme::ColorName::AccentText);
    QColor tint = accent;
    tint.setAlphaF(0.16);
    return uR"(
QPushButton { border-radius: 5px; padding: 4px 10px; min-height: 18px; }
QPushButton[buttonStyle="bordered"] {
    background-color: palette(button); color: palette(button-text);
    border: 1px solid palette(mid);
}
QPushButton[buttonStyle="bordered"]:hover { background-color: palette(light); }
QPushButton[buttonStyle="bordered"]:pressed { background-color: palette(midlight); }
QPushButton[buttonStyle="bordered"]:checked { background-color: %3; border-color: %1; }
QPushButton[buttonStyle="bordered"]:focus { border-color: %1; }
QPushButton[buttonStyle="prominent"] {
    background-color: %1; color: %2; border: 1px solid %4;
}
QPushButton[buttonStyle="prominent"]:hover { background-color: %5; }
QPushButton[buttonStyle="prominent"]:pressed { background-color: %4; }
QPushButton[buttonStyle="prominent"]:focus { border-color: %6; }
QPushButton[buttonStyle="prominent"]:disabled { background-color: %3; }
)"_qs.arg(accent.name(), accentText.name(), rgba(tint), accent.darker(115).name(),
          accent.lighter(110).name(), accent.darker(170).name());
}

} // namespace

void apply(QPushButton *button, Kind kind)
{
    button->setProperty("buttonStyle", kind == Kind::Prominent ? u"prominent"_qs : u"bordered"_qs);
    button->setStyleSheet(styleSheet());
}

} // namespace ButtonStyle
