#include "globe_maps/GlobeRaster.h"

#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Each channel of a premultiplied pixel times a / 255, rounded, two channels at a time.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ffu) * a;
    t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
    t &= 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = x + ((x >> 8) & 0xff00ffu) + 0x800080u;
    x &= 0xff00ff00u;
    return x | t;
}

constexpr int blockWidth = 8;

} // namespace

bool GlobeRaster::suits(const QPainter &painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    return engine && engine->type() == QPaintEngine::Raster &&
           painter.worldTransform().type() <= QTransform::TxTranslate;
}

bool GlobeRaster::begin(const QPainter &painter, const OrthographicFrame &frame,
                        DiscPainter paintDisc)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const double scale = ratio > 0.0 ? ratio : 1.0;
    // The disc's edge reaches one point past the radius; the square keeps a point more, at
    // the same sub-pixel position the disc has on the device.
    const double reach = frame.radius + 2.0;
    const QPoint origin(int(std::floor((frame.centre.x() - reach) * scale)),
                        int(std::floor((frame.centre.y() - reach) * scale)));
    const int side = int(std::ceil(2.0 * reach * scale)) + 2;
    if (!m_disc.isNull() && m_origin == origin && m_scale == scale && m_radius == frame.radius &&
        m_side == side && m_lat == frame.lat0)
        return false;

    m_disc = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    m_disc.fill(Qt::transparent);
    {
        QPainter discPainter(&m_disc);
        discPainter.setRenderHint(QPainter::Antialiasing, true);
        discPainter.scale(scale, scale);
        discPainter.translate(-QPointF(origin) / scale);
        paintDisc(discPainter, frame.centre, frame.radius);
    }
    m_frame = m_disc.copy();
    m_interior = m_disc.pixel(side / 2, side / 2);
    m_origin = origin;
    m_scale = scale;
    m_radius = frame.radius;
    m_lat = frame.lat0;
    m_side = side;
    m_cover.assign(std::size_t(side) * std::size_t(side) * 2, 0);
    m_blocksPerRow = (side + blockWidth - 1) / blockWidth;
    m_touched.assign(std::size_t(m_blocksPerRow) * std::size_t(side), 0);
    m_drawn.assign(m_touched.size(), 0);
    return true;
}

void GlobeRaster::bakeIntoDisc()
{
    const LayerLook &graticule = m_layers[graticuleLayer];
    const LayerLook &land = m_layers[landLayer];
    auto *disc = reinterpret_cast<quint32 *>(m_disc.bits());
    const qsizetype discStride = m_disc.bytesPerLine() / qsizetype(sizeof(quint32));
    for (int y = 0; y < m_side; ++y) {
        quint32 *row = disc + qsizetype(y) * discStride;
        quint8 *cover = m_cover.data() + qsizetype(y) * 2 * m_side;
        for (int x = 0; x < m_side; ++x, cover += 2) {
            if (cover[0])
                row[x] = graticule.colour[cover[0]] + byteMul(row[x], graticule.below[cover[0]]);
            if (cover[1])
                row[x] = land.colour[cover[1]] + byteMul(row[x], land.below[cover[1]]);
            cover[0] = 0;
            cover[1] = 0;
        }
    }
    std::fill(m_touched.begin(), m_touched.end(), quint8(0));
    m_frame = m_disc.copy();
}

void GlobeRaster::setLayer(Layer layer, const QColor &colour, double width)
{
    LayerLook &look = m_layers[std::size_t(layer)];
    look.halfWidth = width * m_scale / 2.0;
    const QRgb rgb = colour.rgba();
    for (int level = 0; level < 256; ++level) {
        const int alpha = (qAlpha(rgb) * level + 127) / 255;
        const quint32 value = qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), alpha));
        look.colour[std::size_t(level)] = value;
        look.below[std::size_t(level)] = 255u - qAlpha(value);
        look.overInterior[std::size_t(level)] = value + byteMul(m_interior, 255u - qAlpha(value));
    }
}

void GlobeRaster::addSegment(Layer layer, QPointF from, QPointF to)
{
    if (m_side <= 0)
        return;
    const std::optional<LineBand> line =
        LineBand::of(from.x() * m_scale - m_origin.x(), from.y() * m_scale - m_origin.y(),
                     to.x() * m_scale - m_origin.x(), to.y() * m_scale - m_origin.y(),
                     m_layers[std::size_t(layer)].halfWidth);
    if (!line)
        return;
    const int first = int(std::clamp(line->majorFrom, 0.0, double(m_side)));
    const int last = std::min(m_side - 1, int(std::clamp(line->majorTo, 0.0, double(m_side))));
    const Band band{*line, first, last};
    if (line->alongX)
        rasterise<true>(band, m_cover.data() + layer);
    else
        rasterise<false>(band, m_cover.data() + layer);
}

template <bool alongX>
void GlobeRaster::rasterise(const Band &band, quint8 *cover)
{
    // Everything in locals: the coverage is bytes, which may alias anything, so the compiler
    // would reload members and the band after every store.
    const int limit = m_side;
    const double limitF = double(limit);
    const qsizetype rowStep = 2 * qsizetype(limit);
    // Where one step along each axis moves in the coverage.
    const qsizetype majorStep = alongX ? 2 : rowStep;
    const qsizetype minorStep = alongX ? rowStep : 2;
    const qsizetype blocksPerRow = m_blocksPerRow;
    quint8 *const touched = m_touched.data();
    const double ax = band.line.ax;
    const double ay = band.line.ay;
    const double slope = band.line.slope;
    const double majorFrom = band.line.majorFrom;
    const double majorTo = band.line.majorTo;
    const double halfThickness = band.line.halfThickness;
    const int first = band.first;
    const int last = band.last;
    // A band that stays inside the square needs no clamping on the way.
    const double endA = ay + (majorFrom - ax) * slope;
    const double endB = ay + (majorTo - ax) * slope;
    const bool inside = std::min(endA, endB) - halfThickness >= 0.0 &&
                        std::max(endA, endB) + halfThickness < limitF - 1.0;
    // A share lies in [0, 1], where adding a half and truncating rounds to nearest.
    const auto level = [](double share) {
        return std::min(255, int(share * 255.0 + 0.5)); // NOLINT(bugprone-incorrect-roundings)
    };
    const auto raise = [](quint8 *pixel, int value) {
        *pixel = quint8(std::max(int(*pixel), value));
    };
    for (int major = first; major <= last; ++major) {
        // The part of this step the line spans.
        const double spanFrom = std::max(double(major), majorFrom);
        const double spanTo = std::min(double(major + 1), majorTo);
        const double span = spanTo - spanFrom;
        if (span <= 0.0)
            continue;
        const double centre = ay + ((spanFrom + spanTo) * 0.5 - ax) * slope;
        double top = centre - halfThickness;
        double bottom = centre + halfThickness;
        if (!inside) {
            top = std::clamp(top, 0.0, limitF);
            bottom = std::clamp(bottom, 0.0, limitF);
        }
        const int low = int(top);
        const int high = std::min(limit - 1, int(bottom));
        if (low > high)
            continue;
        quint8 *pixel = cover + qsizetype(major) * majorStep + qsizetype(low) * minorStep;
        // Box-filtered coverage: the share of each pixel under the band.
        if (low == high) {
            raise(pixel, level((std::min(bottom, double(low + 1)) - top) * span));
        } else {
            raise(pixel, level((double(low + 1) - top) * span));
            const int full = level(span);
            for (int minor = low + 1; minor < high; ++minor)
                raise(pixel + qsizetype(minor - low) * minorStep, full);
            raise(pixel + qsizetype(high - low) * minorStep, level((bottom - double(high)) * span));
        }
        if constexpr (alongX) {
            quint8 *block = touched + qsizetype(low) * blocksPerRow + major / blockWidth;
            for (int minor = low; minor <= high; ++minor, block += blocksPerRow)
                *block = 1;
        } else {
            quint8 *row = touched + qsizetype(major) * blocksPerRow;
            const int firstBlock = low / blockWidth;
            const int lastBlock = high / blockWidth;
            row[firstBlock] = 1;
            row[lastBlock] = 1;
            // Only lines wider than a block, at three or more pixels per point, span more.
            for (int block = firstBlock + 1; block < lastBlock; ++block)
                row[block] = 1;
        }
    }
}

void GlobeRaster::finish(QPainter &painter)
{
    if (m_side <= 0)
        return;
    // Locals again, for the byte stores below.
    const LayerLook &graticule = m_layers[graticuleLayer];
    const LayerLook &land = m_layers[landLayer];
    const int side = m_side;
    const qsizetype blocksPerRow = m_blocksPerRow;
    const quint32 interior = m_interior;
    const qsizetype discStride = m_disc.bytesPerLine() / qsizetype(sizeof(quint32));
    const qsizetype frameStride = m_frame.bytesPerLine() / qsizetype(sizeof(quint32));
    const auto *disc = reinterpret_cast<const quint32 *>(m_disc.constBits());
    auto *frame = reinterpret_cast<quint32 *>(m_frame.bits());
    for (int y = 0; y < side; ++y) {
        quint8 *touched = m_touched.data() + qsizetype(y) * blocksPerRow;
        quint8 *drawn = m_drawn.data() + qsizetype(y) * blocksPerRow;
        const quint32 *discRow = disc + qsizetype(y) * discStride;
        quint32 *frameRow = frame + qsizetype(y) * frameStride;
        quint8 *coverRow = m_cover.data() + qsizetype(y) * 2 * side;
        for (qsizetype block = 0; block < blocksPerRow; ++block) {
            if (block + 8 <= blocksPerRow) {
                // Most of the disc has no line: skip eight blocks at once.
                quint64 now = 0;
                quint64 before = 0;
                std::memcpy(&now, touched + block, 8);
                std::memcpy(&before, drawn + block, 8);
                if ((now | before) == 0) {
                    block += 7;
                    continue;
                }
            }
            if (!touched[block] && !drawn[block])
                continue;
            const int from = int(block) * blockWidth;
            const int to = std::min(side, from + blockWidth);
            if (y + 1 < side) {
                // A line that covers these pixels most likely covers the ones below next.
                __builtin_prefetch(discRow + discStride + from);
                __builtin_prefetch(frameRow + frameStride + from, 1);
            }
            if (!touched[block]) {
                // Lines left these pixels since the previous frame.
                std::memcpy(frameRow + from, discRow + from, std::size_t(to - from) * 4);
                drawn[block] = 0;
                continue;
            }
            for (int x = from; x < to; ++x) {
                quint8 *cover = coverRow + 2 * qsizetype(x);
                const quint32 base = discRow[x];
                const int lines = cover[0];
                const int outline = cover[1];
                if ((lines | outline) == 0) {
                    frameRow[x] = base;
                    continue;
                }
                cover[0] = 0;
                cover[1] = 0;
                quint32 pixel;
                if (base == interior) {
                    // Inside the disc, one colour: the blends are in the tables.
                    if (!outline)
                        pixel = graticule.overInterior[std::size_t(lines)];
                    else if (!lines)
                        pixel = land.overInterior[std::size_t(outline)];
                    else
                        pixel = land.colour[std::size_t(outline)] +
                                byteMul(graticule.overInterior[std::size_t(lines)],
                                        land.below[std::size_t(outline)]);
                } else {
                    pixel = base;
                    if (lines)
                        pixel = graticule.colour[std::size_t(lines)] +
                                byteMul(pixel, graticule.below[std::size_t(lines)]);
                    if (outline)
                        pixel = land.colour[std::size_t(outline)] +
                                byteMul(pixel, land.below[std::size_t(outline)]);
                }
                frameRow[x] = pixel;
            }
            touched[block] = 0;
            drawn[block] = 1;
        }
    }
    painter.drawImage(QRectF(QPointF(m_origin) / m_scale, QSizeF(m_side, m_side) / m_scale),
                      m_frame, QRectF(m_frame.rect()));
}
