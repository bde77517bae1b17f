#pragma once

#include "engine/Theme.h"
#include "mainwindow/ButtonStyle.h"
#include "mainwindow/Symbols.h"

#include <QImage>
#include <QLabel>
#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

class EstimateController;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStringListModel;
class RoundedImageView;
class SegmentedControl;

// The sidebar of the main window: every control and result of the window's left column,
// bound both ways to the controller. It renders the controller's fields and reports the
// user's actions back; it decides nothing itself.
class SidebarView : public QScrollArea
{
    Q_OBJECT

public:
    explicit SidebarView(EstimateController *controller, QWidget *parent = nullptr);

    // The maker's one-line notice at the bottom.
    void setFooterText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    // Colours the widget now and again whenever the palette changes.
    void bindTextColor(QWidget *widget, Theme::ColorName color);
    void bindButtonStyle(QPushButton *button, ButtonStyle::Kind kind,
                         std::optional<Symbols::Symbol> symbol);

    QWidget *buildHeader();
    QWidget *buildCountrySection();
    QWidget *buildDataSourceSection();
    QWidget *buildTurbineSection();
    QWidget *buildQuantitySection();
    QWidget *buildSearchSection();
    QWidget *buildResultSection();

    void showCountry();
    void showDataSource();
    void showTurbine();
    void showQuantity();
    void showSearchText();
    void showPlaces();
    void showSelectedPlace();
    void showResults();
    void showFetching();

    void submitSearch();

    EstimateController *m_controller;

    QComboBox *m_countryPicker = nullptr;
    RoundedImageView *m_flag = nullptr;
    QPushButton *m_offlineToggle = nullptr;
    QPushButton *m_onlineToggle = nullptr;
    SegmentedControl *m_turbinePicker = nullptr;
    QLineEdit *m_quantityField = nullptr;
    QLineEdit *m_searchField = nullptr;
    QPushButton *m_searchButton = nullptr;
    QComboBox *m_placePicker = nullptr;
    QStringListModel *m_placeModel = nullptr;
    QWidget *m_progressRow = nullptr;
    QWidget *m_resultColumn = nullptr;
    QLabel *m_detailsLabel = nullptr;
    QLabel *m_resultBox = nullptr;
    QLabel *m_pvResultBox = nullptr;
    QLabel *m_footer = nullptr;

    QList<std::function<void()>> m_colorBindings;
    bool m_applyingColors = false;
};

// A text on a tinted rounded box, as the sidebar's result boxes.
class TintedTextBox : public QLabel
{
    Q_OBJECT

public:
    // The box is `tint` at `opacity`, taken from the theme at every paint.
    TintedTextBox(Theme::ColorName tint, qreal opacity, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme::ColorName m_tint;
    qreal m_opacity;
};

// An image stretched to a fixed size with rounded corners; hidden without an image.
class RoundedImageView : public QWidget
{
    Q_OBJECT

public:
    RoundedImageView(QSize size, qreal cornerRadius, QWidget *parent = nullptr);

    void setImage(const std::optional<QImage> &image);
    bool hasImage() const { return m_image.has_value(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QImage> m_image;
    qreal m_cornerRadius;
};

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

// An indeterminate progress indicator: a ring of spokes that turns while it is shown.
class BusyIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    int m_timerId = 0;
    int m_step = 0;
};
