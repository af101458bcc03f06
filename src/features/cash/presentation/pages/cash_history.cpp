/*
 * Works out the period of the last days, watches the user's closed sessions in it and turns the
 * rows into `ClosedSession` entries. The query decides which computer and which name belong to a
 * session; `closedSessionsOf` reads those extra columns, so the aliases `here`, `computer` and
 * `computer_code` have to match on both sides.
 */
#include "features/cash/presentation/pages/cash_history.h"

#include "core/platform/computer_name.h"

#include "core/database/app_database.h"
#include "core/database/date_time_conditions.h"
#include "core/database/watched_query.h"

#include <QTime>

#include <algorithm>

DayRange lastDays(const QDate& today, int days)
{
    // Zero or a negative count becomes 1, so the period holds at least today. With `today` 10
    // March and 7 days it runs from 4 March 00:00 until 11 March 00:00, the end excluded.
    const int span = std::max(days, 1);
    return DayRange {.from = QDateTime(today.addDays(-(span - 1)), QTime(0, 0)),
                      .until = QDateTime(today.addDays(1), QTime(0, 0))};
}

WatchedQuery* watchClosedSessions(AppDatabase& database, const QString& establishmentId, const QString& userId,
                                  const QString& deviceId, const DayRange& period, QObject* parent)
{
    // This computer's own sessions are named as it is named now; another computer's by the name
    // its session carries. The period's unnumbered parameters come after ?1 to ?3.
    const SqlCondition closedWithin = dateTimeWithin(QStringLiteral("closed_at"), period.from, period.until);
    // A session without a `device_id` compares as NULL; `coalesce` turns that into 0, so it counts
    // as another computer's.
    return database.watch(
        QStringLiteral("SELECT *, coalesce(device_id = ?1, 0) AS here, CASE WHEN device_id = ?1 THEN coalesce("
                       "(SELECT device_name FROM devices WHERE id = ?1), device_name) ELSE device_name END AS computer, "
                       "CASE WHEN device_id = ?1 THEN (SELECT short_code FROM devices WHERE id = ?1) END AS computer_code "
                       "FROM cash_sessions WHERE status = 'closed' AND user_id = ?2 AND cash_register_id IN "
                       "(SELECT id FROM cash_registers WHERE establishment_id = ?3) AND %1 ORDER BY closed_at DESC")
            .arg(closedWithin.sql),
        SqlParams {deviceId, userId, establishmentId} + closedWithin.params, parent);
}

std::vector<ClosedSession> closedSessionsOf(const WatchedQuery& query)
{
    std::vector<ClosedSession> sessions;
    sessions.reserve(query.rows().size());
    for (const SqlRow& row : query.rows()) {
        // Another computer's session without a name stays unnamed ("Autre poste").
        const QString stored = row.value(QStringLiteral("computer")).toString().trimmed();
        const bool here = row.value(QStringLiteral("here")).toLongLong() != 0;
        // This computer's session goes through `shownComputerName` even without a stored name.
        sessions.push_back({.session = CashSession::fromRow(row),
                            .here = here,
                            .computer = here || !stored.isEmpty()
                                            ? shownComputerName(stored, row.value(QStringLiteral("computer_code")).toString())
                                            : QString()});
    }
    return sessions;
}
