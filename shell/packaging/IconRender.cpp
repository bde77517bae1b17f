// Writes the application icon in the hicolor sizes:
//   ventoria-icon-render LOGO OUTDIR APPID SIZE...
// LOGO is the shipped rounded logo; when it is missing or unreadable, our own mark is drawn.
// Each size lands in OUTDIR/hicolor/NxN/apps/APPID.png.

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QtMath>

#include <cstdio>

namespace {

// A turbine in front of a low sun on a rounded square, drawn for one size so that the small
// sizes stay crisp rather than being shrunk from a large drawing.
QImage drawMark(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF tile(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QPainterPath outline;
    outline.addRoundedRect(tile, s * 0.2, s * 0.2);
    QLinearGradient sky(tile.topLeft(), tile.bottomLeft());
    sky.setColorAt(0.0, QColor(0x0c, 0x1d, 0x2d));
    sky.setColorAt(1.0, QColor(0x14, 0x5a, 0x4a));
    p.fillPath(outline, sky);
    p.setClipPath(outline);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xcc, 0x00));
    p.drawEllipse(QPointF(s * 0.70, s * 0.34), s * 0.13, s * 0.13);

    p.setBrush(QColor(0x34, 0xc7, 0x59));
    p.drawEllipse(QRectF(-s * 0.2, s * 0.78, s * 1.4, s * 0.5));

    const QPointF hub(s * 0.42, s * 0.42);
    p.setBrush(Qt::white);
    QPainterPath mast;
    mast.moveTo(hub.x() - s * 0.025, hub.y());
    mast.lineTo(hub.x() + s * 0.025, hub.y());
    mast.lineTo(hub.x() + s * 0.045, s * 0.86);
    mast.lineTo(hub.x() - s * 0.045, s * 0.86);
    mast.closeSubpath();
    p.drawPath(mast);
    for (int blade = 0; blade < 3; ++blade) {
        p.save();
        p.translate(hub);
        p.rotate(-20.0 + blade * 120.0);
        QPainterPath shape;
        shape.moveTo(0, -s * 0.02);
        shape.cubicTo(s * 0.08, -s * 0.05, s * 0.26, -s * 0.03, s * 0.32, 0);
        shape.cubicTo(s * 0.24, s * 0.03, s * 0.08, s * 0.03, 0, s * 0.02);
        shape.closeSubpath();
        p.drawPath(shape);
        p.restore();
    }
    p.setBrush(QColor(0xe5, 0xe5, 0xea));
    p.drawEllipse(hub, s * 0.04, s * 0.04);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5) {
        std::fputs("usage: ventoria-icon-render LOGO OUTDIR APPID SIZE...\n", stderr);
        return 2;
    }
    const QImage logo(QString::fromLocal8Bit(argv[1]));
    const QString outDir = QString::fromLocal8Bit(argv[2]);
    const QString appId = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const int size = QString::fromLocal8Bit(argv[i]).toInt();
        if (size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", argv[i]);
            return 2;
        }
        const QImage icon =
            logo.isNull() ? drawMark(size)
                          : logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QString dir = u"%1/hicolor/%2x%2/apps"_qs.arg(outDir).arg(size);
        if (!QDir().mkpath(dir) || !icon.save(dir + u'/' + appId + u".png"_qs)) {
            std::fprintf(stderr, "cannot write the %d px icon\n", size);
            return 1;
        }
    }
    return 0;
}
