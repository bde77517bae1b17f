#include "mainwindow/InputFields.h"

#include <QEvent>
#include <QObject>

DecimalSpinBox::DecimalSpinBox(QWidget *parent) : QDoubleSpinBox(parent) {}

QString DecimalSpinBox::withLocaleDecimalPoint(QString text) const
{
    // Without decimals "." and "," can only be the group separator ("6,000", "6.000").
    const QString point = locale().decimalPoint();
    if (point.size() != 1 || decimals() == 0)
        return text;
    for (QChar &c : text) {
        if (c == u'.' || c == u',')
            c = point.front();
    }
    return text;
}

QValidator::State DecimalSpinBox::validate(QString &input, int &pos) const
{
    // The mark typed is shown as the locale writes it at once.
    input = withLocaleDecimalPoint(input);
    return QDoubleSpinBox::validate(input, pos);
}

double DecimalSpinBox::valueFromText(const QString &text) const
{
    return QDoubleSpinBox::valueFromText(withLocaleDecimalPoint(text));
}

void DecimalSpinBox::fixup(QString &input) const
{
    input = withLocaleDecimalPoint(input);
    QDoubleSpinBox::fixup(input);
}

namespace InputFields {
namespace {

class WheelGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *field = static_cast<QWidget *>(watched);
        if (field->hasFocus())
            return false;
        // Unaccepted, the event goes on to the parents: the scroll area around scrolls.
        event->ignore();
        return true;
    }
};

} // namespace

void takeWheelOnlyWhenFocused(QWidget *field)
{
    field->setFocusPolicy(Qt::StrongFocus);
    field->installEventFilter(new WheelGuard(field));
}

} // namespace InputFields
