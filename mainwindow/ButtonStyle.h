#pragma once

class QPushButton;

// The window's two button looks, drawn the same on every desktop: bordered (a framed button
// on the button colour; a checkable one that is on is tinted with the accent) and prominent
// (filled with the accent colour).
namespace ButtonStyle {

enum class Kind { Bordered, Prominent };

void apply(QPushButton *button, Kind kind);

} // namespace ButtonStyle
