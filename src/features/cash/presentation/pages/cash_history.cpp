#include "features/cash/presentation/pages/cash_history.h"

#include "core/database/app_database.h"
#include "core/database/watched_query.h"

#include <QTime>

#include <algorithm>

DayPeriod lastDays(const QDate& today, int days)
{
    const int span = std::max(days, 1);
    return DayPeriod {.from = QDateTime(today.addDays(-(span - 1)), QTime(0, 0)),
                      .until = QDateTime(today.addDays(1), QTime(0, 0))};
}

WatchedQuery* watchClosedSessions(AppDatabase& database, const QString& establishmentId, const QString& userId,
                                  const DayPeriod& period, QObject* parent)
{
    return database.watch(
        QStringLiteral("SELECT * FROM cash_sessions WHERE status = 'closed' AND user_id = ? AND closed_at >= ? "
                       "AND closed_at < ? AND cash_register_id IN "
                       "(SELECT id FROM cash_registers WHERE establishment_id = ?) ORDER BY closed_at DESC"),
        {userId, period.from, period.until, establishmentId}, parent);
}

std::vector<CashSession> closedSessionsOf(const WatchedQuery& query)
{
    std::vector<CashSession> sessions;
    sessions.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        sessions.push_back(CashSession::fromRow(row));
    return sessions;
}
