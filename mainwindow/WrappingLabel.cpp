#include "mainwindow/WrappingLabel.h"

#include <QEvent>

WrappingLabel::WrappingLabel(QWidget *parent) : QLabel(parent)
{
    setWordWrap(true);
}

WrappingLabel::Shape WrappingLabel::shape() const
{
    return {text(), contentsMargins(), alignment(), textFormat(), margin(), indent(), wordWrap()};
}

int WrappingLabel::heightForWidth(int width) const
{
    Shape current = shape();
    if (!(current == m_shape)) {
        m_shape = std::move(current);
        m_heights.fill({});
    }
    for (const Entry &entry : m_heights) {
        if (entry.width == width)
            return entry.height;
    }
    const int height = QLabel::heightForWidth(width);
    m_heights[m_next] = {width, height};
    m_next = (m_next + 1) % m_heights.size();
    return height;
}

void WrappingLabel::changeEvent(QEvent *event)
{
    // The font and the style decide the lines as much as the text does.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
        m_heights.fill({});
        break;
    default:
        break;
    }
    QLabel::changeEvent(event);
}
