#include "mainwindow/ElidingComboBox.h"

#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextDocument>

ElidingComboBox::ElidingComboBox(QWidget *parent) : QComboBox(parent)
{
    // The items are names from outside (a place found online). A tooltip that looks like markup
    // is rich text to Qt, which would load its images: such a name is escaped inside a rich
    // text of its own, so it shows as it is.
    connect(this, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        setToolTip(Qt::mightBeRichText(text) ? u"<qt>"_qs + text.toHtmlEscaped() + u"</qt>"_qs
                                             : text);
    });
}

void ElidingComboBox::initStyleOption(QStyleOptionComboBox *option) const
{
    QComboBox::initStyleOption(option);
    // The label is drawn one pixel inside the field on either side.
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, option, QStyle::SC_ComboBoxEditField, this);
    option->currentText =
        fontMetrics().elidedText(option->currentText, Qt::ElideRight, field.width() - 2);
}
