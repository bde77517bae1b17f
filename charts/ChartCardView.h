#pragma once

#include "charts/ChartLayerCache.h"

#include <QEvent>
#include <QHideEvent>
#include <QPainter>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

// A chart widget: one value drawn by its painter on the whole widget, repainted only when the
// value changes. A painter with a part that does not follow the value draws it through
// background(), which keeps it as an image until the size, the palette or the style changes.
template <typename Value>
class ChartCardView : public QWidget
{
public:
    const Value &value() const { return m_value; }

    QSize sizeHint() const override { return m_sizeHint; }
    QSize minimumSizeHint() const override { return m_minimumSizeHint; }

protected:
    ChartCardView(Value value, QSize sizeHint, QSize minimumSizeHint, QWidget *parent)
        : QWidget(parent), m_value(std::move(value)), m_sizeHint(sizeHint),
          m_minimumSizeHint(minimumSizeHint)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    // Shows `value`, unless it is the one shown.
    void setValue(Value value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        valueChanged();
        update();
    }

    // Called after the value changed, before the repaint (for the accessible description).
    virtual void valueChanged() {}
    virtual void paint(QPainter &painter, const QRectF &rect) = 0;

    ChartLayerCache &background() { return m_background; }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paint(painter, QRectF(rect()));
    }

    void changeEvent(QEvent *event) override
    {
        if (ChartLayerCache::invalidates(*event))
            m_background.clear();
        QWidget::changeEvent(event);
    }

    void hideEvent(QHideEvent *event) override
    {
        ChartLayerCache::releaseOnHide(*event, m_background);
        QWidget::hideEvent(event);
    }

private:
    Value m_value;
    QSize m_sizeHint;
    QSize m_minimumSizeHint;
    ChartLayerCache m_background;
};

// What a chart of optional data shows: the data, or the message when there are none.
template <typename Data>
struct ChartCard
{
    std::optional<Data> data;
    QString message;

    friend bool operator==(const ChartCard &, const ChartCard &) = default;
};

// The card of a painter that draws optional data, or the message instead.
template <typename Data>
class MessageChartView : public ChartCardView<ChartCard<Data>>
{
public:
    using Painter = void (*)(QPainter &, const QRectF &, const std::optional<Data> &,
                             const QString &);

    MessageChartView(Painter paint, QWidget *parent)
        : ChartCardView<ChartCard<Data>>({}, {400, 200}, {160, 100}, parent), m_paint(paint)
    {
    }

    void setData(std::optional<Data> data, QString message)
    {
        this->setValue({std::move(data), std::move(message)});
    }

    const std::optional<Data> &data() const { return this->value().data; }
    const QString &message() const { return this->value().message; }

protected:
    void paint(QPainter &painter, const QRectF &rect) override
    {
        m_paint(painter, rect, this->value().data, this->value().message);
    }

private:
    Painter m_paint;
};
