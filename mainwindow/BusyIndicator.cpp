#include "mainwindow/BusyIndicator.h"

#include <QPainter>
#include <QTimerEvent>
#include <QtMath>

#include <cmath>

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(16, 16);
    setAccessibleName(tr("Caricamento"));
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    constexpr int spokes = 8;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width() / 2.0, height() / 2.0);
    const qreal outer = qMin(width(), height()) / 2.0 - 1.0;
    QColor color = palette().color(QPalette::WindowText);
    for (int i = 0; i < spokes; ++i) {
        const int age = (m_step - i + spokes) % spokes;
        color.setAlphaF(float(1.0 - 0.8 * age / (spokes - 1)));
        painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap));
        const qreal angle = qDegreesToRadians(i * 360.0 / spokes);
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(direction * outer * 0.45, direction * outer);
    }
}

void BusyIndicator::showEvent(QShowEvent *)
{
    if (!m_timerId)
        m_timerId = startTimer(100);
}

void BusyIndicator::hideEvent(QHideEvent *)
{
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void BusyIndicator::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId)
        return QWidget::timerEvent(event);
    m_step = (m_step + 1) % 8;
    update();
}
