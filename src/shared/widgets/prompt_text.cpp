/*
 * Builds a modal dialog on the stack, runs it to its end and returns the field's text, or nothing
 * unless it was accepted. Cancelling rejects directly, while accepting goes through the dialog's
 * submit, where the caller's action may refuse.
 */
#include "shared/widgets/prompt_text.h"

#include "core/i18n/translation.h"
#include "shared/widgets/standard_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

std::optional<QString> promptText(QWidget* place, const QString& title, const QString& label,
                                  const PromptTextOptions& options)
{
    StandardDialog dialog(tr(title), place ? place->window() : nullptr);
    dialog.setObjectName(QStringLiteral("promptTextDialog"));

    auto* caption = new QLabel(tr(label), &dialog);
    caption->setProperty("role", "fieldLabel");
    auto* field = new QLineEdit(options.initial, &dialog);
    field->setObjectName(QStringLiteral("promptField"));
    field->setInputMethodHints(options.keyboard);
    caption->setBuddy(field);
    dialog.body()->setSpacing(6);
    dialog.body()->addWidget(caption);
    dialog.body()->addWidget(field);

    QPushButton* cancel = dialog.addButton(tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* accept = dialog.addButton(tr(options.ok), "filled", QStringLiteral("okButton"));
    // Push buttons in a QDialog are autoDefault at first and would compete for Enter.
    cancel->setAutoDefault(false);
    accept->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // The text is read at each submission, so a retry after a refusal passes the corrected text.
    if (options.submit)
        dialog.setSubmit([&] { return options.submit(&dialog, field->text()); });
    QObject::connect(accept, &QPushButton::clicked, &dialog, &StandardDialog::submit);
    if (options.destroys)
        dialog.keepSafeUntilTyped(cancel, accept, field);
    field->setFocus();

    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Read while the dialog, which owns the field, still exists.
    return field->text();
}
