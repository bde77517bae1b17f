#include "globe_maps/MapViewState.h"

#include <algorithm>
#include <cmath>

void MapViewState::pinchChanged(double magnification)
{
    if (!m_isPinching) {
        if (std::abs(magnification - 1.0) < pinchThreshold)
            return;
        m_isPinching = true;
    }
    const double delta = magnification / m_lastScale;
    m_lastScale = magnification;
    m_scale = std::max(minScale, std::min(maxScale, m_scale * delta));
}

void MapViewState::pinchEnded()
{
    m_isPinching = false;
    m_lastScale = 1.0;
}

void MapViewState::dragChanged(QPointF translation)
{
    m_offset += translation - m_lastOffset;
    m_lastOffset = translation;
}

void MapViewState::dragEnded()
{
    m_lastOffset = QPointF();
}

void MapViewState::zoomAbout(double factor, QPointF pointer, QSizeF viewSize)
{
    if (!(factor > 0.0) || !std::isfinite(factor))
        return;
    const double newScale = std::max(minScale, std::min(maxScale, m_scale * factor));
    const QPointF centre(viewSize.width() / 2.0, viewSize.height() / 2.0);
    m_offset = pointer - centre - (pointer - centre - m_offset) * (newScale / m_scale);
    m_scale = newScale;
}

QTransform MapViewState::transform(QSizeF viewSize) const
{
    const QPointF centre(viewSize.width() / 2.0, viewSize.height() / 2.0);
    QTransform result;
    result.translate(centre.x() + m_offset.x(), centre.y() + m_offset.y());
    result.scale(m_scale, m_scale);
    result.translate(-centre.x(), -centre.y());
    return result;
}
