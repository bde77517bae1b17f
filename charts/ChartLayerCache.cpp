#include "charts/ChartLayerCache.h"

#include <QEvent>
#include <QHideEvent>
#include <QPainter>
#include <QWidget>

void ChartLayerCache::draw(QPainter &painter, const QWidget &view, int key, const Paint &paintLayer)
{
    const qreal ratio = view.devicePixelRatioF();
    const QSize pixels = (QSizeF(view.size()) * ratio).toSize();
    if (m_image.isNull() || m_image.size() != pixels || m_image.devicePixelRatio() != ratio ||
        m_key != key) {
        m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::transparent);
        QPainter layer(&m_image);
        paintLayer(layer, QRectF(QPointF(0, 0), QSizeF(view.size())));
        m_key = key;
    }
    painter.drawImage(QPointF(0, 0), m_image);
}

void ChartLayerCache::clear()
{
    m_image = QImage();
}

void ChartLayerCache::releaseOnHide(const QHideEvent &event, ChartLayerCache &cache)
{
    if (!event.spontaneous())
        cache.clear();
}

bool ChartLayerCache::invalidates(const QEvent &event)
{
    switch (event.type()) {
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::FontChange:
    case QEvent::ApplicationFontChange:
    case QEvent::StyleChange:
    case QEvent::ThemeChange:
        return true;
    default:
        return false;
    }
}
