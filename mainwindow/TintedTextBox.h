#pragma once

#include "charts/ChartLayerCache.h"
#include "style/Theme.h"

#include "mainwindow/WrappingLabel.h"

// A text on a tinted rounded box, as the sidebar's result boxes.
class TintedTextBox : public WrappingLabel
{
    Q_OBJECT

public:
    // The box is `tint` at `opacity`, taken from the theme at every paint.
    TintedTextBox(Theme::ColorName tint, qreal opacity, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Theme::ColorName m_tint;
    qreal m_opacity;
    ChartLayerCache m_box;
};
