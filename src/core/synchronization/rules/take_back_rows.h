#pragma once

// The rows a take-back writes on the computer that made the document it takes back (a return, a
// bill, a production completion): the stock movements that undo the document's own, and the
// notice the person reads on the synchronisation screen and closes with « Vu ».

#include <QDateTime>
#include <QString>
#include <QVariant>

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
QString writeTakeBackNotice(AppDatabase& database, const QDateTime& now, const QString& table, const QString& entityType,
                         const QString& id, const QString& reason, const QString& noticeId = {});
