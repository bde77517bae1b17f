#pragma once

#include <QComboBox>

// A pop-up picker that shortens a chosen entry too long for its field with an ellipsis,
// instead of cutting it off mid-word; its tooltip always holds the whole entry.
class ElidingComboBox : public QComboBox
{
public:
    explicit ElidingComboBox(QWidget *parent = nullptr);

protected:
    void initStyleOption(QStyleOptionComboBox *option) const override;
};
