#pragma once

// What the synchronisation screen lists, as watched queries that re-run after every committed
// write of their table: the newest queue rows (all statuses) and the newest open conflicts; and
// "Vu", the one write a screen makes itself, which closes a conflict on the other computer's
// version without touching the synchronised row or queueing anything.

#include "core/database/generated/sync_tables.h"

#include <QDateTime>
#include <QString>

#include <vector>

class AppDatabase;
class QObject;
class WatchedQuery;

namespace SyncLists {

inline constexpr int queueLimit = 300;
inline constexpr int conflictLimit = 200;

// The `queueLimit` newest rows of `sync_queue`, newest first: the statement, and it watched.
QString queueSql();
WatchedQuery* watchQueue(AppDatabase& database, QObject* parent);
std::vector<SyncQueueData> queueRows(const WatchedQuery& query);

// The `conflictLimit` newest conflicts still "open", newest first.
WatchedQuery* watchOpenConflicts(AppDatabase& database, QObject* parent);
std::vector<SyncConflict> conflictRows(const WatchedQuery& query);
// The open conflicts as the conflicts tab counts them (at most `conflictLimit`).
int openConflictCount(AppDatabase& database);

// Closes the open conflict `conflictId` as "resolved_remote" by `userId` ("" when nobody is
// signed in) at `at`; a conflict already closed stays as it is. The other rows of a document
// refused whole (conflicts depending on it with its reason) are closed with it.
// Refuses with BusinessException (ConflictResolver::seenRefusal), changing nothing, where « Vu »
// would leave the computers apart (ConflictResolver::seenKeepsAlike).
void markSeen(AppDatabase& database, const QString& conflictId, const QString& userId, const QDateTime& at);

} // namespace SyncLists
