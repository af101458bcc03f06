#pragma once

// The rows two computers made under one id: a one-time change made on each (one_time_change.h),
// or a row whose id is derived from its unique key (an attendance of one employee and day). The
// second computer to send its row is refused by the account, which holds the first; when the two
// differ only in the circumstances of their writing — when (date-times), by whom (a "…_by" or
// user column), in which till session, under which computer's document number, with which note
// typed — they are one event: the account's copy stands on both and nothing is left to settle.
// Any other difference (an attendance marked present here and absent there, another amount) is
// a conflict for the person, settled with « Comparer ».
//
// The account's copy replaces this computer's row as a whole (takeAccountCopy): the rows a
// one-time change writes are mostly ledger rows whose date may never be updated (a stock
// movement, a payment), and a replacement fires no update rule. A table whose rows keep
// something up to date when one is removed (a search index) takes the copy as an ordinary update.

#include <QString>

#include <nlohmann/json.hpp>

class AppDatabase;
class SyncApplier;

namespace one_time_rows {

// Whether `id` is derived (a name-based id, the same on every computer), not drawn at random.
bool isDerivedId(const QString& id);

// Whether `column` only says when, where or by whom a row was written (`dateTime`: its type is a date-time).
bool isCircumstance(const QString& column, bool dateTime);

// Whether a change of `entityId` refused by the account is that same row (made, or changed by
// the same step of one change, on both): `pushed` (the queued payload) and `server` (the
// account's answer object, with its "payload") differ in nothing but circumstances.
bool madeTwice(AppDatabase& database, SyncApplier& applier, const QString& entityType, const QString& entityId,
               const QString& pushed, const QString& server);

// Writes the account's copy `payload` (at `version`) of the row `entityId` over this computer's
// own, in the caller's transaction (foreign keys deferred). Returns false, writing nothing, when
// the copy names a row this computer does not hold yet or the table keeps something up to date
// on removal: the caller then applies the copy as any pulled change.
bool takeAccountCopy(AppDatabase& database, SyncApplier& applier, const QString& entityType, const QString& entityId,
                     qint64 version, const nlohmann::ordered_json& payload);

} // namespace one_time_rows
