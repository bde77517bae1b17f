#pragma once

#include <QImage>
#include <QRectF>

#include <functional>

class QEvent;
class QHideEvent;
class QPainter;
class QWidget;

// The part of a view's drawing that does not follow its data (a chart's card, grid and rings,
// a panel's rounded fill), kept as an image at the view's size and pixel ratio. The raster
// engine hands every anti-aliased stroke or fill spanning many lines to its worker threads,
// which costs more than the pixels for these small views; a view repainted for new data draws
// the kept image instead.
class ChartLayerCache
{
public:
    using Paint = std::function<void(QPainter &, const QRectF &)>;

    // Draws the layer over the whole of `view`, painting it anew first when the view's size or
    // pixel ratio or `key` (what else the layer depends on) changed since the last time.
    void draw(QPainter &painter, const QWidget &view, int key, const Paint &paintLayer);

    // Forgets the layer, after a change of palette, font or style that it drew with.
    void clear();

    // A view taken off screen (another tab shown, not the window minimised) keeps no picture;
    // it is painted anew when the view is shown again.
    static void releaseOnHide(const QHideEvent &event, ChartLayerCache &cache);

    // True for the events after which the layer has to be painted anew.
    static bool invalidates(const QEvent &event);

private:
    QImage m_image;
    int m_key = 0;
};
