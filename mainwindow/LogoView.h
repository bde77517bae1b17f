#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

// The header's logo, scaled to fit its frame, or the green "wind.snow" symbol without one.
class LogoView : public QWidget
{
    Q_OBJECT

public:
    explicit LogoView(QWidget *parent = nullptr);

    void setLogo(const std::optional<QImage> &logo);
    bool showsSymbol() const { return !m_logo.has_value(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QImage> m_logo;
};
