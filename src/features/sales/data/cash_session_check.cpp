/*
 * Looks for a cash payment first, and asks CashService for an open session only when there is one.
 */
#include "features/sales/data/cash_session_check.h"

#include "features/cash/data/cash_service.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"

#include <algorithm>

void refuseCashWithoutSession()
{
    throw BusinessException(tr(QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces.")));
}

void requireCashSessionFor(CashService& cash, const AppSession& session, const std::vector<PaymentInput>& payments)
{
    // An amount of 0 takes no cash: a cash line of 0 beside a non-cash line of 500 gives false.
    const bool takesCash =
        std::any_of(payments.begin(), payments.end(), [](const PaymentInput& input) { return input.affectsCash && input.amount > 0; });
    if (takesCash && !cash.openSession(session))
        refuseCashWithoutSession();
}
