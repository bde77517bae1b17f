#pragma once

#include "charts/ChartLayerCache.h"

#include <QColor>
#include <QWidget>

// A container drawn as a filled rounded rectangle behind its children.
class RoundedPanel : public QWidget
{
    Q_OBJECT

public:
    RoundedPanel(QColor fill, qreal cornerRadius, QWidget *parent = nullptr);

    QColor fill() const { return m_fill; }
    qreal cornerRadius() const { return m_cornerRadius; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_fill;
    qreal m_cornerRadius;
    // The panel is repainted behind every change of its children.
    ChartLayerCache m_background;
};
