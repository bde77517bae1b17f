#include "mainwindow/PhysicalSettingsPanel.h"

#include "controller/EstimateController.h"
#include "controller/PhysicalResultText.h"
#include "controller/QuantityParsing.h"
#include "engine/PhysicalEstimate.h"
#include "engine/PhysicalSolar.h"
#include "mainwindow/ElidingComboBox.h"
#include "mainwindow/InputFields.h"
#include "style/Theme.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>

namespace {

using PhysicalWind::SiteType;

// Below the ranges the engine accepts: the value that stands for "the default".
constexpr int defaultTilt = -1;
constexpr int defaultAzimuth = -181;
constexpr double defaultKWp = 0.0;

// A spin box whose lowest value stands for a default; stepping up from it starts at the value
// the default gives now, asked for at that moment.
template <typename Base, typename Value>
class DefaultSpinBox : public Base
{
public:
    DefaultSpinBox(std::function<Value()> start, QWidget *parent)
        : Base(parent), m_start(std::move(start))
    {
    }

    void stepBy(int steps) override
    {
        if (this->value() == this->minimum() && steps > 0) {
            this->setValue(m_start());
            return;
        }
        Base::stepBy(steps);
    }

private:
    std::function<Value()> m_start;
};

// The setting a field's value gives: none (the default) at the value standing for it.
template <typename Value>
std::optional<double> chosen(Value value, Value standsForDefault)
{
    return value == standsForDefault ? std::nullopt : std::optional<double>(value);
}

template <typename Box, typename Value>
void showValue(Box *box, Value value)
{
    if (box->value() != value) {
        const QSignalBlocker blocker(box);
        box->setValue(value);
    }
}

} // namespace

PhysicalSettingsPanel::PhysicalSettingsPanel(EstimateController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(u"physicalSettings"_qs);
    // Numbers as the rest of the window writes them: 4,5 kWp in Italian, 4.5 kWp in English.
    setLocale(QLocale());
    const auto estimated = [controller]() { return controller->physicalEstimate(); };

    m_turbine = new ElidingComboBox(this);
    m_turbine->setObjectName(u"turbineSetting"_qs);
    m_turbine->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_turbine->setMinimumContentsLength(12);
    m_turbine->addItem(QString(), QString());
    for (const Turbine &turbine : controller->physicalTurbines())
        m_turbine->addItem(tr("%1 (%2 kW)")
                               .arg(turbine.name, PhysicalResultText::decimal(turbine.ratedKW, 2,
                                                                              true, QLocale())),
                           turbine.name);

    m_hub = new QSpinBox(this);
    m_hub->setObjectName(u"hubSetting"_qs);
    m_hub->setRange(int(PhysicalWind::minHubHeightM), int(PhysicalWind::maxHubHeightM));
    m_hub->setSuffix(tr(" m"));

    m_site = new QComboBox(this);
    m_site->setObjectName(u"siteSetting"_qs);
    const std::pair<SiteType, QString> sites[] = {{SiteType::Open, tr("Aperto")},
                                                  {SiteType::Rural, tr("Campagna")},
                                                  {SiteType::Suburban, tr("Periferia")},
                                                  {SiteType::Urban, tr("Città")}};
    for (const auto &[site, name] : sites)
        m_site->addItem(name, int(site));

    m_weibull = new DecimalSpinBox(this);
    m_weibull->setObjectName(u"weibullSetting"_qs);
    m_weibull->setRange(PhysicalWind::minWeibullK, PhysicalWind::maxWeibullK);
    m_weibull->setDecimals(1);
    m_weibull->setSingleStep(0.1);
    m_weibull->setToolTip(tr("Forma k della distribuzione del vento: 2 è quella di Rayleigh; "
                             "valori bassi per venti irregolari, alti per venti costanti"));

    m_kWp = new DefaultSpinBox<DecimalSpinBox, double>(
        [controller] {
            return double(controller->selectedTurbineKW()) *
                   double(std::max<qint64>(1, parseQuantity(controller->quantityString())));
        },
        this);
    m_kWp->setObjectName(u"kWpSetting"_qs);
    m_kWp->setRange(defaultKWp, PhysicalEstimate::maxKWp);
    m_kWp->setDecimals(1);
    m_kWp->setSingleStep(0.5);
    m_kWp->setSuffix(tr(" kWp"));
    m_kWp->setSpecialValueText(tr("come la turbina"));

    m_tilt = new DefaultSpinBox<QSpinBox, int>(
        [estimated] { return estimated() ? qRound(estimated()->pv.tiltDeg) : 30; }, this);
    m_tilt->setObjectName(u"tiltSetting"_qs);
    m_tilt->setRange(defaultTilt, int(PhysicalSolar::maxTiltDeg));
    m_tilt->setSuffix(tr("°"));
    m_tilt->setSpecialValueText(tr("ottimale"));

    m_azimuth = new DefaultSpinBox<QSpinBox, int>(
        [estimated] { return estimated() ? qRound(estimated()->pv.azimuthDeg) : 0; }, this);
    m_azimuth->setObjectName(u"azimuthSetting"_qs);
    m_azimuth->setRange(defaultAzimuth, int(PhysicalSolar::maxAbsAzimuthDeg));
    m_azimuth->setSuffix(tr("°"));
    m_azimuth->setSpecialValueText(tr("verso l'equatore"));
    m_azimuth->setToolTip(tr("0° sud, -90° est, 90° ovest"));

    m_problem = new QLabel(this);
    m_problem->setObjectName(u"physicalProblem"_qs);
    m_problem->setWordWrap(true);
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setFont(Theme::font(Theme::TextStyle::Caption));
    QPalette pal = m_problem->palette();
    pal.setColor(QPalette::WindowText, Theme::color(Theme::ColorName::Orange));
    m_problem->setPalette(pal);

    m_reset = new QPushButton(tr("Valori predefiniti"), this);
    m_reset->setObjectName(u"physicalReset"_qs);

    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(4);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->addRow(tr("Turbina"), m_turbine);
    form->addRow(tr("Altezza mozzo"), m_hub);
    form->addRow(tr("Tipo di sito"), m_site);
    form->addRow(tr("Forma di Weibull"), m_weibull);
    form->addRow(tr("Potenza FV"), m_kWp);
    form->addRow(tr("Inclinazione"), m_tilt);
    form->addRow(tr("Orientamento"), m_azimuth);
    form->addRow(m_problem);
    form->addRow(m_reset);
    for (int row = 0; row < form->rowCount(); ++row) {
        if (QLayoutItem *label = form->itemAt(row, QFormLayout::LabelRole))
            label->widget()->setFont(Theme::font(Theme::TextStyle::Caption));
    }

    for (QWidget *field : std::initializer_list<QWidget *>{m_turbine, m_hub, m_site, m_weibull,
                                                           m_kWp, m_tilt, m_azimuth})
        InputFields::takeWheelOnlyWhenFocused(field);

    connect(m_turbine, &QComboBox::currentIndexChanged, this, [this](int index) {
        change([&](PhysicalSettings &s) { s.turbineName = m_turbine->itemData(index).toString(); });
    });
    connect(m_hub, &QSpinBox::valueChanged, this,
            [this](int metres) { change([&](PhysicalSettings &s) { s.hubHeightM = metres; }); });
    connect(m_site, &QComboBox::currentIndexChanged, this, [this](int index) {
        change([&](PhysicalSettings &s) { s.site = SiteType(m_site->itemData(index).toInt()); });
    });
    connect(m_weibull, &QDoubleSpinBox::valueChanged, this,
            [this](double k) { change([&](PhysicalSettings &s) { s.weibullK = k; }); });
    connect(m_kWp, &QDoubleSpinBox::valueChanged, this, [this](double kWp) {
        change([&](PhysicalSettings &s) { s.pvKWp = chosen(kWp, defaultKWp); });
    });
    connect(m_tilt, &QSpinBox::valueChanged, this, [this](int degrees) {
        change([&](PhysicalSettings &s) { s.tiltDeg = chosen(degrees, defaultTilt); });
    });
    connect(m_azimuth, &QSpinBox::valueChanged, this, [this](int degrees) {
        change([&](PhysicalSettings &s) { s.azimuthDeg = chosen(degrees, defaultAzimuth); });
    });
    connect(m_reset, &QPushButton::clicked, this,
            [this] { m_controller->setPhysicalSettings(PhysicalSettings{}); });

    for (auto signal : {&EstimateController::physicalSettingsChanged,
                        &EstimateController::physicalSettingsProblemChanged,
                        &EstimateController::selectedTurbineKWChanged})
        connect(controller, signal, this, &PhysicalSettingsPanel::showSettings);
    showSettings();
}

void PhysicalSettingsPanel::change(const std::function<void(PhysicalSettings &)> &edit)
{
    PhysicalSettings settings = m_controller->physicalSettings();
    edit(settings);
    m_controller->setPhysicalSettings(settings);
    // A refused value goes back to what the controller holds; the problem says why.
    showSettings();
}

void PhysicalSettingsPanel::showSettings()
{
    const PhysicalSettings &settings = m_controller->physicalSettings();
    {
        const QSignalBlocker blocker(m_turbine);
        m_turbine->setItemText(0,
                               tr("Predefinita per %1 kW").arg(m_controller->selectedTurbineKW()));
        m_turbine->setCurrentIndex(
            settings.turbineName.isEmpty() ? 0 : m_turbine->findData(settings.turbineName));
    }
    {
        const QSignalBlocker blocker(m_site);
        m_site->setCurrentIndex(m_site->findData(int(settings.site)));
    }
    showValue(m_hub, qRound(settings.hubHeightM));
    showValue(m_weibull, settings.weibullK);
    showValue(m_kWp, settings.pvKWp.value_or(defaultKWp));
    showValue(m_tilt, settings.tiltDeg ? qRound(*settings.tiltDeg) : defaultTilt);
    showValue(m_azimuth, settings.azimuthDeg ? qRound(*settings.azimuthDeg) : defaultAzimuth);
    m_problem->setText(m_controller->physicalSettingsProblem());
    m_problem->setVisible(!m_problem->text().isEmpty());
}
