/*
 * Runs a modal dialog built on the stack and reduces its outcome to a bool: its two buttons end it
 * through accept or reject, and whatever is not Accepted reads as a no.
 */
#include "shared/widgets/confirm.h"

#include "core/i18n/translation.h"
#include "shared/widgets/standard_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

bool confirm(QWidget* place, const QString& title, const QString& message, const QString& ok, ConfirmDefault byDefault)
{
    StandardDialog dialog(tr(title), place ? place->window() : nullptr);
    dialog.setObjectName(QStringLiteral("confirmDialog"));

    auto* text = new QLabel(tr(message), &dialog);
    text->setObjectName(QStringLiteral("confirmMessage"));
    text->setWordWrap(true);
    text->setProperty("role", "secondary");
    // Markup characters in a message show as written instead of being read as rich text.
    text->setTextFormat(Qt::PlainText);
    dialog.body()->addWidget(text);

    QPushButton* cancel = dialog.addButton(tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* accept = dialog.addButton(tr(ok), "filled", QStringLiteral("okButton"));
    // A push button in a dialog is auto-default unless told otherwise, so the button not chosen
    // gives that up: else Enter would press it once it had the focus.
    QPushButton* chosen = byDefault == ConfirmDefault::cancel ? cancel : accept;
    (chosen == accept ? cancel : accept)->setAutoDefault(false);
    dialog.setMainButton(chosen);
    chosen->setFocus();
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.setMaximumWidth(520);

    return dialog.exec() == QDialog::Accepted;
}
