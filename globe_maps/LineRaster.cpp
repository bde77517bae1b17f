#include "globe_maps/LineRaster.h"

#include "globe_maps/LineBand.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The uniform scale of a transform without rotation or shear, or 0 when it has none.
double uniformScale(const QTransform &transform)
{
    if (transform.type() > QTransform::TxScale)
        return 0.0;
    const double x = std::abs(transform.m11());
    const double y = std::abs(transform.m22());
    return qFuzzyCompare(x, y) && x > 0.0 ? x : 0.0;
}

qreal pixelRatio(const QPainter &painter)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    return ratio > 0.0 ? ratio : 1.0;
}

} // namespace

bool LineRaster::suits(const QPainter &painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster &&
           uniformScale(painter.worldTransform()) > 0.0;
}

double LineRaster::deviceWidth(const QPainter &painter, double width)
{
    return width * uniformScale(painter.worldTransform()) * pixelRatio(painter);
}

void LineRaster::begin(const QPainter &painter, QSizeF size, const QColor &colour, double width)
{
    m_devicePixelRatio = pixelRatio(painter);
    m_toPixels =
        painter.worldTransform() * QTransform::fromScale(m_devicePixelRatio, m_devicePixelRatio);
    m_halfWidth = deviceWidth(painter, width) / 2.0;
    const QSize pixels(std::max(0, int(std::ceil(size.width() * m_devicePixelRatio))),
                       std::max(0, int(std::ceil(size.height() * m_devicePixelRatio))));
    if (m_buffer.size() != pixels) {
        m_buffer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_buffer.fill(Qt::transparent);
    } else if (!m_dirty.isEmpty()) {
        // Only the part the previous drawing touched needs clearing.
        for (int y = m_dirty.top(); y <= m_dirty.bottom(); ++y) {
            auto *row = reinterpret_cast<quint32 *>(m_buffer.scanLine(y));
            std::fill(row + m_dirty.left(), row + m_dirty.right() + 1, 0u);
        }
    }
    m_dirty = QRect();
    // Taken once: scanLine() on a non-const image checks for sharing on every call.
    m_pixels = reinterpret_cast<quint32 *>(m_buffer.bits());
    m_stride = m_buffer.bytesPerLine() / qsizetype(sizeof(quint32));

    // The buffer's alpha holds the coverage; the colour's own opacity is applied when drawn.
    const QRgb rgb = colour.rgb();
    m_opacity = colour.alphaF();
    for (int level = 0; level < 256; ++level)
        m_colours[std::size_t(level)] =
            qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), level));
}

void LineRaster::addSegment(QPointF from, QPointF to)
{
    if (!m_pixels)
        return;
    // The mapping only scales and moves (see suits()).
    const std::optional<LineBand> line = LineBand::of(
        from.x() * m_toPixels.m11() + m_toPixels.dx(),
        from.y() * m_toPixels.m22() + m_toPixels.dy(), to.x() * m_toPixels.m11() + m_toPixels.dx(),
        to.y() * m_toPixels.m22() + m_toPixels.dy(), m_halfWidth);
    if (!line)
        return;
    const bool alongX = line->alongX;
    const double ax = line->ax;
    const double ay = line->ay;
    const double slope = line->slope;
    const double majorFrom = line->majorFrom;
    const double majorTo = line->majorTo;
    const double halfThickness = line->halfThickness;
    const int majorLimit = alongX ? m_buffer.width() : m_buffer.height();
    const int minorLimit = alongX ? m_buffer.height() : m_buffer.width();
    const double majorLimitF = double(majorLimit);
    const double minorLimitF = double(minorLimit);

    const int first = int(std::clamp(majorFrom, 0.0, majorLimitF));
    const int last = std::min(majorLimit - 1, int(std::clamp(majorTo, 0.0, majorLimitF)));
    // Locals, not members: the compiler must assume the pixel stores may alias the members
    // and would reload them on every store.
    quint32 *const pixels = m_pixels;
    const qsizetype stride = m_stride;
    const quint32 *const colours = m_colours.data();
    // Strides between neighbours across the band and along it.
    const qsizetype minorStep = alongX ? stride : 1;
    const qsizetype majorStep = alongX ? 1 : stride;
    int minorLow = minorLimit;
    int minorHigh = -1;
    for (int major = first; major <= last; ++major) {
        // The part of this step the line spans.
        const double spanFrom = std::max(double(major), majorFrom);
        const double spanTo = std::min(double(major + 1), majorTo);
        const double span = spanTo - spanFrom;
        if (span <= 0.0)
            continue;
        const double centre = ay + ((spanFrom + spanTo) * 0.5 - ax) * slope;
        const double top = std::clamp(centre - halfThickness, 0.0, minorLimitF);
        const double bottom = std::clamp(centre + halfThickness, 0.0, minorLimitF);
        const int low = int(top);
        const int high = std::min(minorLimit - 1, int(bottom));
        quint32 *pixel = pixels + qsizetype(major) * majorStep + qsizetype(low) * minorStep;
        for (int minor = low; minor <= high; ++minor, pixel += minorStep) {
            // Box-filtered coverage: the share of the pixel under the band.
            const double cover =
                (std::min(bottom, double(minor + 1)) - std::max(top, double(minor))) * span;
            // The cover lies in [0, 1], where adding a half and truncating rounds to nearest.
            const int level =
                std::min(255, int(cover * 255.0 + 0.5)); // NOLINT(bugprone-incorrect-roundings)
            if (level <= 0)
                continue;
            // Premultiplied values of one colour grow with their coverage.
            const quint32 colour = colours[std::size_t(level)];
            if (colour > *pixel)
                *pixel = colour;
        }
        if (low <= high) {
            minorLow = std::min(minorLow, low);
            minorHigh = std::max(minorHigh, high);
        }
    }
    if (minorLow <= minorHigh) {
        const QRect touched = alongX ? QRect(QPoint(first, minorLow), QPoint(last, minorHigh))
                                     : QRect(QPoint(minorLow, first), QPoint(minorHigh, last));
        m_dirty = m_dirty.united(touched);
    }
}

void LineRaster::finish(QPainter &painter)
{
    if (m_dirty.isEmpty())
        return;
    const QRectF target(m_dirty.x() / m_devicePixelRatio, m_dirty.y() / m_devicePixelRatio,
                        m_dirty.width() / m_devicePixelRatio,
                        m_dirty.height() / m_devicePixelRatio);
    painter.save();
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * m_opacity);
    painter.drawImage(target, m_buffer, QRectF(m_dirty));
    painter.restore();
}
