#pragma once

#include <QColor>
#include <QFont>

// The interface's colours and text styles, in one table.
namespace Theme {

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

QFont font(TextStyle style);

} // namespace Theme
