#include "features/sync/data/sync_lists.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/synchronization/conflict_resolver.h"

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

QString queueSql()
{
    // Queue rows are appended as their changes are written, so the insertion order is the order
    // of `created_at` (rows of one second included), read from the end of the table whatever
    // its length instead of sorting every row.
    return QStringLiteral("SELECT * FROM sync_queue ORDER BY rowid DESC LIMIT %1").arg(queueLimit);
}

WatchedQuery* watchQueue(AppDatabase& database, QObject* parent)
{
    return database.watch(queueSql(), {}, parent);
}

std::vector<SyncQueueData> queueRows(const WatchedQuery& query)
{
    return rowsOf<SyncQueueData>(query);
}

WatchedQuery* watchOpenConflicts(AppDatabase& database, QObject* parent)
{
    // Conflicts too are appended as they arise.
    return database.watch(QStringLiteral("SELECT * FROM sync_conflicts WHERE resolution_status = 'open' "
                                         "ORDER BY rowid DESC LIMIT %1")
                              .arg(conflictLimit),
                          {}, parent);
}

std::vector<SyncConflict> conflictRows(const WatchedQuery& query)
{
    return rowsOf<SyncConflict>(query);
}

int openConflictCount(AppDatabase& database)
{
    return database.connection()
        .selectValue(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM sync_conflicts WHERE resolution_status = 'open' LIMIT %1)")
                         .arg(conflictLimit))
        .toInt();
}

void markSeen(AppDatabase& database, const QString& conflictId, const QString& userId, const QDateTime& at)
{
    // « Vu » sends nothing: never where it would leave the computers apart.
    if (const std::optional<SyncConflict> conflict = database.syncConflicts().findById(conflictId);
        conflict && conflict->resolutionStatus == u"open" && !ConflictResolver(database).seenKeepsAlike(*conflict))
        throw BusinessException(tr(ConflictResolver::seenRefusal()));
    database.customStatement(
        QStringLiteral("UPDATE sync_conflicts SET resolution_status = 'resolved_remote', resolved_by = ?, resolved_at = ? "
                       "WHERE id = ? AND resolution_status = 'open'"),
        { userId, DateTimeCodec::toSql(at), conflictId });
    // The other rows of a document refused whole go with it: alone they could never be written.
    database.customStatement(
        QStringLiteral("UPDATE sync_conflicts SET resolution_status = 'resolved_remote', resolved_by = ?, resolved_at = ? "
                       "WHERE resolution_status = 'open' AND json_extract(local_payload, '$._depends_on') = ?3 "
                       "AND json_extract(local_payload, '$._error') = (SELECT json_extract(local_payload, '$._error') "
                       "FROM sync_conflicts WHERE id = ?3)"),
        { userId, DateTimeCodec::toSql(at), conflictId });
}

} // namespace SyncLists
