/*
 * Builds the wizard's widgets on the heap and hands them back unshown. Ownership follows Qt's
 * parent tree, so a caller that passes no parent must put the result in a layout or delete it.
 */
#include "features/onboarding/presentation/wizard_form.h"

#include "core/i18n/translation.h"
#include "shared/widgets/prefilled_field.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QLineEdit* wizardLineEdit(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    edit->setClearButtonEnabled(false);
    // A field that comes filled (the tax rate of the country, say) is replaced by what is typed.
    selectWhenFocused(edit);
    return edit;
}

QWidget* labelledField(const QString& label, QWidget* field, QWidget* parent)
{
    auto* holder = new QWidget(parent);
    auto* caption = new QLabel(::tr(label), holder);
    caption->setProperty("role", "fieldLabel");
    // The buddy link lets a mnemonic in the caption (an ampersand before a letter) move the focus
    // to the field.
    caption->setBuddy(field);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(caption);
    // Whatever parent the field was created with, the holder owns it from here and deletes it with
    // itself.
    field->setParent(holder);
    layout->addWidget(field);
    return holder;
}

QLabel* stepIntro(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(::tr(text), parent);
    label->setProperty("role", "secondary");
    label->setWordWrap(true);
    // Plain text keeps a "<" in a translation from being read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* groupHeading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(::tr(text), parent);
    label->setStyleSheet(QStringLiteral("font-size: 14px; font-weight: 600;"));
    return label;
}
