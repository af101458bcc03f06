/*
 * Keeps a cash session closed when a version that is still open arrives, and tells the person when
 * its cash movements no longer add up to the close. For a pulled page, preparePage empties the two
 * working sets, beforeWrite restores the close's figures, afterWrite queues the restored row and
 * collects the sessions to check, and finishPage hands them to tellBeside. reachedState and
 * afterChoice apply the same rule to a choice between two versions. tellBeside works from the
 * stored rows, so it has to run after they are written.
 */
#include "core/synchronization/rules/closed_sessions.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/database/sync_queue_writer.h"
#include "core/utils/ids.h"
#include "core/utils/money.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace {

const QString sessions = QStringLiteral("cash_sessions");
const QString movements = QStringLiteral("cash_transactions");
const QString closed = QStringLiteral("closed");
const QString sessionColumn = QStringLiteral("cash_session_id");

// The figures of a close: what no choice and no copy of a version that did not reach it undo.
const QStringList& closeColumns()
{
    // Shared by beforeWrite and reachedState, so a pull and a choice protect the same figures. The
    // close is kept as a whole: a status from one version with balances from another would
    // describe a close nobody made.
    static const QStringList columns { QStringLiteral("status"),          QStringLiteral("closed_at"),
                                       QStringLiteral("expected_balance"), QStringLiteral("counted_balance"),
                                       QStringLiteral("difference") };
    return columns;
}

// Values without a status count as not closed.
bool isClosed(const ColumnValues& values)
{
    const QVariant* status = nullptr;
    for (const auto& [column, value] : values) {
        if (column == u"status")
            status = &value;
    }
    return status && status->toString() == closed;
}

// The key under which a notice of this rule names the session it is about.
constexpr char lateInKey[] = "_late_in";

} // namespace

ClosedSessions::ClosedSessions(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

bool ClosedSessions::concerns(const Table& table) const
{
    const QString& name = table.actualTableName();
    return name == sessions || name == movements;
}

RowStep ClosedSessions::beforeWrite(PulledPage&, PulledRow& row)
{
    // Only a session stored here as closed needs protection; movements and sessions still open are
    // written as they came.
    if (row.table.actualTableName() != sessions || !row.stored
        || row.stored->value(QStringLiteral("status")).toString() != closed)
        return RowStep::write;
    const QVariant status = valueIn(row.values, QStringLiteral("status"));
    // Pulled values that carry no status, or that are closed too, do not undo the close and are
    // left alone.
    if (!status.isValid() || status.toString() == closed)
        return RowStep::write;
    // This computer's close, over the version that did not reach it, sent again above both.
    for (const QString& column : closeColumns())
        setIn(row.values, column, row.stored->value(column));
    // One above the higher of the two versions: stored 5 and pulled 7 give 8. A number equal to
    // either could not be told from the version it replaces.
    setIn(row.values, QStringLiteral("version"),
          std::max(row.stored->value(QStringLiteral("version")).toLongLong(), row.change.version) + 1);
    setIn(row.values, QStringLiteral("sync_status"), QStringLiteral("pending"));
    // Only noted here, because the row is not written yet; afterWrite queues it from what is
    // stored.
    m_resent.insert(row.change.entityId);
    return RowStep::write;
}

void ClosedSessions::preparePage(PulledPage&)
{
    // Both sets serve a single page. An id left from an earlier one would be queued or told about
    // again.
    m_reached.clear();
    m_resent.clear();
}

void ClosedSessions::afterWrite(PulledPage&, PulledRow& row)
{
    if (row.table.actualTableName() == sessions) {
        // remove answers true only if beforeWrite noted the id, and takes it out at once, so the
        // session is queued once.
        if (m_resent.remove(row.change.entityId))
            SyncQueueWriter(m_database, m_clock).enqueueStoredHere(sessions, row.change.entityType, row.change.entityId,
                                                                   SyncOperation::update);
        const bool closedBefore = row.stored && row.stored->value(QStringLiteral("status")).toString() == closed;
        // A session that has just become closed enters with no late movements. The contains test
        // keeps movements already collected for it from being replaced by an empty set.
        if (!closedBefore && isClosed(row.values) && !m_reached.contains(row.change.entityId))
            m_reached.insert(row.change.entityId, {});
        return;
    }
    const QString session = textIn(row.values, sessionColumn);
    // A movement counts as late only when it enters the session: one already stored there, changed
    // in some other column, is not announced again.
    if (session.isEmpty() || (row.stored && row.stored->value(sessionColumn).toString() == session))
        return;
    const QVariant status =
        m_database.connection().selectValue(QStringLiteral("SELECT status FROM cash_sessions WHERE id = ?"), { session });
    // The session's status is read as stored at this moment. A movement written before its
    // session's close in the same page is not listed as late; the close then brings the session in
    // by itself.
    if (status.toString() == closed)
        m_reached[session].insert(row.change.entityId);
}

// The check waits for the page's end so that movements and closes from the same page are summed
// together, whatever their order. Sorting makes the order of the notices repeatable.
void ClosedSessions::finishPage(PulledPage&)
{
    QStringList reached(m_reached.keyBegin(), m_reached.keyEnd());
    reached.sort();
    for (const QString& session : std::as_const(reached))
        tellBeside(session, m_reached.value(session));
    m_reached.clear();
}

std::optional<ReachedState> ClosedSessions::reachedState(const QString& table, const ColumnValues& local,
                                                         const ColumnValues& remote) const
{
    // There is something to protect only when exactly one side is closed; two closes or two open
    // sessions are left to the ordinary choice.
    if (table != sessions || isClosed(local) == isClosed(remote))
        return std::nullopt;
    // A reference, not a copy: `here` is worked out below by comparing its address with that of
    // `local`.
    const ColumnValues& side = isClosed(local) ? local : remote;
    ReachedState reached { .columns = closeColumns(), .values = {}, .here = &side == &local };
    for (const auto& [column, value] : side) {
        if (reached.covers(column))
            reached.values.emplace_back(column, value);
    }
    return reached;
}

// Does for a row settled by choice what afterWrite and finishPage do for a pulled one. `before`
// may be null, which counts as a session not closed before, or a movement new to its session.
void ClosedSessions::afterChoice(const Table& table, const SqlRow* before, const SqlRow& after)
{
    const QString id = after.value(QStringLiteral("id")).toString();
    if (table.actualTableName() == sessions) {
        if (after.value(QStringLiteral("status")).toString() == closed
            && (!before || before->value(QStringLiteral("status")).toString() != closed))
            tellBeside(id, {});
        return;
    }
    if (table.actualTableName() != movements)
        return;
    const QString session = after.value(sessionColumn).toString();
    if (before && before->value(sessionColumn).toString() == session)
        return;
    if (m_database.connection().selectValue(QStringLiteral("SELECT status FROM cash_sessions WHERE id = ?"), { session }).toString()
        == closed)
        tellBeside(session, { id });
}

// `beside` is the opening balance plus money in, minus money out, minus the expected balance
// recorded at the close. Opening 10000, in 5000, out 2000 and expected 12000 give 1000 not counted
// in the close. A session that is not closed returns no row and ends the method.
void ClosedSessions::tellBeside(const QString& sessionId, const QSet<QString>& late)
{
    const SqlRows session = m_database.customSelect(
        QStringLiteral("SELECT s.opening_balance + (SELECT COALESCE(SUM(CASE WHEN x.transaction_type = 'in' THEN x.amount "
                       "ELSE -x.amount END), 0) FROM cash_transactions x WHERE x.cash_session_id = s.id) - s.expected_balance "
                       "AS beside, s.opened_at, r.name FROM cash_sessions s LEFT JOIN cash_registers r "
                       "ON r.id = s.cash_register_id WHERE s.id = ? AND s.status = 'closed'"),
        { sessionId });
    if (session.empty())
        return;
    const qint64 beside = session.front().at(0).toLongLong();
    // What was told of another figure no longer holds: every notice once the close and its
    // movements agree again (the movements its till counted have all come), the notice about the
    // session's other figure otherwise.
    const QString sessionNotice = stableId(QStringLiteral("closed_sessions"), sessionId + u'/' + QString::number(beside));
    // At zero, the open notices naming this session are closed, those about single movements
    // included. Otherwise only session notices with another figure close, and movement notices
    // stay open while a gap remains. json_valid stands before json_extract, which raises an error
    // on malformed text.
    m_database.customStatement(
        QStringLiteral("UPDATE sync_conflicts SET resolution_status = 'resolved_remote', resolved_at = ? "
                       "WHERE resolution_status = 'open' AND json_valid(local_payload) AND json_extract(local_payload, ?) = ? "
                       "AND (? OR (entity_type = 'cash_session' AND id <> ?))"),
        { DateTimeCodec::toSql(m_clock.now()), QStringLiteral("$.") + QLatin1String(lateInKey), sessionId, beside == 0,
          sessionNotice });
    if (beside == 0)
        return;
    const Currency currency = Currency::of(
        m_database.connection()
            .selectValue(QStringLiteral("SELECT currency_code FROM organizations ORDER BY julianday(created_at), id LIMIT 1"))
            .toString());
    const QString opened =
        DateTimeCodec::fromSql(session.front().at(1).toString()).toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    const QString till = session.front().at(2).toString();
    // With no particular movement to name, one notice gives the whole gap. The amount is shown
    // without its sign, as the sentence does not say which way it goes.
    if (late.isEmpty()) {
        const QString reason =
            tr(QStringLiteral("Session de caisse « {a} » ouverte le {b}, clôturée sur un autre poste : des opérations de caisse "
                              "enregistrées dans cette session pour {c} ne sont pas comptées dans sa clôture, qui reste telle "
                              "qu'elle a été faite. Vérifiez dans quelle caisse se trouve cet argent ou justifiez l'écart."),
               { { QStringLiteral("a"), till }, { QStringLiteral("b"), opened }, { QStringLiteral("c"), currency.format(std::abs(beside)) } });
        writeTakeBackNotice(m_database, m_clock.now(), sessions, QStringLiteral("cash_session"), sessionId, reason, sessionNotice,
                            QString::fromLatin1(lateInKey), sessionId);
        return;
    }
    QStringList ids(late.cbegin(), late.cend());
    ids.sort();
    for (const QString& id : std::as_const(ids)) {
        const SqlRows movement = m_database.customSelect(
            QStringLiteral("SELECT amount, transaction_type, coalesce(description, reference_type) FROM cash_transactions "
                           "WHERE id = ?"),
            { id });
        // A movement that is not stored has nothing to describe; the others are still told.
        if (movement.empty())
            continue;
        const TranslationArguments words { { QStringLiteral("a"), movement.front().at(2).toString() },
                                           { QStringLiteral("b"), currency.format(movement.front().at(0).toLongLong()) },
                                           { QStringLiteral("c"), till },
                                           { QStringLiteral("d"), opened } };
        // The same test as in the sum above: "in" is money received, anything else is money paid
        // out.
        const QString reason = movement.front().at(1).toString() == u"in"
            ? tr(QStringLiteral("Opération de caisse « {a} » : {b} reçus, arrivés après la clôture de la session de caisse "
                                "« {c} » ouverte le {d}. Ils ne sont pas comptés dans cette clôture, qui reste telle qu'elle a "
                                "été faite : vérifiez dans quelle caisse se trouve cet argent ou justifiez l'écart."),
                 words)
            : tr(QStringLiteral("Opération de caisse « {a} » : {b} versés, arrivés après la clôture de la session de caisse "
                                "« {c} » ouverte le {d}. Ils ne sont pas comptés dans cette clôture, qui reste telle qu'elle a "
                                "été faite : vérifiez de quelle caisse cet argent est sorti ou justifiez l'écart."),
                 words);
        // The id comes from the movement alone, so a movement keeps one notice however the
        // session's gap changes. The session is recorded under lateInKey, which lets the update
        // above close it once the figures agree.
        writeTakeBackNotice(m_database, m_clock.now(), movements, QStringLiteral("cash_transaction"), id, reason,
                            stableId(QStringLiteral("closed_sessions"), id), QString::fromLatin1(lateInKey), sessionId);
    }
}
