#pragma once

#include <QPointer>
#include <QWidget>

// The keyboard focus made visible: a two-pixel ring in the theme's focus colour around
// whichever widget of the application took the focus from the keyboard (or the program),
// whatever the widget and the desktop style draw themselves. One tracker serves the whole
// application; the ring sits on top of the focused widget's window, cut to what the widget's
// parents show of it, and follows the widget as it or its parents move.
class FocusRing : public QWidget
{
    Q_OBJECT

public:
    // Starts the application's tracker on first use; later calls do nothing.
    static void install();
    // The ring now shown, if any (tests).
    static FocusRing *current();

    // Width of the ring and its distance outside the focused widget.
    static constexpr int thickness = 2;
    static constexpr int outset = 2;

    // The widget the ring surrounds.
    QWidget *target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    friend class FocusTracker;
    explicit FocusRing(QWidget *window);

    QPointer<QWidget> m_target;
};
