#include "features/cash/presentation/pages/cash_history.h"

#include "core/database/app_database.h"
#include "core/database/date_time_conditions.h"
#include "core/database/watched_query.h"

#include <QTime>

#include <algorithm>

DayRange lastDays(const QDate& today, int days)
{
    const int span = std::max(days, 1);
    return DayRange {.from = QDateTime(today.addDays(-(span - 1)), QTime(0, 0)),
                      .until = QDateTime(today.addDays(1), QTime(0, 0))};
}

WatchedQuery* watchClosedSessions(AppDatabase& database, const QString& establishmentId, const QString& userId,
                                  const DayRange& period, QObject* parent)
{
    const SqlCondition closedWithin = dateTimeWithin(QStringLiteral("closed_at"), period.from, period.until);
    return database.watch(
        QStringLiteral("SELECT * FROM cash_sessions WHERE status = 'closed' AND user_id = ? AND %1 AND cash_register_id IN "
                       "(SELECT id FROM cash_registers WHERE establishment_id = ?) ORDER BY closed_at DESC")
            .arg(closedWithin.sql),
        SqlParams {userId} + closedWithin.params + SqlParams {establishmentId}, parent);
}

std::vector<CashSession> closedSessionsOf(const WatchedQuery& query)
{
    std::vector<CashSession> sessions;
    sessions.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        sessions.push_back(CashSession::fromRow(row));
    return sessions;
}
