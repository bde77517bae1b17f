#include "mainwindow/TintedTextBox.h"

#include <QHideEvent>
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
        // Kept as an image: an anti-aliased fill of the whole box is handed to the raster
        // engine's worker threads, and the box is repainted with every new text.
        const QColor tint = Theme::color(m_tint, m_opacity);
        QPainter painter(this);
        m_box.draw(painter, *this, int(tint.rgba()), [&](QPainter &p, const QRectF &r) {
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath box;
            box.addRoundedRect(r, 6.0, 6.0);
            p.fillPath(box, tint);
        });
    }
    WrappingLabel::paintEvent(event);
}

void TintedTextBox::hideEvent(QHideEvent *event)
{
    ChartLayerCache::releaseOnHide(*event, m_box);
    WrappingLabel::hideEvent(event);
}
