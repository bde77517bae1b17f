#pragma once

#include <QRect>
#include <QStringList>
#include <QWidget>

// A segmented picker: a row of mutually exclusive segments in one rounded frame. It only
// shows and reports the chosen index; the owner binds it to its value.
class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    // `title` names the picker for assistive technology; the segments say the rest.
    SegmentedControl(const QString &title, const QStringList &segments, QWidget *parent = nullptr);

    QStringList segments() const { return m_segments; }
    // -1 when no segment is chosen.
    int currentIndex() const { return m_currentIndex; }
    // Shows the segment as chosen without reporting it.
    void setCurrentIndex(int index);

    // Where segment `index` lies in the widget (tests click there).
    QRect segmentRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user chose a segment other than the current one.
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int segmentAt(QPoint position) const;
    void choose(int index);
    void showChosenSegment();

    QStringList m_segments;
    int m_currentIndex = -1;
    int m_pressedIndex = -1;
    int m_hoveredIndex = -1;
};
