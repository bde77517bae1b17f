#pragma once

#include <QComboBox>

// A pop-up picker that shortens a chosen entry too long for its field with an ellipsis,
// instead of cutting it off mid-word.
class ElidingComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void initStyleOption(QStyleOptionComboBox *option) const override;
};
