/*
 * Turns money held ahead of a bill into payment rows and cash movements, and works out how much of
 * a total it covers. HeldMoney writes an "in" or "out" payment, then, when the method moves cash,
 * a movement of the same amount in the open cash session. spreadHeld is plain arithmetic over
 * amounts the caller has already read; its `prepaid` entries have the type SalesService::checkout
 * takes as prepayments.
 */
#include "features/sales/data/held_money.h"

#include "features/sales/data/cash_session_check.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <algorithm>

namespace {

const QString paymentEntity = QStringLiteral("payment");

} // namespace

HeldSpread spreadHeld(qint64 total, const std::vector<HeldAmount>& held)
{
    HeldSpread spread;
    spread.surplus.reserve(held.size());
    qint64 rest = total;
    for (const HeldAmount& one : held) {
        // Capped by what is left of the total and floored at 0, so a total or a held amount below
        // 0 credits nothing. With a total of 1000 and held amounts of 600 and 700, 600 then 400
        // are applied and the surplus is 0 and 300.
        const qint64 applied = std::max<qint64>(0, std::min(one.amount, rest));
        if (applied > 0)
            spread.prepaid.push_back({ .paymentId = one.paymentId, .amount = applied });
        // Pushed even when nothing was applied, so surplus[i] belongs to held[i]. `prepaid` can be
        // shorter and is matched by paymentId instead.
        spread.surplus.push_back(one.amount - applied);
        rest -= applied;
    }
    return spread;
}

qint64 HeldSpread::credited() const
{
    qint64 total = 0;
    for (const PrepaidPayment& one : prepaid)
        total += one.amount;
    return total;
}

HeldMoney::HeldMoney(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_cash(database, clock)
{
}

Payment HeldMoney::receive(const AppSession& session, const PaymentMethod& method, qint64 amount,
                           const QString& customerId, const QString& label, const QString& typedReference,
                           const QString& cashReference, const QString& referenceId)
{
    // Stays empty for a method that moves no cash, so further down it also tells whether a cash
    // movement is due. The refusal comes before the first insert.
    std::optional<CashSession> cashSession;
    if (method.affectsCash) {
        cashSession = m_cash.openSession(session);
        if (!cashSession)
            refuseCashWithoutSession();
    }
    const QDateTime now = m_clock.now();
    PaymentsCompanion payment = PaymentsCompanion::insert(newId(), session.establishment.id, method.id, amount,
                                                          session.organization.currencyCode, now, QStringLiteral("in"));
    const QString typed = typedReference.trimmed();
    payment.transactionReference = std::optional<QString>(typed.isEmpty() ? label : typed);
    payment.partyType = std::optional<QString>(QStringLiteral("customer"));
    payment.partyId = std::optional<QString>(customerId);
    payment.createdAt = now;
    payment.updatedAt = now;
    const Payment received = m_writes.insert(m_database.payments(), payment, session.deviceId, paymentEntity);
    if (cashSession)
        m_cash.addTransaction(session, amount, cashSession->id, label, cashReference, CashDirection::in, referenceId);
    return received;
}

Payment HeldMoney::payBack(const AppSession& session, const Payment& payment, const PaymentMethod& method,
                           qint64 amount, const QString& note, const QString& cashReference)
{
    std::optional<CashSession> cashSession;
    if (method.affectsCash) {
        cashSession = m_cash.openSession(session);
        if (!cashSession)
            throw BusinessException(tr(QStringLiteral("Ouvrez une session de caisse pour rembourser des espèces.")));
        // An amount equal to the expected balance passes.
        if (cashSession->expectedBalance < amount)
            throw BusinessException(tr(QStringLiteral("Espèces insuffisantes dans la caisse.")));
    }
    const QDateTime now = m_clock.now();
    // Method and currency are taken from the payment being given back; `method` is read for its
    // cash flag alone, so the caller must pass the method of that same payment.
    PaymentsCompanion values = PaymentsCompanion::insert(newId(), session.establishment.id, payment.paymentMethodId,
                                                         amount, payment.currencyCode, now, QStringLiteral("out"));
    values.transactionReference = std::optional<QString>(note);
    values.partyType = payment.partyType;
    values.partyId = payment.partyId;
    values.createdAt = now;
    values.updatedAt = now;
    const Payment out = m_writes.insert(m_database.payments(), values, session.deviceId, paymentEntity);
    // The movement refers to the original payment, not to the new outgoing one.
    if (cashSession)
        m_cash.addTransaction(session, amount, cashSession->id, note, cashReference, CashDirection::out, payment.id);
    return out;
}
