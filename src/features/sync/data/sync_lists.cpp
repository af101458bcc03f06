#include "features/sync/data/sync_lists.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/database/watched_query.h"

namespace {

template <typename Row>
std::vector<Row> rowsOf(const WatchedQuery& query)
{
    std::vector<Row> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        rows.push_back(Row::fromRow(row));
    return rows;
}

} // namespace

namespace SyncLists {

WatchedQuery* watchQueue(AppDatabase& database, QObject* parent)
{
    // Rows queued within one second share their stored time: the later insertion comes first.
    return database.watch(QStringLiteral("SELECT * FROM sync_queue ORDER BY julianday(created_at) DESC, rowid DESC LIMIT %1")
                              .arg(queueLimit),
                          {}, parent);
}

std::vector<SyncQueueData> queueRows(const WatchedQuery& query)
{
    return rowsOf<SyncQueueData>(query);
}

WatchedQuery* watchOpenConflicts(AppDatabase& database, QObject* parent)
{
    return database.watch(QStringLiteral("SELECT * FROM sync_conflicts WHERE resolution_status = 'open' "
                                         "ORDER BY julianday(created_at) DESC, rowid DESC LIMIT %1")
                              .arg(conflictLimit),
                          {}, parent);
}

std::vector<SyncConflict> conflictRows(const WatchedQuery& query)
{
    return rowsOf<SyncConflict>(query);
}

void markSeen(AppDatabase& database, const QString& conflictId, const QString& userId, const QDateTime& at)
{
    database.customStatement(
        QStringLiteral("UPDATE sync_conflicts SET resolution_status = 'resolved_remote', resolved_by = ?, resolved_at = ? "
                       "WHERE id = ? AND resolution_status = 'open'"),
        { userId, DateTimeCodec::toSql(at), conflictId });
}

} // namespace SyncLists
