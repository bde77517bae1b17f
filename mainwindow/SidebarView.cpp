#include "mainwindow/SidebarView.h"

#include "controller/EstimateController.h"
#include "mainwindow/BusyIndicator.h"
#include "mainwindow/ButtonStyle.h"
#include "mainwindow/ElidingComboBox.h"
#include "mainwindow/InputFields.h"
#include "mainwindow/LogoView.h"
#include "mainwindow/PhysicalResultCard.h"
#include "mainwindow/RoundedImageView.h"
#include "mainwindow/SegmentedControl.h"
#include "mainwindow/Symbols.h"
#include "mainwindow/TintedTextBox.h"
#include "mainwindow/WrappingLabel.h"
#include "style/Theme.h"

#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStringListModel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Theme::ColorName;
using Theme::TextStyle;

constexpr int sidebarMargin = 16;
constexpr std::chrono::milliseconds copiedNoticeDuration{2000};

QString copiedLabel()
{
    return SidebarView::tr("Copiato!");
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Theme::boldFont(TextStyle::Caption));
    return label;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    widget->setPalette(pal);
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A column of a caption and its controls, 6 points apart.
QVBoxLayout *sectionLayout(QWidget *section)
{
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    return layout;
}

} // namespace

SidebarView::SidebarView(EstimateController *controller, QWidget *parent)
    : QScrollArea(parent), m_controller(controller)
{
    setObjectName(u"sidebar"_qs);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // No Tab stop of its own: it scrolls to whichever of its controls takes the focus.
    setFocusPolicy(Qt::NoFocus);

    auto *content = new QWidget(this);
    content->setObjectName(u"sidebarContent"_qs);
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(sidebarMargin, sidebarMargin, sidebarMargin, sidebarMargin);
    stack->setSpacing(16);

    stack->addWidget(buildHeader());
    stack->addWidget(divider(content));
    stack->addWidget(buildCountrySection());
    stack->addWidget(buildDataSourceSection());
    stack->addWidget(buildTurbineSection());
    stack->addWidget(buildQuantitySection());
    stack->addWidget(buildSearchSection());
    stack->addWidget(divider(content));
    stack->addWidget(buildResultSection());
    stack->addStretch(1);
    setWidget(content);

    // The actions and the footer stand below the scrolled controls, always in view at the
    // same place whatever the results above them hold.
    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(u"sidebarActions"_qs);
    m_bottomBar->setAutoFillBackground(true);
    auto *bar = new QVBoxLayout(m_bottomBar);
    bar->setContentsMargins(sidebarMargin, 8, sidebarMargin, 8);
    bar->setSpacing(6);
    bar->addWidget(buildActionRow());
    m_footer = new WrappingLabel(m_bottomBar);
    m_footer->setObjectName(u"footer"_qs);
    m_footer->setFont(Theme::font(TextStyle::Caption2));
    m_footer->setTextFormat(Qt::PlainText);
    bindTextColor(m_footer, ColorName::GrayText);
    bar->addWidget(m_footer);

    setMinimumWidth(content->minimumSizeHint().width() + verticalScrollBar()->sizeHint().width());

    connect(controller, &EstimateController::selectedCountryChanged, this,
            &SidebarView::showCountry);
    connect(controller, &EstimateController::isOnlineModeChanged, this,
            &SidebarView::showDataSource);
    connect(controller, &EstimateController::selectedTurbineKWChanged, this,
            &SidebarView::showTurbine);
    connect(controller, &EstimateController::quantityStringChanged, this,
            &SidebarView::showQuantity);
    connect(controller, &EstimateController::quantityNoticeChanged, this,
            &SidebarView::showQuantity);
    connect(controller, &EstimateController::searchTextChanged, this, &SidebarView::showSearchText);
    connect(controller, &EstimateController::filteredLocationNamesChanged, this,
            &SidebarView::showPlaces);
    connect(controller, &EstimateController::selectedLocationLabelChanged, this,
            &SidebarView::showSelectedPlace);
    connect(controller, &EstimateController::resultTextChanged, this, &SidebarView::showResults);
    connect(controller, &EstimateController::detailsTextChanged, this, &SidebarView::showResults);
    connect(controller, &EstimateController::pvResultTextChanged, this, &SidebarView::showResults);
    connect(controller, &EstimateController::ruleNoteTextChanged, this, &SidebarView::showResults);
    connect(controller, &EstimateController::isFetchingOnlineChanged, this,
            &SidebarView::showFetching);
    connect(controller, &EstimateController::offlineSearchNoticeChanged, this,
            &SidebarView::showOfflineNotice);

    showCountry();
    showDataSource();
    showTurbine();
    showQuantity();
    showSearchText();
    showPlaces();
    showResults();
    showFetching();
    showOfflineNotice();
}

void SidebarView::setFooterText(const QString &text)
{
    m_footer->setText(text);
    placeBottomBar();
}

void SidebarView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    placeBottomBar();
}

void SidebarView::placeBottomBar()
{
    const QRect frame = contentsRect();
    const int height = m_bottomBar->layout()->hasHeightForWidth()
                           ? m_bottomBar->layout()->totalHeightForWidth(frame.width())
                           : m_bottomBar->sizeHint().height();
    setViewportMargins(0, 0, 0, height);
    m_bottomBar->setGeometry(frame.left(), frame.bottom() + 1 - height, frame.width(), height);
    m_bottomBar->raise();
}

void SidebarView::bindTextColor(QWidget *widget, Theme::ColorName color)
{
    m_colorBindings.append([widget, color] { setTextColor(widget, Theme::color(color)); });
    m_colorBindings.last()();
}

void SidebarView::bindButtonStyle(QPushButton *button, ButtonStyle::Kind kind,
                                  std::optional<Symbols::Symbol> symbol)
{
    m_colorBindings.append([button, kind, symbol] {
        ButtonStyle::apply(button, kind);
        if (!symbol)
            return;
        const QColor color = kind == ButtonStyle::Kind::Prominent
                                 ? Theme::color(ColorName::AccentText)
                                 : button->palette().color(QPalette::ButtonText);
        button->setIcon(Symbols::icon(*symbol, color));
    });
    m_colorBindings.last()();
}

void SidebarView::changeEvent(QEvent *event)
{
    // The named colours have light and dark variants: follow a change of the palette.
    const bool paletteChanged =
        event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
    if (paletteChanged && !m_applyingColors) {
        m_applyingColors = true;
        for (const std::function<void()> &apply : std::as_const(m_colorBindings))
            apply();
        m_applyingColors = false;
    }
    QScrollArea::changeEvent(event);
}

QWidget *SidebarView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 4);
    row->setSpacing(12);

    auto *logo = new LogoView(header);
    logo->setObjectName(u"logo"_qs);
    logo->setAccessibleName(tr("Logo Orvane"));
    logo->setLogo(m_controller->loadLogoImage());
    row->addWidget(logo, 0, Qt::AlignVCenter);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    auto *name = new QLabel(u"ORVANE WIND & SOLAR"_qs, header);
    name->setObjectName(u"appTitle"_qs);
    name->setFont(Theme::font(TextStyle::Headline));
    bindTextColor(name, ColorName::GreenText);
    auto *subtitle = new QLabel(tr("Calcolo Produzione Annua"), header);
    subtitle->setObjectName(u"appSubtitle"_qs);
    subtitle->setFont(Theme::boldFont(TextStyle::Subheadline));
    titles->addWidget(name);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    return header;
}

QWidget *SidebarView::buildCountrySection()
{
    auto *section = new QWidget(this);
    auto *layout = sectionLayout(section);
    QLabel *caption = captionLabel(tr("Nazione"), section);
    layout->addWidget(caption);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_countryPicker = new ElidingComboBox(section);
    m_countryPicker->setObjectName(u"countryPicker"_qs);
    m_countryPicker->setAccessibleName(tr("Nazione"));
    for (const Country &country : CountryCatalogue::all())
        m_countryPicker->addItem(country.displayName(), QVariant::fromValue(country.id));
    m_countryPicker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    caption->setBuddy(m_countryPicker);
    InputFields::takeWheelOnlyWhenFocused(m_countryPicker);
    connect(m_countryPicker, &QComboBox::activated, this, [this](int index) {
        m_controller->setSelectedCountry(m_countryPicker->itemData(index).value<CountryId>());
    });
    row->addWidget(m_countryPicker, 1, Qt::AlignVCenter);

    m_flag = new RoundedImageView(QSize(24, 16), 2.0, section);
    m_flag->setObjectName(u"flag"_qs);
    m_flag->setAccessibleName(tr("Bandiera"));
    row->addWidget(m_flag, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    return section;
}

QWidget *SidebarView::buildDataSourceSection()
{
    auto *section = new QWidget(this);
    auto *layout = sectionLayout(section);
    layout->addWidget(captionLabel(tr("Sorgente Dati"), section));

    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_offlineToggle = new QPushButton(tr("Offline (Stime)"), section);
    m_offlineToggle->setObjectName(u"offlineToggle"_qs);
    m_onlineToggle = new QPushButton(tr("Online (Meteoblue)"), section);
    m_onlineToggle->setObjectName(u"onlineToggle"_qs);
    for (QPushButton *toggle : {m_offlineToggle, m_onlineToggle}) {
        toggle->setCheckable(true);
        bindButtonStyle(toggle, ButtonStyle::Kind::Bordered, std::nullopt);
        row->addWidget(toggle);
    }
    row->addStretch(1);
    layout->addLayout(row);

    // A click always leaves the toggles showing the controller's state: switching the one
    // that is on off does nothing.
    connect(m_offlineToggle, &QPushButton::clicked, this, [this](bool checked) {
        if (checked) {
            m_controller->setIsOnlineMode(false);
            m_controller->calculate();
        }
        showDataSource();
    });
    connect(m_onlineToggle, &QPushButton::clicked, this, [this](bool checked) {
        if (checked) {
            m_controller->setIsOnlineMode(true);
            m_controller->calculate();
        }
        showDataSource();
    });
    return section;
}

QWidget *SidebarView::buildTurbineSection()
{
    auto *section = new QWidget(this);
    auto *layout = sectionLayout(section);
    layout->addWidget(captionLabel(tr("Tipo Turbina"), section));
    m_turbinePicker =
        new SegmentedControl(tr("Tipo Turbina"), {u"1 kW"_qs, u"2 kW"_qs, u"3 kW"_qs}, section);
    m_turbinePicker->setObjectName(u"turbinePicker"_qs);
    connect(m_turbinePicker, &SegmentedControl::activated, this,
            [this](int index) { m_controller->setSelectedTurbineKW(index + 1); });
    layout->addWidget(m_turbinePicker);
    return section;
}

QWidget *SidebarView::buildQuantitySection()
{
    auto *section = new QWidget(this);
    auto *layout = sectionLayout(section);
    QLabel *caption = captionLabel(tr("Quantità Turbine"), section);
    layout->addWidget(caption);
    m_quantityField = new QLineEdit(section);
    caption->setBuddy(m_quantityField);
    m_quantityField->setObjectName(u"quantityField"_qs);
    m_quantityField->setPlaceholderText(tr("Quantità"));
    m_quantityField->setAccessibleName(tr("Quantità Turbine"));
    connect(m_quantityField, &QLineEdit::textEdited, m_controller,
            &EstimateController::setQuantityString);
    layout->addWidget(m_quantityField);
    m_quantityNotice = new QLabel(section);
    m_quantityNotice->setObjectName(u"quantityNotice"_qs);
    m_quantityNotice->setFont(Theme::font(TextStyle::Caption));
    m_quantityNotice->setTextFormat(Qt::PlainText);
    bindTextColor(m_quantityNotice, ColorName::OrangeText);
    layout->addWidget(m_quantityNotice);
    return section;
}

QWidget *SidebarView::buildSearchSection()
{
    auto *section = new QWidget(this);
    auto *layout = sectionLayout(section);
    QLabel *searchCaption = captionLabel(tr("Cerca Località"), section);
    layout->addWidget(searchCaption);

    m_searchField = new QLineEdit(section);
    searchCaption->setBuddy(m_searchField);
    m_searchField->setObjectName(u"searchField"_qs);
    m_searchField->setPlaceholderText(tr("Digita comune o città..."));
    m_searchField->setClearButtonEnabled(true);
    m_searchField->setAccessibleName(tr("Cerca Località"));
    connect(m_searchField, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The controller's own writes come back through showSearchText; only the user's
        // edits (typing, the clear button) are reported.
        if (text != m_controller->searchText())
            m_controller->setSearchText(text);
    });
    connect(m_searchField, &QLineEdit::returnPressed, this, &SidebarView::submitSearch);
    layout->addWidget(m_searchField);

    m_searchButton = new QPushButton(tr("Cerca Online su Meteoblue"), section);
    m_searchButton->setObjectName(u"searchButton"_qs);
    m_searchButton->setFont(Theme::font(TextStyle::Caption));
    bindButtonStyle(m_searchButton, ButtonStyle::Kind::Prominent, Symbols::Symbol::MagnifyingGlass);
    m_searchButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_searchButton, &QPushButton::clicked, m_controller,
            &EstimateController::performOnlineSearch);
    layout->addWidget(m_searchButton, 0, Qt::AlignLeft);

    QLabel *placeCaption = captionLabel(tr("Località Selezionata"), section);
    layout->addWidget(placeCaption);
    m_placeModel = new QStringListModel(this);
    m_placePicker = new ElidingComboBox(section);
    placeCaption->setBuddy(m_placePicker);
    InputFields::takeWheelOnlyWhenFocused(m_placePicker);
    m_placePicker->setObjectName(u"placePicker"_qs);
    m_placePicker->setAccessibleName(tr("Località"));
    m_placePicker->setModel(m_placeModel);
    m_placePicker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_placePicker->setMinimumContentsLength(12);
    m_placePicker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_placePicker->setMaxVisibleItems(20);
    connect(m_placePicker, &QComboBox::activated, this, [this](int index) {
        m_controller->setSelectedLocationLabel(m_placePicker->itemText(index));
    });
    layout->addWidget(m_placePicker);

    // Where the list's places came from when the online search gave none.
    m_offlineNotice = new WrappingLabel(section);
    m_offlineNotice->setObjectName(u"offlineSearchNotice"_qs);
    m_offlineNotice->setFont(Theme::font(TextStyle::Caption));
    m_offlineNotice->setTextFormat(Qt::PlainText);
    bindTextColor(m_offlineNotice, ColorName::SecondaryText);
    layout->addWidget(m_offlineNotice);
    return section;
}

QWidget *SidebarView::buildResultSection()
{
    auto *section = new QWidget(this);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *title = new QLabel(tr("Risultato Calcolo"), section);
    title->setFont(Theme::font(TextStyle::Headline));
    layout->addWidget(title);

    m_progressRow = new QWidget(section);
    m_progressRow->setObjectName(u"progressRow"_qs);
    auto *progress = new QHBoxLayout(m_progressRow);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    progress->addWidget(new BusyIndicator(m_progressRow), 0, Qt::AlignVCenter);
    auto *progressText = new QLabel(tr("Scaricamento dati Meteoblue..."), m_progressRow);
    progressText->setFont(Theme::font(TextStyle::Caption));
    bindTextColor(progressText, ColorName::OrangeText);
    progress->addWidget(progressText, 1, Qt::AlignVCenter);

    m_resultColumn = new QWidget(section);
    m_resultColumn->setObjectName(u"resultColumn"_qs);
    auto *results = new QVBoxLayout(m_resultColumn);
    results->setContentsMargins(0, 0, 0, 0);
    results->setSpacing(6);

    m_detailsLabel = new WrappingLabel(m_resultColumn);
    m_detailsLabel->setObjectName(u"detailsText"_qs);
    m_detailsLabel->setFont(Theme::font(TextStyle::Caption));
    m_detailsLabel->setTextFormat(Qt::PlainText);
    m_detailsLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bindTextColor(m_detailsLabel, ColorName::SecondaryText);
    results->addWidget(m_detailsLabel);

    m_resultBox = new TintedTextBox(ColorName::Green, Theme::cardTintOpacity, m_resultColumn);
    m_resultBox->setObjectName(u"resultBox"_qs);
    m_resultBox->setAccessibleName(tr("Risultato eolico"));
    m_resultBox->setFont(Theme::boldFont(TextStyle::Body));
    results->addWidget(m_resultBox);
    m_ruleNote = new WrappingLabel(m_resultColumn);
    m_ruleNote->setObjectName(u"ruleNote"_qs);
    m_ruleNote->setFont(Theme::font(TextStyle::Caption2));
    m_ruleNote->setTextFormat(Qt::PlainText);
    m_ruleNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    bindTextColor(m_ruleNote, ColorName::SecondaryText);
    results->addWidget(m_ruleNote);

    results->addWidget(divider(m_resultColumn));
    auto *solarCaption = captionLabel(tr("Stima Solare FTV"), m_resultColumn);
    bindTextColor(solarCaption, ColorName::OrangeText);
    results->addWidget(solarCaption);

    m_pvResultBox = new TintedTextBox(ColorName::Yellow, Theme::cardTintOpacity, m_resultColumn);
    m_pvResultBox->setObjectName(u"pvResultBox"_qs);
    m_pvResultBox->setAccessibleName(tr("Stima solare"));
    m_pvResultBox->setFont(Theme::boldFont(TextStyle::Subheadline));
    results->addWidget(m_pvResultBox);
    results->addWidget(new PhysicalResultCard(m_controller, m_resultColumn));
    results->addStretch(1);

    // The download notice takes the results' place at the results' height, and every text
    // keeps room for the lines it usually has: the buttons below never move under the pointer.
    const auto lines = [](const QFont &font, int count) {
        return QFontMetrics(font).lineSpacing() * count;
    };
    m_detailsLabel->setMinimumHeight(lines(m_detailsLabel->font(), 2));
    m_resultBox->setMinimumHeight(lines(m_resultBox->font(), 3) + 16);
    m_pvResultBox->setMinimumHeight(lines(m_pvResultBox->font(), 3) + 16);
    // The line on which figure to trust keeps its room when a refusal leaves it empty.
    m_ruleNote->setMinimumHeight(lines(m_ruleNote->font(), 4));
    auto *stack = new QStackedWidget(section);
    stack->setObjectName(u"resultStack"_qs);
    stack->addWidget(m_resultColumn);
    stack->addWidget(m_progressRow);
    m_resultStack = stack;
    layout->addWidget(stack);

    return section;
}

QWidget *SidebarView::buildActionRow()
{
    auto *row = new QWidget(this);
    auto *buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    auto *copy = new QPushButton(tr("Copia Risultato"), row);
    copy->setObjectName(u"copyButton"_qs);
    bindButtonStyle(copy, ButtonStyle::Kind::Bordered, Symbols::Symbol::DocOnDoc);
    // As wide as its longer label, so that the notice does not push the other buttons.
    copy->setMinimumWidth(qMax(copy->sizeHint().width(), [copy] {
        const QString label = copy->text();
        copy->setText(copiedLabel());
        const int width = copy->sizeHint().width();
        copy->setText(label);
        return width;
    }()));
    m_copiedTimer = new QTimer(this);
    m_copiedTimer->setObjectName(u"copiedNoticeTimer"_qs);
    m_copiedTimer->setSingleShot(true);
    m_copiedTimer->setInterval(copiedNoticeDuration);
    connect(m_copiedTimer, &QTimer::timeout, copy,
            [copy] { copy->setText(tr("Copia Risultato")); });
    connect(copy, &QPushButton::clicked, this, [this, copy] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(m_controller->copyText());
        // The same notice as the table's copy button, for as long.
        copy->setText(copiedLabel());
        m_copiedTimer->start();
    });
    auto *calculate = new QPushButton(tr("Calcola"), row);
    calculate->setObjectName(u"calculateButton"_qs);
    bindButtonStyle(calculate, ButtonStyle::Kind::Prominent, Symbols::Symbol::EqualCircle);
    connect(calculate, &QPushButton::clicked, m_controller, &EstimateController::calculate);
    auto *info = new QPushButton(row);
    info->setObjectName(u"infoButton"_qs);
    bindButtonStyle(info, ButtonStyle::Kind::Bordered, Symbols::Symbol::InfoCircle);
    info->setAccessibleName(tr("Informazioni"));
    info->setToolTip(tr("Informazioni"));
    connect(info, &QPushButton::clicked, this, &SidebarView::infoRequested);
    buttons->addWidget(copy);
    buttons->addWidget(calculate);
    buttons->addWidget(info);
    buttons->addStretch(1);
    return row;
}

void SidebarView::showCountry()
{
    const CountryId country = m_controller->selectedCountry();
    m_countryPicker->setCurrentIndex(m_countryPicker->findData(QVariant::fromValue(country)));
    m_flag->setImage(m_controller->flagImage(country));
    m_searchButton->setVisible(country == CountryId::Online);
}

void SidebarView::showDataSource()
{
    const bool online = m_controller->isOnlineMode();
    m_offlineToggle->setChecked(!online);
    m_onlineToggle->setChecked(online);
}

void SidebarView::showTurbine()
{
    const qint64 kw = m_controller->selectedTurbineKW();
    m_turbinePicker->setCurrentIndex(kw >= 1 && kw <= 3 ? int(kw - 1) : -1);
}

void SidebarView::showQuantity()
{
    if (m_quantityField->text() != m_controller->quantityString())
        m_quantityField->setText(m_controller->quantityString());
    m_quantityNotice->setText(m_controller->quantityNotice());
    m_quantityNotice->setVisible(!m_quantityNotice->text().isEmpty());
    m_quantityField->setAccessibleDescription(m_controller->quantityNotice());
}

void SidebarView::showSearchText()
{
    if (m_searchField->text() != m_controller->searchText())
        m_searchField->setText(m_controller->searchText());
}

void SidebarView::showPlaces()
{
    m_placeModel->setStringList(m_controller->filteredLocationNames());
    showSelectedPlace();
}

void SidebarView::showSelectedPlace()
{
    m_placePicker->setCurrentIndex(
        int(m_controller->filteredLocationNames().indexOf(m_controller->selectedLocationLabel())));
}

void SidebarView::showResults()
{
    m_detailsLabel->setText(withUnitsKept(m_controller->detailsText()));
    m_resultBox->setText(withUnitsKept(m_controller->resultText()));
    m_pvResultBox->setText(withUnitsKept(m_controller->pvResultText()));
    // The boxes are named for what they hold; a screen reader reads the figures from here.
    m_resultBox->setAccessibleDescription(m_controller->resultText());
    m_pvResultBox->setAccessibleDescription(m_controller->pvResultText());
    m_ruleNote->setText(m_controller->ruleNoteText());
}

void SidebarView::showOfflineNotice()
{
    m_offlineNotice->setText(m_controller->offlineSearchNotice());
    m_offlineNotice->setVisible(!m_controller->offlineSearchNotice().isEmpty());
}

void SidebarView::showFetching()
{
    m_resultStack->setCurrentWidget(m_controller->isFetchingOnline() ? m_progressRow
                                                                     : m_resultColumn);
}

void SidebarView::submitSearch()
{
    if (m_controller->selectedCountry() == CountryId::Online)
        m_controller->performOnlineSearch();
}
