#pragma once

#include "mainwindow/ButtonStyle.h"
#include "mainwindow/Symbols.h"
#include "style/Theme.h"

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
class QStackedWidget;
class QStringListModel;
class QTimer;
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

Q_SIGNALS:
    // The information button was pressed.
    void infoRequested();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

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
    // "Copia Risultato", "Calcola" and the information button.
    QWidget *buildActionRow();
    // Keeps the actions and the footer at the bottom, the scrolled controls above them.
    void placeBottomBar();

    void showCountry();
    void showDataSource();
    void showTurbine();
    void showQuantity();
    void showSearchText();
    void showPlaces();
    void showSelectedPlace();
    void showResults();
    void showFetching();
    void showOfflineNotice();

    void submitSearch();

    EstimateController *m_controller;

    QComboBox *m_countryPicker = nullptr;
    RoundedImageView *m_flag = nullptr;
    QPushButton *m_offlineToggle = nullptr;
    QPushButton *m_onlineToggle = nullptr;
    SegmentedControl *m_turbinePicker = nullptr;
    QLineEdit *m_quantityField = nullptr;
    QLabel *m_quantityNotice = nullptr;
    QWidget *m_bottomBar = nullptr;
    QLineEdit *m_searchField = nullptr;
    QPushButton *m_searchButton = nullptr;
    QComboBox *m_placePicker = nullptr;
    QStringListModel *m_placeModel = nullptr;
    QLabel *m_offlineNotice = nullptr;
    QWidget *m_progressRow = nullptr;
    QStackedWidget *m_resultStack = nullptr;
    QTimer *m_copiedTimer = nullptr;
    QWidget *m_resultColumn = nullptr;
    QLabel *m_detailsLabel = nullptr;
    QLabel *m_resultBox = nullptr;
    QLabel *m_ruleNote = nullptr; // what the rule's figure is, and which one sizes an installation
    QLabel *m_pvResultBox = nullptr;
    QLabel *m_footer = nullptr;

    QList<std::function<void()>> m_colorBindings;
    bool m_applyingColors = false;
};
