#include "mainwindow/FocusRing.h"

#include "style/Theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QList>
#include <QPainter>
#include <QPointer>

#include <algorithm>

// Follows the application's focus and keeps one ring around the focused widget.
class FocusTracker : public QObject
{
public:
    explicit FocusTracker(QObject *parent) : QObject(parent) {}

    FocusRing *ring() const { return m_ring; }
    void follow(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    bool watches(const QObject *object) const
    {
        return std::any_of(m_watched.cbegin(), m_watched.cend(),
                           [object](const QPointer<QWidget> &w) { return w == object; });
    }

    QPointer<QWidget> m_target;
    QPointer<FocusRing> m_ring;
    QList<QPointer<QWidget>> m_watched;
};

namespace {

QPointer<FocusTracker> &tracker()
{
    static QPointer<FocusTracker> instance;
    return instance;
}

// Top-level widgets, popups (a picker's open list) and the ring itself never get a ring.
bool wantsRing(const QWidget *widget)
{
    return widget && !widget->isWindow() && !qobject_cast<const FocusRing *>(widget) &&
           widget->window()->windowType() != Qt::Popup;
}

} // namespace

void FocusTracker::follow(QWidget *widget)
{
    for (const QPointer<QWidget> &watched : std::as_const(m_watched)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
    m_target = wantsRing(widget) ? widget : nullptr;
    if (!m_target) {
        if (m_ring)
            m_ring->hide();
        return;
    }
    // The widget and each of its parents are watched: scrolling moves a parent, not the widget.
    for (QWidget *w = m_target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
    // A child of the window, not of the widget's parent: a splitter would take a new child
    // for a pane of its own. A ring of another window goes with the focus.
    if (m_ring && m_ring->parentWidget() != m_target->window())
        delete m_ring;
    if (!m_ring)
        m_ring = new FocusRing(m_target->window());
    m_ring->m_target = m_target;
    place();
}

void FocusTracker::place()
{
    if (!m_ring)
        return;
    if (!m_target || !m_target->isVisible()) {
        m_ring->hide();
        return;
    }
    // Around the widget, cut to what its parents show of it (a scrolled-away part, the edge
    // of a widget that fills its parent), in the window's coordinates.
    const int margin = FocusRing::outset + FocusRing::thickness;
    QRect visible = m_target->rect().adjusted(-margin, -margin, margin, margin);
    for (QWidget *w = m_target; !w->isWindow(); w = w->parentWidget()) {
        visible.translate(w->pos());
        visible &= w->parentWidget()->rect();
    }
    if (visible.isEmpty()) {
        m_ring->hide();
        return;
    }
    m_ring->setGeometry(visible);
    m_ring->raise();
    m_ring->show();
    m_ring->update();
}

bool FocusTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() &&
        watched == QApplication::focusWidget()) {
        // Not for focus from a click, as a browser's :focus-visible: a mouse user sees the
        // look unchanged.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool fromKeys = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                              reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
        follow(fromKeys ? static_cast<QWidget *>(watched) : nullptr);
    } else if (m_target && watches(watched)) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        case QEvent::ParentChange:
            follow(m_target);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FocusRing::install()
{
    if (tracker() || !qApp)
        return;
    auto *focus = new FocusTracker(qApp);
    tracker() = focus;
    qApp->installEventFilter(focus);
    QObject::connect(qApp, &QApplication::focusChanged, focus, [focus](QWidget *, QWidget *now) {
        if (!now)
            focus->follow(nullptr);
    });
}

FocusRing *FocusRing::current()
{
    FocusRing *ring = tracker() ? tracker()->ring() : nullptr;
    return ring && ring->isVisible() ? ring : nullptr;
}

FocusRing::FocusRing(QWidget *window) : QWidget(window)
{
    setObjectName(u"focusRing"_qs);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = thickness / 2.0;
    const QRectF ring = QRectF(rect()).adjusted(half, half, -half, -half);
    painter.setPen(QPen(Theme::color(Theme::ColorName::FocusRing), thickness));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, 5.0, 5.0);
}
