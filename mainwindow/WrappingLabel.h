#pragma once

#include <QLabel>
#include <QMargins>

#include <array>
#include <memory>

// `text` with its numbers bound to their units and its units kept whole, for a wrapped label:
// no line ends between "15" and "%" or inside "kWh/anno".
QString withUnitsKept(const QString &text);

// A word-wrapped text label that remembers its height for the last few widths. A layout asks
// a wrapped label for its height many times per pass, at the same few widths, and QLabel
// lays its text out again on every question (twice for selectable text); the sidebar's
// layout runs whenever one of its result texts changes. A height it does not know yet is
// measured on a hidden twin: a selectable QLabel repaints itself after every measurement
// of its own text, so each width a layout tried cost one more repaint.
class WrappingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WrappingLabel(QWidget *parent = nullptr);
    ~WrappingLabel() override;

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    // What the height depends on besides the width and the font.
    struct Shape
    {
        QString text;
        QMargins contents;
        Qt::Alignment alignment;
        Qt::TextFormat format = Qt::AutoText;
        int margin = 0;
        int indent = 0;
        bool wordWrap = false;

        bool operator==(const Shape &) const = default;
    };
    struct Entry
    {
        int width = -1;
        int height = 0;
    };

    Shape shape() const;
    // The twin in this label's state, for measuring.
    QLabel &measuringTwin() const;

    mutable std::unique_ptr<QLabel> m_twin;
    mutable Shape m_shape;
    mutable std::array<Entry, 4> m_heights{};
    mutable std::size_t m_next = 0;
};
