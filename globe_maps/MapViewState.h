#pragma once

#include <QPointF>
#include <QSizeF>
#include <QTransform>

// Zoom and pan owned by the map while it is on screen.
class MapViewState
{
public:
    static constexpr double minScale = 0.8;
    static constexpr double maxScale = 15.0;
    static constexpr double dragThreshold = 10.0;
    // A pinch counts only once its magnification has moved this far from 1.
    static constexpr double pinchThreshold = 0.01;

    double scale() const { return m_scale; }
    double lastScale() const { return m_lastScale; }
    QPointF offset() const { return m_offset; }
    QPointF lastOffset() const { return m_lastOffset; }

    // Cumulative magnification of the current pinch.
    void pinchChanged(double magnification);
    void pinchEnded();
    // Cumulative translation of the current drag (already past the threshold).
    void dragChanged(QPointF translation);
    void dragEnded();
    // Multiplies the zoom by `factor` within the limits, keeping the canvas point under
    // `pointer` where it is.
    void zoomAbout(double factor, QPointF pointer, QSizeF viewSize);

    // Canvas to view: scaled by the zoom about the centre, then moved by the pan.
    QTransform transform(QSizeF viewSize) const;

private:
    double m_scale = 1.0;
    double m_lastScale = 1.0;
    QPointF m_offset;
    QPointF m_lastOffset;
    bool m_isPinching = false;
};
