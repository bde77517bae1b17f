#pragma once

#include "globe_maps/LineBand.h"
#include "globe_maps/OrthographicProjection.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>

#include <array>
#include <vector>

class QPainter;

// The turning globe in device pixels. The disc is painted once per size into an image; on every
// frame the graticule and the outlines are rasterised as antialiased coverage, one layer each,
// laid over a copy of the disc and drawn with one blit. Only the pixels that lines cover now or
// covered on the previous frame are composed again, so a frame costs about what its lines cost.
// Lines get square ends and, where lines of one layer overlap, the stronger coverage wins, as
// with LineRaster; the outlines' layer lies over the graticule's.
class GlobeRaster
{
public:
    enum Layer { graticuleLayer = 0, landLayer = 1 };

    using DiscPainter = void (*)(QPainter &painter, QPointF centre, double radius);

    // Whether `painter` draws onto pixels with at most a translation of its own.
    static bool suits(const QPainter &painter);

    // Starts a frame of the disc of `frame` for `painter`, which suits(); `paintDisc` draws the
    // disc when its image is out of date, which the result tells: the image holds one view's
    // latitude, so that lines a turn about the poles leaves in place can join it.
    bool begin(const QPainter &painter, const OrthographicFrame &frame, DiscPainter paintDisc);
    // Moves the segments added so far into the disc's image, for the frames to come.
    void bakeIntoDisc();
    // The colour and width in points of a layer's lines, for the segments added after it.
    void setLayer(Layer layer, const QColor &colour, double width);
    // One straight segment, in the painter's coordinates.
    void addSegment(Layer layer, QPointF from, QPointF to);
    // Composes the frame and draws it.
    void finish(QPainter &painter);

private:
    // One segment's band along its major axis, in the square's pixels.
    struct Band
    {
        LineBand line;
        // The major axis' pixels inside the square.
        int first;
        int last;
    };

    template <bool alongX>
    void rasterise(const Band &band, quint8 *cover);

    struct LayerLook
    {
        // The premultiplied colour at each coverage and the share of what lies below it.
        std::array<quint32, 256> colour{};
        std::array<quint32, 256> below{};
        // The same over the disc's inside.
        std::array<quint32, 256> overInterior{};
        double halfWidth = 0.5;
    };

    QImage m_disc;
    QImage m_frame;
    QPoint m_origin;
    double m_scale = 0.0;
    double m_radius = -1.0;
    double m_lat = 0.0;
    int m_side = 0;
    // The disc's colour inside its edge, premultiplied.
    quint32 m_interior = 0;
    // Two coverage bytes per pixel, the layers side by side.
    std::vector<quint8> m_cover;
    // Per eight pixels of a row: lines touched them on this frame / they differ from the disc.
    int m_blocksPerRow = 0;
    std::vector<quint8> m_touched;
    std::vector<quint8> m_drawn;
    std::array<LayerLook, 2> m_layers;
};
