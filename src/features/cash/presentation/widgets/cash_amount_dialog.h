#pragma once

// The cash screen's one form: an amount of the current currency and, for a manual movement, its
// reason. The action runs while the form is open: an amount that is not one, or a refusal of the
// action, is shown over the form, which stays open with what was typed; only success closes it.

#include "core/utils/money.h"

#include <QString>

#include <functional>

class QWidget;

struct CashAmountRequest {
    QString title;       // French, translated here
    QString amountLabel; // French, translated here
    bool withReason = false;
    // What the drawer may really hold here beyond drawerBound (the expected balance at a close).
    qint64 plausible = 0;
};

// No drawer holds this much (10^9 minor units, a billion FCFA): an amount typed past both it and
// the request's plausible amount is a product code scanned, or a key held down, in the field, and
// is refused over the form with "Ce montant ressemble à un code scanné, pas à des espèces : tapez
// la somme en caisse.". The service's own bounds stay those of every amount.
inline constexpr qint64 drawerBound = 1'000'000'000;

// The action gets the open form (where its refusal is shown), the amount read in `currency` and the
// reason as typed (empty without a reason field); it returns false when it refused. True once the
// action succeeded, false when the form was cancelled.
using CashAmountAction = std::function<bool(QWidget* form, qint64 amount, const QString& reason)>;
bool askCashAmount(QWidget* place, const Currency& currency, const CashAmountRequest& request,
                   const CashAmountAction& action);
