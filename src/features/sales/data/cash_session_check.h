#pragma once

// Cash is taken only into an open cash session: the checkout's refusal, and the same check for a
// screen that asks more (a name, a confirmation) before it records its payments.

#include "features/sales/domain/sale_values.h"

#include <vector>

class CashService;
struct AppSession;

// Throws "Ouvrez une session de caisse avant d'encaisser des espèces." (BusinessException).
[[noreturn]] void refuseCashWithoutSession();

// Refuses so when `payments` take cash while the session's user has no cash session open.
void requireCashSessionFor(CashService& cash, const AppSession& session, const std::vector<PaymentInput>& payments);
