#pragma once

// Two orders opened on one dining table on two computers apart: the schema keeps one open order
// per table, and each computer would refuse the other's. Instead they merge, by one rule that
// every computer applies alike: the order with the smaller id (the first opened, ids growing with
// time) stays open; the other is cancelled "Réunie à la commande {n} de la même table.", names the
// order it joined (merged_into), and its lines and kitchen tickets move to the order that stays. Only the computer that opened the order
// that yields writes its cancellation and the moves of its lines, queued like any local change,
// also of a line it pulls into it later; any other computer stores the yielding order cancelled
// at once and receives the moved lines from its owner. So no two computers write one row apart,
// and after the runs every computer holds the same rows, with no conflict to settle.
//
// A line (or ticket) of the yielding order changed on another computer while its owner moves it:
// both bump the row from one version, so the second to reach the account is refused. That is no
// conflict to offer: a row changes order only by this merge, so the version in the order that
// yields carries the change and the other only the move. The change wins every field and the
// owner moves it again, as any line it pulls into that order: the refused computer sends its
// change anew (beside the server's version), or, being the owner, takes the server's change and
// moves it. Every computer ends with the line in the order that stays, carrying the change.

#include "core/database/sql_value.h"
#include "core/database/sync_queue_writer.h"
#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

#include <QString>

#include <nlohmann/json.hpp>

class AppDatabase;
class SqlRow;
class SyncedTables;
class Table;

class OpenOrderMerge final : public SyncRule
{
public:
    OpenOrderMerge(AppDatabase& database, SystemClock clock);

    const char* name() const override { return "open_order_merge"; }
    bool concerns(const Table& table) const override;
    // keepsLocalChange() of the account's copy after a refused push (done), else mergeBefore().
    RowStep beforeWrite(PulledPage& page, PulledRow& row) override;
    // merged() after an order that made a local one yield, then follow().
    void afterWrite(PulledPage& page, PulledRow& row) override;
    bool settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                     const nlohmann::ordered_json& server) const override
    {
        return settledByApplying(tables, entityType, pushed, server);
    }

    // Before the pulled order `orderId` is written with `values` (stored forms): when it is open
    // on a table that holds another open order here, either the pulled order yields (its values
    // become those of a cancelled order) or the local one does (it is cancelled here, queued).
    // Returns the id of the local order that yielded, whose lines are to follow (merged()).
    QString mergeBefore(const Table& orders, const QString& orderId, ColumnValues& values);
    // After the pulled order is written: the yielded order's lines and tickets move to it, queued.
    void merged(const QString& yielded, const QString& survivor);
    // After a pulled line or kitchen ticket is written: one that lands in an order this computer
    // merged away moves on to the order it joined, queued.
    void follow(const Table& table, const QString& rowId, const ColumnValues& values);

    // A push refused by the account (`server`: its answer's "server" object): whether it is the
    // move of such a line meeting a change of it from one version, so that applying the server's
    // copy settles it and no conflict is recorded.
    bool settledByApplying(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                           const nlohmann::ordered_json& server) const;
    // Before the server's copy `values` overwrites the local row after such a refusal: when the
    // local version is the one that carries the change, it is kept and queued again above the
    // server's version (true: nothing else to write); the owner moves it when it comes.
    bool keepsLocalChange(const Table& table, const SqlRow& local, const ColumnValues& values);

private:
    struct Follower {
        const char* table;
        const char* entity;
    };
    static const Follower followers[2];
    static const Follower* followerOf(const QString& table);

    void move(const Follower& follower, const QString& rowId, const QString& survivor);
    // Whether the line's two versions, at one version, are a move from one order to the other
    // and a change in the order moved from; that order (the yielding one) or empty.
    QString changedIn(const QString& orderA, qint64 versionA, const QString& orderB, qint64 versionB) const;

    AppDatabase& m_database;
    SystemClock m_clock;
    SyncQueueWriter m_queue;
    QString m_yielded;  // of the row being written: the local order that yielded to it
};
