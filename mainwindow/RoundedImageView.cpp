#include "mainwindow/RoundedImageView.h"

#include <QPainter>
#include <QPainterPath>

RoundedImageView::RoundedImageView(QSize size, qreal cornerRadius, QWidget *parent)
    : QWidget(parent), m_cornerRadius(cornerRadius)
{
    setFixedSize(size);
    setVisible(false);
}

void RoundedImageView::setImage(const std::optional<QImage> &image)
{
    m_image = image && !image->isNull() ? image : std::nullopt;
    setVisible(m_image.has_value());
    update();
}

void RoundedImageView::paintEvent(QPaintEvent *)
{
    if (!m_image)
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.setClipPath(clip);
    painter.drawImage(QRectF(rect()), *m_image);
}
