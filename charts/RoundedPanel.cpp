#include "charts/RoundedPanel.h"

#include <QHideEvent>
#include <QPainter>

RoundedPanel::RoundedPanel(QColor fill, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_fill(fill), m_cornerRadius(cornerRadius)
{
}

void RoundedPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_background.draw(painter, *this, 0, [this](QPainter &p, const QRectF &r) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawRoundedRect(r, m_cornerRadius, m_cornerRadius);
    });
}

void RoundedPanel::hideEvent(QHideEvent *event)
{
    ChartLayerCache::releaseOnHide(*event, m_background);
    QWidget::hideEvent(event);
}
