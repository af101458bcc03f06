/*
 * Picks the currency for amounts in minor units, a null session giving XAF, and formats them with
 * it.
 */
#include "shared/widgets/session_money.h"

#include "core/security/app_session.h"

Currency currentCurrency(const AppSession* session)
{
    return session ? session->currency() : Currency::of(QStringLiteral("XAF"));
}

QString formatMoney(const AppSession* session, qint64 amountMinor)
{
    return currentCurrency(session).format(amountMinor, QStringLiteral("fr_FR"));
}
