/*
 * Makes a styled label whose mnemonic key moves the focus to `buddy`.
 */
#include "shared/widgets/field_label.h"

#include <QLabel>

QLabel* fieldLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", "fieldLabel");
    label->setBuddy(buddy);
    return label;
}
