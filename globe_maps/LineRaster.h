#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QTransform>

#include <array>

class QPainter;

// Antialiased solid lines of one colour and a width of a few pixels, rasterised straight into
// a reusable buffer and drawn with one image blit. The toolkit strokes lines wider than a
// pixel through a general outline stroker, many times slower, which neither the turning globe
// nor a zooming map can afford on every frame. Segments get square ends, so the segments of a
// line meet without gaps; where lines overlap, the stronger coverage wins.
class LineRaster
{
public:
    // Lines wider than this many device pixels are left to the outline stroker, whose joins
    // stay clean at any width.
    static constexpr double maxDeviceWidth = 4.0;

    // Whether `painter` draws onto pixels, scaled alike on both axes and not rotated.
    static bool suits(const QPainter &painter);
    // The width in device pixels of a line `width` wide drawn through `painter`.
    static double deviceWidth(const QPainter &painter, double width);

    // Starts a drawing through `painter` onto its area of `size` points (in the painter's
    // coordinates without its world transform).
    void begin(const QPainter &painter, QSizeF size, const QColor &colour, double width);
    // One straight segment, in the painter's coordinates.
    void addSegment(QPointF from, QPointF to);
    // Draws what was added since begin().
    void finish(QPainter &painter);

private:
    QImage m_buffer;
    quint32 *m_pixels = nullptr;
    qsizetype m_stride = 0;
    QRect m_dirty;
    QTransform m_toPixels;
    qreal m_devicePixelRatio = 1.0;
    double m_halfWidth = 0.5;
    qreal m_opacity = 1.0;
    std::array<quint32, 256> m_colours{};
};
