#pragma once

// Answers an open payment dialog as a person paying the whole amount by one method other than
// cash does: the amount typed into that method's field alone, the cash field left as it opened.
// Gives back what the dialog then showed, then presses its confirm button (a refusal leaves the
// dialog open for the caller, see cancelIfRefused).

#include "features/sales/presentation/widgets/payment_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

struct PaidBy {
    bool opened = false;
    QString cashLeft;   // the cash field once the amount was typed elsewhere
    QString change;     // "Monnaie à rendre : …" when shown
    QString error;
    std::vector<PaymentInput> inputs;
};

inline PaidBy payWholeBy(QWidget* dialog, const char* code, qint64 amount)
{
    PaidBy paid;
    auto* payment = qobject_cast<PaymentDialog*>(dialog);
    QLineEdit* field = payment ? payment->findChild<QLineEdit*>(QStringLiteral("paymentField_") + QString::fromLatin1(code)) : nullptr;
    QLineEdit* cash = payment ? payment->findChild<QLineEdit*>(QStringLiteral("paymentField_cash")) : nullptr;
    if (!field || !cash) {
        if (auto* shown = qobject_cast<QDialog*>(dialog))
            shown->reject();
        return paid;
    }
    paid.opened = true;
    field->setFocus();
    QTest::keyClicks(field, QString::number(amount));
    paid.cashLeft = cash->text();
    paid.change = payment->changeLabel()->text();
    paid.error = payment->errorLabel()->text();
    if (const std::optional<std::vector<PaymentInput>> inputs = payment->collect())
        paid.inputs = *inputs;
    if (payment->confirmButton()->isEnabled())
        payment->confirmButton()->click();
    return paid;
}
