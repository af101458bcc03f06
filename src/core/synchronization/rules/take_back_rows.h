#pragma once

// The rows a take-back writes on the computer that made the document it takes back (a return, a
// bill, a production completion): the stock movements that undo the document's own, and the
// notice the person reads on the synchronisation screen and closes with « Vu ».

#include "core/database/sql_value.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class AppDatabase;
class SyncRule;
struct PulledPage;

// The movements of one document taken back, reversed: each of its movements (of `referenceType`
// and `referenceId`) that meets `which` (an SQL condition on stock_movements) and that `reverses`
// accepts, when given, by its id, gets one "adjustment" movement of the document that moves the
// same quantity the other way, in the same warehouse, product and variant, at its unit cost,
// with its user and notes and dated as it: its id is stableId(`scope`, the reversed movement's
// id), so that any computer that writes it writes the same row, once (a reversal already here is
// not written again). Each is written pending through the applier's one write path, in the page
// (the stock balance, the stored totals and the rules after `writer` see it), and queued as this
// computer's own creation. Returns the ids written.
struct DocumentMovements {
    QString scope;
    QString referenceType;
    QString referenceId;
    QString which;
};
QStringList reverseMovements(AppDatabase& database, SystemClock clock, PulledPage& page, const SyncRule& writer,
                             const DocumentMovements& document, const std::function<bool(const QString&)>& reverses = {});

// The notice about the row `id` of `table` (entity `entityType`), its `reason` in French, as an
// open conflict whose two sides are the row as it stands here; returns its id (none without the row).
// With `noticeId`, the notice has that id and is written once: none when it is there already.
// With `pairKey`, its local side names `other`, the row `id` meets (see settlePairNotices).
QString writeTakeBackNotice(AppDatabase& database, const QDateTime& now, const QString& table, const QString& entityType,
                         const QString& id, const QString& reason, const QString& noticeId = {},
                         const QString& pairKey = {}, const QString& other = {});

// The two sides of a notice about the stored row `row`: the row as it stands here, the local side
// with the French `reason` and, under `pairKey` when given, the id of the other row of a pair.
struct NoticeSides {
    QString local;
    QString remote;
};
NoticeSides noticeSides(const SqlRow& row, const QString& reason, const QString& pairKey = {}, const QString& other = {});

// The notices about two rows that meet (their local side names the other under `pairKey`), closed
// once `stillMeet(entityType, row, other)` says the two no longer do. Returns how many were closed.
int settlePairNotices(AppDatabase& database, const QDateTime& now, const QString& pairKey,
                      const std::function<bool(const QString&, const QString&, const QString&)>& stillMeet);
