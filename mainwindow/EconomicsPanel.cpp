#include "mainwindow/EconomicsPanel.h"

#include "controller/EconomicsText.h"
#include "controller/EstimateController.h"
#include "mainwindow/InputFields.h"
#include "style/Theme.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <cmath>
#include <functional>

namespace {

using Economics::Inputs;
using Economics::Technology;

struct FieldSpec
{
    const char *label;
    QString suffix;
    int decimals;
    double step;
    double maximum;
    double scale;
};

QString text(const char *source)
{
    return QCoreApplication::translate("EconomicsPanel", source);
}

QLabel *captionLabel(const QString &caption, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(bold ? Theme::boldFont(Theme::TextStyle::Caption)
                        : Theme::font(Theme::TextStyle::Caption));
    return label;
}

} // namespace

EconomicsPanel::EconomicsPanel(EstimateController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(u"economicsSettings"_qs);
    // Numbers as the rest of the window writes them, in the interface's language: "0,300 €/kWh"
    // in Italian, "0.300 €/kWh" in English.
    setLocale(QLocale());
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);

    const auto makeBox = [this](const QString &key, const FieldSpec &described) {
        auto *box = new DecimalSpinBox(this);
        box->setObjectName(u"economics_"_qs + QString(key).replace(u'.', u'_'));
        box->setDecimals(described.decimals);
        box->setSingleStep(described.step);
        box->setRange(0.0, described.maximum);
        box->setSuffix(described.suffix);
        box->setGroupSeparatorShown(true);
        box->setAccessibleName(text(described.label));
        return box;
    };
    const auto bind = [this](const QString &key, QDoubleSpinBox *box, double scale, auto read,
                             auto write) {
        m_bindings.append({key, box, scale, read, write});
        connect(box, &QDoubleSpinBox::valueChanged, this, [this, box] {
            Inputs inputs = m_controller->economicsInputs();
            for (const Binding &binding : std::as_const(m_bindings)) {
                if (binding.box == box)
                    binding.write(inputs, box->value() / binding.scale);
            }
            m_controller->setEconomicsInputs(inputs);
        });
    };

    const QString percent = tr(" %");
    const QString eurosPerKWh = u" €/kWh"_qs;
    int row = 0;
    const std::tuple<const char *, FieldSpec, double Inputs::*> common[] = {
        {"priceEURPerKWh",
         {QT_TRANSLATE_NOOP("EconomicsPanel", "Prezzo dell'energia"), eurosPerKWh, 3, 0.01, 5.0,
          1.0},
         &Inputs::priceEURPerKWh},
        {"selfUseShare",
         {QT_TRANSLATE_NOOP("EconomicsPanel", "Quota autoconsumata"), percent, 0, 5.0, 100.0,
          100.0},
         &Inputs::selfUseShare},
        {"discountRate",
         {QT_TRANSLATE_NOOP("EconomicsPanel", "Tasso di sconto reale"), percent, 1, 0.5, 50.0,
          100.0},
         &Inputs::discountRate},
    };
    for (const auto &[key, described, member] : common) {
        grid->addWidget(captionLabel(text(described.label), this), row, 0);
        QDoubleSpinBox *box = makeBox(QString::fromLatin1(key), described);
        grid->addWidget(box, row, 1, 1, 2);
        // A lambda cannot capture a structured binding (clang before 16): a copy of it.
        double Inputs::*const field = member;
        bind(
            QString::fromLatin1(key), box, described.scale,
            [field](const Inputs &in) { return in.*field; },
            [field](Inputs &in, double value) { in.*field = value; });
        ++row;
    }

    grid->addWidget(captionLabel(tr("Eolico"), this, true), row, 1);
    grid->addWidget(captionLabel(tr("Fotovoltaico"), this, true), row, 2);
    ++row;
    const std::tuple<const char *, FieldSpec, double Technology::*> perTechnology[] = {
        {"cost",
         {QT_TRANSLATE_NOOP("EconomicsPanel", "Costo installato"), u" €/kW"_qs, 0, 100.0, 100000.0,
          1.0},
         &Technology::costEURPerKW},
        {"omShare",
         {QT_TRANSLATE_NOOP("EconomicsPanel", "Manutenzione annua"), percent, 1, 0.5, 100.0, 100.0},
         &Technology::omShare},
        {"feedInEURPerKWh",
         {QT_TRANSLATE_NOOP("EconomicsPanel", "Energia ceduta"), eurosPerKWh, 4, 0.005, 5.0, 1.0},
         &Technology::feedInEURPerKWh},
        {"deductionShare",
         {QT_TRANSLATE_NOOP("EconomicsPanel", "Detrazione in 10 anni"), percent, 0, 1.0, 100.0,
          100.0},
         &Technology::deductionShare},
    };
    const std::pair<const char *, Technology Inputs::*> technologies[] = {{"wind", &Inputs::wind},
                                                                          {"pv", &Inputs::pv}};
    for (const auto &[name, described, member] : perTechnology) {
        grid->addWidget(captionLabel(text(described.label), this), row, 0);
        int column = 1;
        for (const auto &[technologyName, technology] : technologies) {
            const QString technologyKey = QString::fromLatin1(technologyName);
            QString key = QString::fromLatin1(name);
            if (key == u"cost")
                key = technologyKey == u"wind" ? u"costEURPerKW"_qs : u"costEURPerKWp"_qs;
            key = technologyKey + u'.' + key;
            QDoubleSpinBox *box = makeBox(key, described);
            if (key == u"pv.costEURPerKWp")
                box->setSuffix(u" €/kWp"_qs);
            grid->addWidget(box, row, column++);
            Technology Inputs::*const half = technology;
            double Technology::*const field = member;
            bind(
                key, box, described.scale,
                [half, field](const Inputs &in) { return in.*half.*field; },
                [half, field](Inputs &in, double value) { in.*half.*field = value; });
        }
        ++row;
    }
    grid->addWidget(captionLabel(tr("Vita dell'impianto"), this), row, 0);
    int column = 1;
    for (const auto &[technologyName, technology] : technologies) {
        const QString key = QString::fromLatin1(technologyName) + u".years"_qs;
        QDoubleSpinBox *box =
            makeBox(key, {QT_TRANSLATE_NOOP("EconomicsPanel", "Vita dell'impianto"), tr(" anni"), 0,
                          1.0, 50.0, 1.0});
        box->setMinimum(1.0);
        grid->addWidget(box, row, column++);
        Technology Inputs::*const half = technology;
        bind(
            key, box, 1.0, [half](const Inputs &in) { return double((in.*half).years); },
            [half](Inputs &in, double value) { (in.*half).years = int(value); });
    }
    ++row;

    m_reset = new QPushButton(tr("Valori predefiniti"), this);
    m_reset->setObjectName(u"economicsReset"_qs);
    grid->addWidget(m_reset, row++, 0, 1, 3, Qt::AlignLeft);
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (const std::optional<Economics::Defaults> &defaults = m_controller->economicsDefaults())
            m_controller->setEconomicsInputs(defaults->inputs);
    });

    m_sources = new QLabel(this);
    m_sources->setObjectName(u"economicsSources"_qs);
    m_sources->setTextFormat(Qt::PlainText);
    m_sources->setWordWrap(true);
    m_sources->setFont(Theme::font(Theme::TextStyle::Caption2));
    QPalette pal = m_sources->palette();
    pal.setColor(QPalette::WindowText, Theme::color(Theme::ColorName::SecondaryText));
    m_sources->setPalette(pal);
    grid->addWidget(m_sources, row++, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    if (const std::optional<Economics::Defaults> &defaults = controller->economicsDefaults()) {
        m_sources->setText(EconomicsText::sources(*defaults));
        for (const Binding &binding : std::as_const(m_bindings)) {
            for (const Economics::Source &source : defaults->sources) {
                if (source.key == binding.key)
                    binding.box->setToolTip(
                        QStringLiteral("%1 (%2)").arg(source.text, source.date));
            }
        }
    }
    setEnabled(controller->economicsDefaults().has_value());
    connect(controller, &EstimateController::economicsInputsChanged, this,
            &EconomicsPanel::showInputs);
    showInputs();
}

QDoubleSpinBox *EconomicsPanel::field(const QString &key) const
{
    for (const Binding &binding : m_bindings) {
        if (binding.key == key)
            return binding.box;
    }
    return nullptr;
}

void EconomicsPanel::showInputs()
{
    const Inputs inputs = m_controller->economicsInputs();
    for (const Binding &binding : std::as_const(m_bindings)) {
        const double shown = binding.read(inputs) * binding.scale;
        // Only a real change: a value the box rounds would otherwise be sent back rounded.
        if (std::abs(binding.box->value() - shown) > 1e-9) {
            const QSignalBlocker blocker(binding.box);
            binding.box->setValue(shown);
        }
    }
}
