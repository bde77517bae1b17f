#include "mainwindow/TintedTextBox.h"

#include <QPainter>
#include <QPainterPath>

TintedTextBox::TintedTextBox(Theme::ColorName tint, qreal opacity, QWidget *parent)
    : WrappingLabel(parent), m_tint(tint), m_opacity(opacity)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setContentsMargins(8, 8, 8, 8);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // An empty box keeps the height of one line, as a box around an empty text would.
    setMinimumHeight(fontMetrics().height() + 16);
}

void TintedTextBox::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 6.0, 6.0);
        painter.fillPath(box, Theme::color(m_tint, m_opacity));
    }
    WrappingLabel::paintEvent(event);
}
