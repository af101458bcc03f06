#pragma once

// The contract of a synchronisation rule: what a rule may do around the pulled rows the applier
// writes, and around a push the account refuses. Every hook does nothing unless the rule says
// otherwise; the registry (sync_rules.h) calls them in its one order.
//
//   preparePage     before any row of a page is written (a take-back decided from the page);
//   beforeWrite     before one row is written: the rule may change the values, keep the row
//                   from being written (skip), or settle it itself (done);
//   afterWrite      once the row is written, in the row's savepoint; also once a rule before
//                   this one wrote a row itself (row.writtenBy), with no beforeWrite of that row:
//                   what the rule learnt in its last beforeWrite is of another row;
//   finishPage      once every row of the page is written, in the page's transaction;
//   settlesPush     a push the account refused that is no conflict to offer: the account's copy,
//                   applied, settles it;
//   takeAccountCopy once the push's verdicts are committed, in a transaction of their own (foreign
//                   keys deferred), the account's copy of a push this rule settled, beside the
//                   payload pushed: the rule writes it itself (true), or leaves it to the applier
//                   as any forced copy;
//   takesRefusedCopy   a push the account refused that stays a conflict to offer, whose copy the
//                   rule still takes its own way (takeAccountCopy);
//   settlesDifference  two values of a column that are no difference for a person to choose;
//   reachedState    a state one version alone reached that no choice undoes (its columns are
//                   no choice, and the version that reached it keeps them);
//   afterChoice     once a person's choice rewrote a row, in the choice's transaction;
//   startBatch, endsBatchBefore
//                   the push's batches: a queued change the batch read so far may not carry
//                   with it starts the next batch;
//   finishPull      once the last page of a pull is written, in a transaction of its own.
//
// A rule reads tables and payloads through the applier's lookup (synced_tables.h), and writes a
// whole row itself through the applier's one write path (row_writer.h), which the page and the
// push hooks hand it; a rule that compares two versions of a row holds the registry's
// comparison (conflict_diff.h). No rule builds an applier, a resolver or a registry.
//
// A rule keeps what it learns of one row between its beforeWrite and its afterWrite, and of one
// page between its preparePage and its finishPage: the registry calls beforeWrite again for every
// row and preparePage for every page, so what it keeps never outlives them.

#include "core/database/sql_value.h"
#include "core/synchronization/conflict_diff.h"
#include "core/synchronization/remote_change.h"
#include "core/synchronization/rules/ledger_totals.h"
#include "core/synchronization/rules/pulled_documents.h"
#include "core/synchronization/rules/pulled_rules.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

class AppDatabase;
class RowWriter;
class SyncRule;
class SyncedTables;
class Table;

// One page being applied, shared by the rules.
struct PulledPage {
    SyncedTables& tables;                    // the applier's lookup of tables and payloads
    RowWriter& rows;                         // the applier's one write path of whole rows
    const std::vector<RemoteChange>& changes;
    bool force = false;                      // the account's copies after a refused push
    LedgerTotalsToRecount totals = {};       // the stored totals the page touched
    QSet<QString> settledDocuments = {};     // documents a take-back decided: never refused whole
    std::vector<RefusedDocument> refused = {};  // documents refused whole, before any row is written
};

// One pulled row on its way into its table.
struct PulledRow {
    Table& table;
    const RemoteChange& change;
    ColumnValues values = {};                // stored forms, in column order
    const SqlRow* stored = nullptr;          // the row as it is here; none for a new row
    const ColumnValues* changed = nullptr;   // after an update: the columns it wrote
    bool versionsDecide = true;              // false: written whatever the versions say
    std::optional<PulledRuleBreach> kept = {};  // a rule's breach, recorded beside the written row
    // The rule that wrote the row itself, whole (RowWriter::writeRow): only the rules after it
    // see the row, in their afterWrite alone, with no beforeWrite of it before.
    const SyncRule* writtenBy = nullptr;
};

enum class RowStep {
    write,  // go on: the next rule, then the write
    skip,   // nothing is written (the outcome is "skipped")
    done,   // the rule wrote what there was to write (the outcome is "updated")
};

class SyncRule
{
public:
    virtual ~SyncRule() = default;

    // The rule's one name, by which the merge policies name it (policies/merge_policies.h).
    virtual const char* name() const = 0;
    // Whether the row hooks have anything to do with rows of `table` (asked once per table).
    virtual bool concerns(const Table&) const { return true; }

    virtual void preparePage(PulledPage&) {}
    virtual RowStep beforeWrite(PulledPage&, PulledRow&) { return RowStep::write; }
    virtual void afterWrite(PulledPage&, PulledRow&) {}
    virtual void finishPage(PulledPage&) {}
    virtual bool settlesPush(SyncedTables&, const QString& /*entityType*/, const nlohmann::ordered_json& /*pushed*/,
                             const nlohmann::ordered_json& /*server*/) const
    {
        return false;
    }
    virtual bool takeAccountCopy(SyncedTables&, RowWriter&, const RemoteChange& /*copy*/, const nlohmann::ordered_json& /*pushed*/)
    {
        return false;
    }
    // A push the account refused that stays a conflict to offer, whose copy this rule still
    // takes its own way (takeAccountCopy) in place of the applier's write.
    virtual bool takesRefusedCopy(SyncedTables&, const QString& /*entityType*/, const nlohmann::ordered_json& /*pushed*/) const
    {
        return false;
    }
    virtual bool settlesDifference(const QString& /*table*/, const QString& /*column*/, const QString& /*local*/,
                                   const QString& /*remote*/) const
    {
        return false;
    }
    virtual std::optional<ReachedState> reachedState(const QString& /*table*/, const ColumnValues& /*local*/,
                                                     const ColumnValues& /*remote*/) const
    {
        return std::nullopt;
    }
    // `before`: the row as it was (none for a row the choice wrote anew); `after`: as the choice
    // and its recount left it.
    virtual void afterChoice(const Table&, const SqlRow* /*before*/, const SqlRow& /*after*/) {}
    virtual void startBatch() {}
    // Whether the queued change of `entityId` waits for the next batch, given the changes this
    // batch took since startBatch (each one the rule was asked about and did not hold back).
    virtual bool endsBatchBefore(const QString& /*entityType*/, const QString& /*entityId*/) { return false; }
    virtual void finishPull(const QDateTime& /*now*/) {}
};

// Whether this computer made the row `entityId`: its queue, which keeps every change it ever
// made, holds the row's creation. The one answer the rules use; a computer that joined later
// made none of the rows it received.
bool madeHere(AppDatabase& database, const QString& entityId);
