#include "shared/widgets/session_money.h"

#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "features/auth/application/session_notifier.h"

Currency currentCurrency(const AppSession* session)
{
    return session ? session->currency() : Currency::of(QStringLiteral("XAF"));
}

QString formatMoney(const AppSession* session, qint64 amountMinor)
{
    return currentCurrency(session).format(amountMinor, QStringLiteral("fr_FR"));
}

namespace {

const AppSession* sessionOf(const AppContext& context)
{
    const std::optional<AppSession>& session = context.sessionNotifier().session();
    return session ? &*session : nullptr;
}

} // namespace

Currency currentCurrency(const AppContext& context)
{
    return currentCurrency(sessionOf(context));
}

QString formatMoney(const AppContext& context, qint64 amountMinor)
{
    return formatMoney(sessionOf(context), amountMinor);
}
