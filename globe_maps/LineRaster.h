#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSizeF>

#include <array>

class QPainter;

// Antialiased solid lines of one colour and a width of about a pixel, rasterised straight into
// a reusable buffer and drawn with one image blit. The toolkit strokes lines wider than a
// pixel through a general outline stroker, several times slower, which the globe cannot
// afford twenty times a second. Where lines cross, their coverages add up.
class LineRaster
{
public:
    // Whether `painter` draws onto pixels without rotation or scaling, where the raster
    // gives the same picture as a stroked path.
    static bool suits(const QPainter &painter);

    // Starts a drawing of `size` points at `devicePixelRatio` pixels per point.
    void begin(QSizeF size, qreal devicePixelRatio, const QColor &colour, qreal width);
    // One straight segment, in points.
    void addSegment(QPointF from, QPointF to);
    // Draws what was added since begin() at the painter's origin.
    void finish(QPainter &painter);

private:
    QImage m_buffer;
    quint32 *m_pixels = nullptr;
    qsizetype m_stride = 0;
    QRect m_dirty;
    qreal m_devicePixelRatio = 1.0;
    double m_halfWidth = 0.5;
    qreal m_opacity = 1.0;
    std::array<quint32, 256> m_colours{};
};
