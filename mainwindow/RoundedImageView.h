#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

#include <optional>

// An image stretched to a fixed size with rounded corners; hidden without an image.
class RoundedImageView : public QWidget
{
    Q_OBJECT

public:
    RoundedImageView(QSize size, qreal cornerRadius, QWidget *parent = nullptr);

    void setImage(const std::optional<QImage> &image);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QImage> m_image;
    qreal m_cornerRadius;
};
