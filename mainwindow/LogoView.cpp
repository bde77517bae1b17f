#include "mainwindow/LogoView.h"

#include "mainwindow/Symbols.h"
#include "style/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

LogoView::LogoView(QWidget *parent) : QWidget(parent)
{
    setFixedSize(44, 44);
}

void LogoView::setLogo(const std::optional<QImage> &logo)
{
    m_logo = logo && !logo->isNull() ? logo : std::nullopt;
    update();
}

void LogoView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (m_logo) {
        QSizeF fitted = QSizeF(m_logo->size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
        const QRectF target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, *m_logo);
        return;
    }
    // The symbol at the size of a 32-point font.
    QFont symbolFont = font();
    symbolFont.setPointSizeF(32.0);
    const qreal side = qMin<qreal>(QFontMetricsF(symbolFont).height(), width());
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    Symbols::paint(painter, box, Symbols::Symbol::WindSnow, Theme::color(Theme::ColorName::Green));
}
