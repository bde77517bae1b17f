#include "mainwindow/PhysicalResultCard.h"

#include "controller/EstimateController.h"
#include "controller/PhysicalResultText.h"
#include "mainwindow/TintedTextBox.h"
#include "style/Theme.h"

#include <QEvent>
#include <QVBoxLayout>

namespace {

constexpr qreal boxOpacity = 0.12;

} // namespace

PhysicalResultCard::PhysicalResultCard(EstimateController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(u"physicalResultCard"_qs);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_title = new QLabel(PhysicalResultText::title(), this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(Theme::boldFont(Theme::TextStyle::Caption));
    layout->addWidget(m_title);

    m_box = new TintedTextBox(Theme::ColorName::Blue, boxOpacity, this);
    m_box->setObjectName(u"physicalResultBox"_qs);
    m_box->setAccessibleName(PhysicalResultText::title());
    m_box->setFont(Theme::font(Theme::TextStyle::Subheadline));
    layout->addWidget(m_box);

    connect(controller, &EstimateController::physicalResultTextChanged, this,
            &PhysicalResultCard::showText);
    connect(controller, &EstimateController::economicsResultTextChanged, this,
            &PhysicalResultCard::showText);
    applyColors();
    showText();
}

void PhysicalResultCard::showText()
{
    const QString money = m_controller->economicsResultText();
    const QString text = money.isEmpty() ? m_controller->physicalResultText()
                                         : m_controller->physicalResultText() + u'\n' + money;
    m_box->setText(withUnitsKept(text));
    m_box->setAccessibleDescription(text);
}

void PhysicalResultCard::applyColors()
{
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::WindowText, Theme::color(Theme::ColorName::BlueText));
    m_title->setPalette(pal);
}

void PhysicalResultCard::changeEvent(QEvent *event)
{
    // The named colours have light and dark variants: follow a change of the palette.
    const bool paletteChanged =
        event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange;
    if (paletteChanged && !m_applyingColors) {
        m_applyingColors = true;
        applyColors();
        m_applyingColors = false;
    }
    QWidget::changeEvent(event);
}
