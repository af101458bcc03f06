#pragma once

// The rows a take-back writes on the computer that made the document it takes back (a return, a
// bill, a production completion): the stock movements that undo the document's own, and the
// notice the person reads on the synchronisation screen and closes with « Vu ».

#include "core/database/sql_value.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

class AppDatabase;

// One "adjustment" movement of the document taken back, written pending with its stock balance
// (keyed as the applier keys a pulled movement's balance: no variant is the empty one).
struct TakeBackMovement {
    QString id;
    QVariant establishmentId;
    QVariant warehouseId;
    QVariant productId;
    QVariant variantId;
    QString referenceType;
    QString referenceId;
    qint64 quantityIn = 0;
    qint64 quantityOut = 0;
    QVariant unitCost;
    QVariant userId;
    QVariant notes;
    // The movement's date as stored; none: the moment it is written. A take-back that any
    // computer may write dates it from what it reverses, so that two computers write one row.
    QVariant movementDate = {};
};

// `now` as the database stores it (row_codec::toSql): the movement's date and its balance's.
void writeTakeBackMovement(AppDatabase& database, const QVariant& now, const TakeBackMovement& movement);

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
