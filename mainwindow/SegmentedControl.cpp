#include "mainwindow/SegmentedControl.h"

#include "style/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace {
constexpr int segmentPadding = 12;
constexpr int verticalPadding = 5;
constexpr qreal cornerRadius = 6.0;
} // namespace

SegmentedControl::SegmentedControl(const QString &title, const QStringList &segments,
                                   QWidget *parent)
    : QWidget(parent), m_segments(segments)
{
    setAccessibleName(title);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentedControl::setCurrentIndex(int index)
{
    if (index < -1 || index >= m_segments.size())
        index = -1;
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    showChosenSegment();
}

void SegmentedControl::showChosenSegment()
{
    // Assistive technology reads the picker's title as its name and the chosen segment here.
    setAccessibleDescription(m_segments.value(m_currentIndex));
    update();
}

QRect SegmentedControl::segmentRect(int index) const
{
    if (index < 0 || index >= m_segments.size())
        return {};
    const int count = int(m_segments.size());
    const int left = width() * index / count;
    const int right = width() * (index + 1) / count;
    return QRect(left, 0, right - left, height());
}

QSize SegmentedControl::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString &segment : m_segments)
        widest = qMax(widest, metrics.horizontalAdvance(segment));
    const int count = int(qMax<qsizetype>(1, m_segments.size()));
    return QSize(count * (widest + 2 * segmentPadding), metrics.height() + 2 * verticalPadding + 2);
}

QSize SegmentedControl::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString &segment : m_segments)
        widest = qMax(widest, metrics.horizontalAdvance(segment));
    const int count = int(qMax<qsizetype>(1, m_segments.size()));
    return QSize(count * (widest + 8), metrics.height() + 2 * verticalPadding + 2);
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette pal = palette();
    const bool enabled = isEnabled();
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QPainterPath outline;
    outline.addRoundedRect(frame, cornerRadius, cornerRadius);
    painter.fillPath(outline, pal.color(QPalette::Button));

    painter.save();
    painter.setClipPath(outline);
    for (int i = 0; i < m_segments.size(); ++i) {
        const QRect segment = segmentRect(i);
        if (i == m_currentIndex) {
            QColor fill = Theme::color(Theme::ColorName::Accent);
            if (!enabled)
                fill.setAlphaF(0.4);
            painter.fillRect(segment, fill);
        } else if (i == m_pressedIndex) {
            painter.fillRect(segment, pal.color(QPalette::Midlight));
        } else if (i == m_hoveredIndex && enabled) {
            painter.fillRect(segment, pal.color(QPalette::Light));
        }
    }
    painter.restore();

    QColor border = pal.color(QPalette::Mid);
    painter.setPen(QPen(border, 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    for (int i = 1; i < m_segments.size(); ++i) {
        if (i == m_currentIndex || i - 1 == m_currentIndex)
            continue;
        const qreal x = segmentRect(i).left() + 0.5;
        painter.drawLine(QPointF(x, 5.0), QPointF(x, height() - 5.0));
    }

    for (int i = 0; i < m_segments.size(); ++i) {
        const QRect segment = segmentRect(i);
        QColor text = i == m_currentIndex ? Theme::color(Theme::ColorName::AccentText)
                                          : pal.color(QPalette::ButtonText);
        if (!enabled)
            text = pal.color(QPalette::Disabled, QPalette::ButtonText);
        painter.setPen(text);
        const QString label =
            fontMetrics().elidedText(m_segments[i], Qt::ElideRight, segment.width() - 8);
        painter.drawText(segment, Qt::AlignCenter, label);
    }

    if (hasFocus() && m_currentIndex >= 0) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = segmentRect(m_currentIndex).adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

int SegmentedControl::segmentAt(QPoint position) const
{
    if (!rect().contains(position))
        return -1;
    for (int i = 0; i < m_segments.size(); ++i) {
        if (segmentRect(i).contains(position))
            return i;
    }
    return -1;
}

void SegmentedControl::choose(int index)
{
    if (index < 0 || index >= m_segments.size() || index == m_currentIndex)
        return;
    m_currentIndex = index;
    showChosenSegment();
    Q_EMIT activated(index);
}

void SegmentedControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressedIndex = segmentAt(event->position().toPoint());
    update();
}

void SegmentedControl::mouseMoveEvent(QMouseEvent *event)
{
    const int hovered = segmentAt(event->position().toPoint());
    if (hovered != m_hoveredIndex) {
        m_hoveredIndex = hovered;
        update();
    }
}

void SegmentedControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    const int released = segmentAt(event->position().toPoint());
    const int pressed = m_pressedIndex;
    m_pressedIndex = -1;
    update();
    if (released == pressed)
        choose(released);
}

void SegmentedControl::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        choose(qMax(0, m_currentIndex - 1));
        break;
    case Qt::Key_Right:
        choose(qMin(int(m_segments.size()) - 1, m_currentIndex + 1));
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SegmentedControl::leaveEvent(QEvent *event)
{
    m_hoveredIndex = -1;
    update();
    QWidget::leaveEvent(event);
}

void SegmentedControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
