/*
 * Builds a modal form on the stack and runs it to its end within one call, so nothing of it
 * outlives the answer. Its submit handler parses the amount in the request's currency, turns down
 * what it cannot accept, then passes the rest to the caller's action, whose result becomes its
 * own.
 */
#include "features/cash/presentation/widgets/cash_amount_dialog.h"

#include "core/i18n/translation.h"
#include "core/utils/input_bounds.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/standard_dialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

bool askCashAmount(QWidget* place, const Currency& currency, const CashAmountRequest& request,
                   const CashAmountAction& action)
{
    StandardDialog dialog(tr(request.title), place ? place->window() : nullptr);
    dialog.setObjectName(QStringLiteral("cashAmountDialog"));
    auto* form = new QFormLayout;
    auto* amount = new QLineEdit(QStringLiteral("0"), &dialog);
    amount->setObjectName(QStringLiteral("amountField"));
    amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    form->addRow(tr(request.amountLabel), amount);
    QLineEdit* reason = nullptr;
    if (request.withReason) {
        reason = new QLineEdit(&dialog);
        reason->setObjectName(QStringLiteral("reasonField"));
        reason->setMaxLength(Bounds::maxText);
        form->addRow(tr(QStringLiteral("Motif *")), reason);
    }
    dialog.body()->addLayout(form);

    QPushButton* cancel = dialog.addButton(tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* accept = dialog.addButton(tr(QStringLiteral("Valider")), "filled", QStringLiteral("okButton"));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(accept, &QPushButton::clicked, &dialog, &StandardDialog::submit);
    // Capturing everything by reference holds because exec() below returns before any of these
    // locals is destroyed.
    dialog.setSubmit([&] {
        const std::optional<qint64> typed = currency.parse(amount->text());
        // The larger of the two bounds applies, and reaching it exactly is still accepted: with a
        // plausible amount of 0, 1 000 000 000 passes and 1 000 000 001 is refused, while a
        // plausible amount of 2 500 000 000 raises the limit to that figure.
        const bool codeLike = typed && *typed > std::max(drawerBound, request.plausible);
        if (!typed || codeLike) {
            showNotice(&dialog,
                       codeLike ? tr(QStringLiteral("Ce montant ressemble à un code scanné, pas à des espèces : tapez la somme en caisse."))
                                : tr(QStringLiteral("Montant invalide.")),
                       {.kind = NoticeKind::error});
            amount->setFocus();
            amount->selectAll();
            return false;
        }
        return action(&dialog, *typed, reason ? reason->text() : QString());
    });
    // Selecting the pre-filled 0 lets the first key typed replace it.
    amount->setFocus();
    amount->selectAll();
    return dialog.exec() == QDialog::Accepted;
}
