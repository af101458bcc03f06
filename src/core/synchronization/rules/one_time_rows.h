#pragma once

// The rows two computers made under one id: a one-time change made on each (one_time_change.h),
// or a row whose id is derived from its unique key (an attendance of one employee and day). The
// second computer to send its row is refused by the account, which holds the first; when the two
// differ only in the circumstances of their writing — when (date-times), by whom (a "…_by" or
// user column), in which till session, under which computer's document number, with which note
// typed — they are one event: the account's copy stands on both and nothing is left to settle.
// Any other difference (an attendance marked present here and absent there, another amount) is
// a conflict for the person, settled with « Comparer ».
// Two rules come before these rows' (sync_rules.cpp): the cash a till moved for such a change
// keeps its own drawer (till_money_twice.h), and a bill whose two versions differ in more than
// circumstances is taken whole and told (whole_documents.h).
//
// The account's copy replaces this computer's row as a whole (takeAccountCopy, through the
// applier's writeCopy): the rows a one-time change writes are mostly ledger rows whose date may
// never be updated (a stock movement, a payment), and a replacement fires no update rule. A table
// whose rows keep something up to date when one is removed (a search index) takes the copy as an
// ordinary update, and so does a copy that meets another row here on one of its table's unique
// keys: the replacement would remove that row, where the applier ends such a meeting as it ends
// it for every pulled row (merged by its rule, or refused with the row that holds the key).
//
// A row this computer changed after the version the account refused (cancelled here before the
// two computers met) keeps that change on top of the copy: the copy's values where this
// computer's row still holds what it pushed, its own where it changed them since, sent again as
// one change above both versions in place of those still waiting. The push never sends a later
// change of such a row in the batch that carries an earlier one (endsBatchBefore), so the
// account never holds this computer's own circumstances, which the others could not take: a
// validated row changes no date once written. An earlier version refused by an account's copy
// that the row here has become since (cancelled on both) settles alike: the copy stands whole.

#include "core/synchronization/rules/sync_rule.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class AppDatabase;
class ConflictDiff;
class SyncedTables;
struct TableColumn;

// Whether `column` only says when (a date-time), where or by whom a row was written (a "…_by" or
// user column, its till session), under which computer's number (a "…_number" column, a
// payment's reference, which names the document by this computer's own number: « Annulation
// DEP-… »), with which note typed. A removal is one only as `removal` says: the one-time rows
// count a row removed on one computer and live on the other as two events.
enum class Removal { circumstance, event };
bool isCircumstance(const TableColumn& column, Removal removal);

class OneTimeRows final : public SyncRule
{
public:
    OneTimeRows(AppDatabase& database, const ConflictDiff& diff);

    const char* name() const override { return "one_time_rows"; }
    // Nothing to do with pulled rows: only a push the account refused.
    bool concerns(const Table&) const override { return false; }
    // madeTwice(), for the pushed row's id: what was pushed, or the row as it is here when it
    // changed since (pushed at version 1 and cancelled since, as the account's copy was).
    bool settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                     const nlohmann::ordered_json& server) const override;
    // Writes the account's copy of the row over this computer's own, in the push's transaction
    // (foreign keys deferred). Returns false, writing nothing, when the copy names a row this
    // computer does not hold yet, meets another row here on a unique key, or the table keeps
    // something up to date on removal: the push then applies the copy as any pulled change.
    // A row this computer changed after the version it pushed keeps that change on the copy.
    bool takeAccountCopy(SyncedTables& tables, RowWriter& rows, const RemoteChange& copy, const nlohmann::ordered_json& pushed) override;
    // A row under a derived id that this computer has not changed since it pushed it, refused by
    // a copy that differs in more than circumstances (made there, then cancelled there before
    // this computer sent its own): the conflict stays to compare, and the copy is taken whole
    // all the same, as the applier could not write it over a validated row whose date differs.
    bool takesRefusedCopy(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed) const override;
    // A batch of the push carries at most one change of a row under a derived id: the account may
    // hold that row as another computer made it, so a later change made here is sent only once
    // the earlier one's verdict is known, on top of the account's copy, never with this
    // computer's own circumstances that the other computers could not take.
    void startBatch() override { m_inBatch.clear(); }
    bool endsBatchBefore(const QString& entityType, const QString& entityId) override;

    // Whether a change of `entityId` refused by the account is that same row (made, or changed by
    // the same step of one change, on both): `pushed` (the queued payload) and `server` (the
    // account's answer object, with its "payload") differ in nothing but circumstances.
    bool madeTwice(SyncedTables& tables, const QString& entityType, const QString& entityId,
                   const nlohmann::ordered_json& pushed, const nlohmann::ordered_json& server) const;

private:
    // This computer's row `entityId` in payload form, when it changed after the version `pushed`
    // carries; none otherwise (not a derived id, no such row, no later version).
    std::optional<nlohmann::ordered_json> changedSincePushed(SyncedTables& tables, const QString& entityType,
                                                             const QString& entityId, const nlohmann::ordered_json& pushed) const;
    AppDatabase& m_database;
    const ConflictDiff& m_diff;
    QSet<QString> m_inBatch;                         // the derived rows the push's batch carries, by entity
};
