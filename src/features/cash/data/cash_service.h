#pragma once

// The cash of each establishment's registers: a user opens a session on the register with a
// float, every cash movement of the system is recorded against that session and moves its
// expected balance, and closing records the counted amount and the difference.
//
// A session belongs to the computer that opened it (its `device_id`, the session's computer):
// the notes are in that computer's drawer. So each computer of a shop holds its own session of
// the shop's register, whoever signs in on it, and what is taken or paid out on a computer goes
// to the session opened there; a session that synchronisation brings in from another computer
// is never this computer's.
//
// Contract
//   - Apart from rows pulled by synchronisation, this service is the only writer of
//     `cash_sessions` and `cash_transactions`; transactions are never updated or deleted.
//   - `expected_balance` starts at the opening float and changes only through `addTransaction`
//     (+ amount for "in", − amount for any other direction); it is kept incrementally, never
//     recomputed from the transactions.
//   - On one computer a user has at most one open session per establishment and a register at
//     most one open session (checked on opening, against the sessions opened on that computer).
//   - Callers that move cash call `openSession` inside their own transaction (refusing their cash
//     part with their own message on none), write their rows, then `addTransaction` with that
//     session's id in the same transaction. `addTransaction` checks no permission, no status and
//     writes no audit entry.

#include "core/database/app_database.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

// The reference types of cash movements, with the direction each writes.
namespace CashReference {
inline const QString sale = QStringLiteral("sale");                       // in
inline const QString saleRefund = QStringLiteral("sale_refund");          // out
inline const QString saleReturn = QStringLiteral("sale_return");          // out
inline const QString expense = QStringLiteral("expense");                 // out
inline const QString expenseCancel = QStringLiteral("expense_cancel");    // in
inline const QString purchase = QStringLiteral("purchase");               // out (payment), in (refund)
inline const QString hotelDeposit = QStringLiteral("hotel_deposit");      // in
inline const QString hotelRefund = QStringLiteral("hotel_refund");        // out
inline const QString workOrderDeposit = QStringLiteral("work_order_deposit"); // in
inline const QString workOrderRefund = QStringLiteral("work_order_refund");   // out
inline const QString manual = QStringLiteral("manual");                   // in or out
} // namespace CashReference

namespace CashDirection {
inline const QString in = QStringLiteral("in");
inline const QString out = QStringLiteral("out");
} // namespace CashDirection

class CashService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit CashService(AppDatabase& database, SystemClock clock = {});

    // The establishment's active, not deleted registers, in storage order.
    std::vector<CashRegister> registers(const QString& establishmentId);

    // Permission "cash.create". Opens a session for the signed-in user on this computer on the
    // establishment's first register with `openingFloat` (>= 0, else ValidationException "Fond
    // de caisse invalide."). Refuses (BusinessException) "Une session de caisse est déjà
    // ouverte.", "Aucune caisse active." and "Cette caisse est déjà ouverte par un autre
    // utilisateur." (a session of the register open on this computer).
    CashSession open(const AppSession& session, qint64 openingFloat);

    // The signed-in user's session open on this computer in the session's establishment (any
    // register of it, active or not), or none. Runs inside the caller's transaction when there
    // is one.
    std::optional<CashSession> openSession(const AppSession& session);

    // The same query, watched: re-runs after every change of `cash_sessions`.
    WatchedQuery* watchOpenSession(const AppSession& session, QObject* parent);
    static std::optional<CashSession> openSessionOf(const WatchedQuery& query);

    // Records one movement of `amount` in the session `cashSessionId` and moves its expected
    // balance. An amount of 0 or less writes nothing. Runs in the caller's transaction.
    void addTransaction(const AppSession& session, qint64 amount, const QString& cashSessionId,
                        const std::optional<QString>& description, const QString& referenceType,
                        const QString& direction, const std::optional<QString>& referenceId = std::nullopt);

    // Permission "cash.update". A manual cash in (`cashIn`) or cash out with a reason; refuses
    // "Montant invalide.", "Le libellé est obligatoire.", "Aucune session de caisse n'est
    // ouverte." and, for a cash out above the expected balance, "Montant supérieur aux espèces
    // disponibles.".
    void manualMovement(const AppSession& session, qint64 amount, const QString& reason, bool cashIn);

    // Permission "cash.validate". Closes the user's session open on this computer, whose drawer
    // was counted, with the counted amount (>= 0,
    // else "Montant compté invalide.") and records counted − expected as the difference.
    CashSession close(const AppSession& session, qint64 counted);

    // The session's movements, newest first, watched.
    WatchedQuery* watchTransactions(const QString& cashSessionId, QObject* parent);
    static std::vector<CashTransaction> transactionsOf(const WatchedQuery& query);
    // The ids of those movements that refunded a return taken back since.
    static QSet<QString> takenBackRefundsOf(const WatchedQuery& query);
    // The ids of those this till made for a change another till made too, whose record stands
    // there: money this drawer paid out or took in a second time.
    static QSet<QString> madeTwiceOf(const WatchedQuery& query);

private:
    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
};
