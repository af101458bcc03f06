#pragma once

// Amounts on screens, in the signed-in organisation's currency. Money is always written the
// French way ("1 234 FCFA", "12,50 €"), whatever the interface language.

#include "core/utils/money.h"

#include <QString>
#include <QtGlobal>

struct AppSession;

// The organisation's currency, or XAF ("FCFA", no decimals) when no one is signed in.
Currency currentCurrency(const AppSession* session);

// `amountMinor` in currentCurrency(session), formatted in "fr_FR".
QString formatMoney(const AppSession* session, qint64 amountMinor);
