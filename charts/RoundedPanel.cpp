#include "charts/RoundedPanel.h"

#include <QPainter>

RoundedPanel::RoundedPanel(QColor fill, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_cornerRadius(cornerRadius)
{
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
}
