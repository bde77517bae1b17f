#include "mainwindow/Symbols.h"

#include <QIconEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace Symbols {
namespace {

void paintWindSnow(QPainter &p, const QRectF &r, qreal)
{
    // Three gusts sweeping right, ending in curls, and a small flake above them.
    const qreal w = r.width();
    QPainterPath gusts;
    gusts.moveTo(r.left() + 0.05 * w, r.top() + 0.55 * w);
    gusts.lineTo(r.left() + 0.70 * w, r.top() + 0.55 * w);
    gusts.arcTo(QRectF(r.left() + 0.62 * w, r.top() + 0.39 * w, 0.16 * w, 0.16 * w), -90, 270);
    gusts.moveTo(r.left() + 0.05 * w, r.top() + 0.70 * w);
    gusts.lineTo(r.left() + 0.82 * w, r.top() + 0.70 * w);
    gusts.arcTo(QRectF(r.left() + 0.74 * w, r.top() + 0.70 * w, 0.16 * w, 0.16 * w), 90, -270);
    gusts.moveTo(r.left() + 0.05 * w, r.top() + 0.85 * w);
    gusts.lineTo(r.left() + 0.45 * w, r.top() + 0.85 * w);
    p.drawPath(gusts);

    const QPointF c(r.left() + 0.30 * w, r.top() + 0.24 * w);
    const qreal arm = 0.17 * w;
    for (int i = 0; i < 3; ++i) {
        const qreal a = qDegreesToRadians(90.0 + 60.0 * i);
        const QPointF d(std::cos(a) * arm, std::sin(a) * arm);
        p.drawLine(c - d, c + d);
    }
}

void paintMagnifyingGlass(QPainter &p, const QRectF &r, qreal pen)
{
    const qreal w = r.width();
    const QRectF lens(r.left() + 0.10 * w, r.top() + 0.10 * w, 0.58 * w, 0.58 * w);
    p.drawEllipse(lens);
    const QPointF from = lens.center() + QPointF(0.29 * w, 0.29 * w) * M_SQRT1_2;
    p.drawLine(from, QPointF(r.left() + 0.90 * w - pen / 2, r.top() + 0.90 * w - pen / 2));
}

void paintDocOnDoc(QPainter &p, const QRectF &r, qreal)
{
    const qreal w = r.width();
    const qreal radius = 0.10 * w;
    QPainterPath back;
    back.moveTo(r.left() + 0.16 * w, r.top() + 0.66 * w);
    back.lineTo(r.left() + 0.16 * w, r.top() + 0.20 * w);
    back.quadTo(r.left() + 0.16 * w, r.top() + 0.10 * w, r.left() + 0.26 * w, r.top() + 0.10 * w);
    back.lineTo(r.left() + 0.62 * w, r.top() + 0.10 * w);
    p.drawPath(back);
    p.drawRoundedRect(QRectF(r.left() + 0.34 * w, r.top() + 0.28 * w, 0.50 * w, 0.62 * w), radius,
                      radius);
}

void paintEqualCircle(QPainter &p, const QRectF &r, qreal)
{
    const qreal w = r.width();
    p.drawEllipse(r.adjusted(0.08 * w, 0.08 * w, -0.08 * w, -0.08 * w));
    p.drawLine(QPointF(r.left() + 0.32 * w, r.top() + 0.41 * w),
               QPointF(r.left() + 0.68 * w, r.top() + 0.41 * w));
    p.drawLine(QPointF(r.left() + 0.32 * w, r.top() + 0.59 * w),
               QPointF(r.left() + 0.68 * w, r.top() + 0.59 * w));
}

void paintInfoCircle(QPainter &p, const QRectF &r, qreal pen)
{
    const qreal w = r.width();
    p.drawEllipse(r.adjusted(0.08 * w, 0.08 * w, -0.08 * w, -0.08 * w));
    p.drawLine(QPointF(r.left() + 0.50 * w, r.top() + 0.45 * w),
               QPointF(r.left() + 0.50 * w, r.top() + 0.72 * w));
    const QPointF dot(r.left() + 0.50 * w, r.top() + 0.30 * w);
    QPen dotPen = p.pen();
    dotPen.setWidthF(pen * 1.5);
    p.save();
    p.setPen(dotPen);
    p.drawPoint(dot);
    p.restore();
}

class SymbolIconEngine : public QIconEngine
{
public:
    SymbolIconEngine(Symbol symbol, QColor color) : m_symbol(symbol), m_color(color) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.5f);
        Symbols::paint(*painter, rect, m_symbol, color);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` is in device pixels; the drawing is laid out in points at `scale`.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        QPixmap pixmap(size);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), (QSizeF(size) / scale).toSize()), mode, state);
        return pixmap;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_symbol, m_color); }

private:
    Symbol m_symbol;
    QColor m_color;
};

} // namespace

void paint(QPainter &painter, const QRectF &bounds, Symbol symbol, const QColor &color)
{
    const qreal side = qMin(bounds.width(), bounds.height());
    if (side <= 0)
        return;
    const QRectF square(bounds.center().x() - side / 2, bounds.center().y() - side / 2, side, side);
    const qreal penWidth = qMax(1.0, side * 0.09);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, penWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (symbol) {
    case Symbol::WindSnow:
        paintWindSnow(painter, square, penWidth);
        break;
    case Symbol::MagnifyingGlass:
        paintMagnifyingGlass(painter, square, penWidth);
        break;
    case Symbol::DocOnDoc:
        paintDocOnDoc(painter, square, penWidth);
        break;
    case Symbol::EqualCircle:
        paintEqualCircle(painter, square, penWidth);
        break;
    case Symbol::InfoCircle:
        paintInfoCircle(painter, square, penWidth);
        break;
    }
    painter.restore();
}

QIcon icon(Symbol symbol, const QColor &color)
{
    return QIcon(new SymbolIconEngine(symbol, color));
}

} // namespace Symbols
