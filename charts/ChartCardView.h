#pragma once

#include <QPainter>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

// A widget showing one painter's chart of optional data; without data the painter shows the
// message instead. Repaints only when either changes.
template <typename Data>
class ChartCardView : public QWidget
{
public:
    using Painter = void (*)(QPainter &, const QRectF &, const std::optional<Data> &,
                             const QString &);

    ChartCardView(Painter paint, QWidget *parent) : QWidget(parent), m_paint(paint)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }

    void setData(std::optional<Data> data, QString message)
    {
        if (data == m_data && message == m_message)
            return;
        m_data = std::move(data);
        m_message = std::move(message);
        update();
    }

    const std::optional<Data> &data() const { return m_data; }
    const QString &message() const { return m_message; }

    QSize sizeHint() const override { return {400, 200}; }
    QSize minimumSizeHint() const override { return {160, 100}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_paint(painter, rect(), m_data, m_message);
    }

private:
    Painter m_paint;
    std::optional<Data> m_data;
    QString m_message;
};
