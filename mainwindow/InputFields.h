#pragma once

#include <QDoubleSpinBox>

class QWidget;

// A decimal field that takes "." and "," alike as the decimal mark, whatever its locale groups
// with (an Italian "4.5" would otherwise read as 45), and shows the value back in its locale.
class DecimalSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit DecimalSpinBox(QWidget *parent = nullptr);

    QValidator::State validate(QString &input, int &pos) const override;
    double valueFromText(const QString &text) const override;
    void fixup(QString &input) const override;

private:
    QString withLocaleDecimalPoint(QString text) const;
};

namespace InputFields {

// Lets `field` (a picker, a spin box) take the mouse wheel only while it has the focus, and
// never take the focus by the wheel: a wheel turned over it while the user scrolls the panel
// around it scrolls the panel instead of changing the value.
void takeWheelOnlyWhenFocused(QWidget *field);

} // namespace InputFields
