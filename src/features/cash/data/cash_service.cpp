/*
 * Runs the life of a cash session: an opening with a float, movements that shift the expected
 * balance, and a close that records the counted amount and its difference. Rights and amounts are
 * checked first; whether a session is open is checked inside the transaction, beside the writes
 * that rely on it. The watch methods return live queries, and the static methods turn the rows of
 * such a query into values for display.
 */
#include "features/cash/data/cash_service.h"

#include "core/platform/computer_name.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/input_bounds.h"
#include "core/utils/ids.h"

#include <stdexcept>

namespace {

const QString entitySession = QStringLiteral("cash_session");
// watchTransactions() spells this name out in its SQL when it looks up sync conflicts, so the two
// must change together.
const QString entityTransaction = QStringLiteral("cash_transaction");

// The user's session opened on this computer: its drawer is this computer's, and a session that
// synchronisation brought in from another computer holds that computer's drawer. Every register
// of the establishment counts, active or not, deleted or not: a session opened on a register that
// was later retired is still the user's open session.
const QString openSessionSql = QStringLiteral(
    "SELECT * FROM cash_sessions WHERE user_id = ? AND device_id = ? AND status = 'open' "
    "AND cash_register_id IN (SELECT id FROM cash_registers WHERE establishment_id = ?) LIMIT 1");

// The values bind to the question marks of openSessionSql by position: user, device,
// establishment.
SqlParams openSessionParams(const AppSession& session)
{
    return { session.user.id, session.deviceId, session.establishment.id };
}

BusinessException noOpenSession()
{
    return BusinessException(tr(QStringLiteral("Aucune session de caisse n'est ouverte.")));
}

} // namespace

CashService::CashService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
{
}

// Unlike openSessionSql, this leaves out inactive and deleted registers: a new session can only
// start on an active one, while a session already open on a retired register is still found.
std::vector<CashRegister> CashService::registers(const QString& establishmentId)
{
    return m_database.cashRegisters().select(
        QStringLiteral("establishment_id = ? AND is_active = 1 AND deleted_at IS NULL"), { establishmentId });
}

CashSession CashService::open(const AppSession& session, qint64 openingFloat)
{
    session.require(QStringLiteral("cash.create"));
    // A float of 0 is valid; a negative or out-of-range one is refused before the database is
    // touched.
    if (openingFloat < 0 || !Bounds::isAmount(openingFloat))
        throw ValidationException(tr(QStringLiteral("Fond de caisse invalide.")));

    return m_database.transaction([&] {
        // Keeps a user to one open session per computer and establishment. The check shares the
        // transaction with the insert below.
        if (openSession(session))
            throw BusinessException(tr(QStringLiteral("Une session de caisse est déjà ouverte.")));
        const std::vector<CashRegister> available = registers(session.establishment.id);
        if (available.empty())
            throw BusinessException(tr(QStringLiteral("Aucune caisse active.")));
        // The first active register is the one used. If it is busy, the opening fails and no other
        // register is tried.
        const CashRegister& cashRegister = available.front();
        // Another computer's session of the register is its own drawer, not this one's.
        const bool registerBusy = !m_database.cashSessions()
                                       .select(QStringLiteral("cash_register_id = ? AND device_id = ? AND status = 'open'"),
                                               { cashRegister.id, session.deviceId })
                                       .empty();
        // openSession() has already ruled out the user's own session on this computer, so one
        // found here belongs to somebody else, as the message says.
        if (registerBusy)
            throw BusinessException(tr(QStringLiteral("Cette caisse est déjà ouverte par un autre utilisateur.")));

        // The clock is read once, so that the opening time, createdAt and updatedAt are the same
        // instant.
        const QDateTime now = m_clock.now();
        // The float is passed twice, as the opening balance and as the expected balance that
        // movements then shift: a drawer opened with 10000 is expected to hold 10000 until the
        // first movement.
        CashSessionsCompanion values = CashSessionsCompanion::insert(
            newId(), cashRegister.id, session.user.id, now, openingFloat, openingFloat, QStringLiteral("open"));
        values.createdAt = now;
        values.updatedAt = now;
        values.deviceId = std::optional<QString>(session.deviceId);
        // The session carries its computer's name as people see it, for the other computers' lists.
        const std::vector<SqlRow> computer = m_database.customSelect(
            QStringLiteral("SELECT device_name, short_code FROM devices WHERE id = ?"), { session.deviceId });
        // A computer without a row in devices does not stop the opening; the session is then
        // stored without this name being set.
        if (!computer.empty())
            values.deviceName = storedComputerName(computer.front().value(QStringLiteral("device_name")).toString(),
                                                   computer.front().value(QStringLiteral("short_code")).toString());
        const CashSession opened = m_writes.insert(m_database.cashSessions(), values, session.deviceId, entitySession);
        m_logger.log(session, QStringLiteral("cash_open"), entitySession,
                     { .entityId = opened.id,
                       .newValues = nlohmann::ordered_json { { "opening_balance", openingFloat } } });
        return opened;
    });
}

// Reads the session once, with the same SQL and values as watchOpenSession(), so both agree on
// what counts as open. It checks no right and returns none instead of throwing, which lets open()
// use it to make sure there is no session.
std::optional<CashSession> CashService::openSession(const AppSession& session)
{
    const SqlRows rows = m_database.connection().select(openSessionSql, openSessionParams(session));
    if (rows.empty())
        return std::nullopt;
    return CashSession::fromRow(rows.front());
}

WatchedQuery* CashService::watchOpenSession(const AppSession& session, QObject* parent)
{
    return m_database.watch(openSessionSql, openSessionParams(session), parent);
}

// Meant for a query made by watchOpenSession(), which holds one row at most; no row means no open
// session.
std::optional<CashSession> CashService::openSessionOf(const WatchedQuery& query)
{
    if (query.rows().empty())
        return std::nullopt;
    return CashSession::fromRow(query.rows().front());
}

// Records one movement and shifts the session's expected balance by it. It starts no transaction
// and checks no right, so the caller must do both, as manualMovement() does: without a
// transaction, a failure after the insert would leave a movement that the balance does not
// include.
void CashService::addTransaction(const AppSession& session, qint64 amount, const QString& cashSessionId,
                                 const std::optional<QString>& description, const QString& referenceType,
                                 const QString& direction, const std::optional<QString>& referenceId)
{
    // Zero and negative amounts are passed over silently, with no record and no error. The
    // direction carries the sign, so a stored amount is above zero.
    if (amount <= 0)
        return;
    Bounds::requireAmount(amount);

    const QDateTime now = m_clock.now();
    CashTransactionsCompanion values =
        CashTransactionsCompanion::insert(newId(), cashSessionId, direction, referenceType, amount, now);
    values.createdAt = now;
    values.updatedAt = now;
    values.referenceId = referenceId;
    values.description = description;
    m_writes.insert(m_database.cashTransactions(), values, session.deviceId, entityTransaction);

    // The balance is read from the database here and not taken from the caller, so that several
    // movements in one transaction add up.
    const std::optional<CashSession> cashSession = m_database.cashSessions().findById(cashSessionId);
    if (!cashSession)
        throw std::runtime_error(QStringLiteral("cash_sessions %1 introuvable").arg(cashSessionId).toStdString());
    CashSessionsCompanion change;
    // From an expected 10000, an entry of 2500 gives 12500 and a withdrawal of 4000 then gives
    // 8500. Any direction other than CashDirection::in is subtracted.
    change.expectedBalance = direction == CashDirection::in ? addAmounts(cashSession->expectedBalance, amount)
                                                            : subtractAmounts(cashSession->expectedBalance, amount);
    m_writes.update(m_database.cashSessions(), cashSessionId, change, session.deviceId, entitySession);
}

void CashService::manualMovement(const AppSession& session, qint64 amount, const QString& reason, bool cashIn)
{
    session.require(QStringLiteral("cash.update"));
    // Zero has to be refused here with a message, because addTransaction() would ignore it and the
    // user would believe the movement was recorded.
    if (amount <= 0 || !Bounds::isAmount(amount))
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));
    // Blanks alone do not count as a reason, but an accepted reason is stored as typed, untrimmed.
    if (reason.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le libellé est obligatoire.")));

    m_database.transaction([&] {
        const std::optional<CashSession> cashSession = openSession(session);
        if (!cashSession)
            throw noOpenSession();
        // Only withdrawals are limited, and the whole balance may be taken: with 5000 expected,
        // 5000 passes and 5001 is refused.
        if (!cashIn && amount > cashSession->expectedBalance)
            throw BusinessException(tr(QStringLiteral("Montant supérieur aux espèces disponibles.")));
        addTransaction(session, amount, cashSession->id, reason, CashReference::manual,
                       cashIn ? CashDirection::in : CashDirection::out);
        // The log entry points to the session, not to the movement; the amount and the reason go
        // into its values.
        m_logger.log(session, cashIn ? QStringLiteral("cash_in") : QStringLiteral("cash_out"), entitySession,
                     { .entityId = cashSession->id,
                       .newValues = nlohmann::ordered_json { { "amount", amount },
                                                             { "description", reason.toStdString() } } });
    });
}

CashSession CashService::close(const AppSession& session, qint64 counted)
{
    session.require(QStringLiteral("cash.validate"));
    // A counted amount of 0 is valid, since a drawer can be empty at closing.
    if (counted < 0 || !Bounds::isAmount(counted))
        throw ValidationException(tr(QStringLiteral("Montant compté invalide.")));

    return m_database.transaction([&] {
        const std::optional<CashSession> cashSession = openSession(session);
        if (!cashSession)
            throw noOpenSession();
        const qint64 expected = cashSession->expectedBalance;
        // Negative means money is missing, positive means too much: 9500 counted against 10000
        // expected gives -500, and 10200 gives 200.
        const qint64 difference = subtractAmounts(counted, expected);
        CashSessionsCompanion change;
        change.closedAt = std::optional<QDateTime>(m_clock.now());
        change.countedBalance = std::optional<qint64>(counted);
        change.difference = std::optional<qint64>(difference);
        // openSessionSql and the busy test in open() both look for the status 'open', so this
        // change frees the user and the register for a new session on this computer.
        change.status = QStringLiteral("closed");
        const CashSession closed =
            m_writes.update(m_database.cashSessions(), cashSession->id, change, session.deviceId, entitySession);
        m_logger.log(session, QStringLiteral("cash_close"), entitySession,
                     { .entityId = closed.id,
                       .newValues = nlohmann::ordered_json {
                           { "expected", expected }, { "counted", counted }, { "difference", difference } } });
        return closed;
    });
}

// Adds two flags, taken_back and made_twice, to the columns of each movement. json_valid
// accompanies json_type because json_type raises an error on text that is not JSON. Sorting by
// julianday compares instants and not text, and at equal times the row with the higher rowid comes
// first.
WatchedQuery* CashService::watchTransactions(const QString& cashSessionId, QObject* parent)
{
    // A refund whose return was taken back (made twice on two computers, the other one stands)
    // is marked: its money is to be got back from the customer. So is a movement this till made
    // for a change another till made too (a cancellation, a pay, a check-out), whose record
    // stands there: this drawer paid out, or took in, the money a second time.
    return m_database.watch(QStringLiteral("SELECT t.*, (t.reference_type = 'sale_return' AND EXISTS (SELECT 1 FROM sale_returns r "
                                           "WHERE r.id = t.reference_id AND r.deleted_at IS NOT NULL)) AS taken_back, "
                                           "EXISTS (SELECT 1 FROM sync_conflicts c WHERE c.entity_type = 'cash_transaction' "
                                           "AND c.entity_id = t.id AND json_valid(c.local_payload) "
                                           "AND json_type(c.local_payload, '$._twice_of') = 'text') AS made_twice "
                                           "FROM cash_transactions t WHERE t.cash_session_id = ? "
                                           "ORDER BY julianday(t.transaction_date) DESC, t.rowid DESC"),
                            { cashSessionId }, parent);
}

// Needs the taken_back column, so the query must come from watchTransactions(). The ids returned
// are those of the cash movements, not of the sale returns.
QSet<QString> CashService::takenBackRefundsOf(const WatchedQuery& query)
{
    QSet<QString> ids;
    for (const SqlRow& row : query.rows()) {
        if (row.value(QStringLiteral("taken_back")).toLongLong() != 0)
            ids.insert(row.value(QStringLiteral("id")).toString());
    }
    return ids;
}

// Reads made_twice from the same kind of query. The two flags are worked out separately, so one
// movement can be in both sets.
QSet<QString> CashService::madeTwiceOf(const WatchedQuery& query)
{
    QSet<QString> ids;
    for (const SqlRow& row : query.rows()) {
        if (row.value(QStringLiteral("made_twice")).toLongLong() != 0)
            ids.insert(row.value(QStringLiteral("id")).toString());
    }
    return ids;
}

// Keeps the order of the rows, which is newest first for a watchTransactions() query. The flags
// are read apart, by the two methods above, and matched to these movements by id.
std::vector<CashTransaction> CashService::transactionsOf(const WatchedQuery& query)
{
    std::vector<CashTransaction> transactions;
    transactions.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        transactions.push_back(CashTransaction::fromRow(row));
    return transactions;
}
