#pragma once

// One waiting line of an order sent to the kitchen on two computers apart: each made a kitchen
// ticket and put the line on it, from one version of the line. Every computer applies one rule
// alike, whatever the versions: a line's ticket, when its two versions name two, is the one with
// the smaller id, and the dish as sent on it (product, portions, price, tax) stands with it. The
// computer that holds the smaller one writes the other's other fields on it and sends the line
// again above the account's version; the one that holds the larger takes the smaller, with its
// dish (the frozen-line rule lets a sent line change its dish only together with such a move).
// A ticket left with no line is taken back (marked deleted, queued) by the computer that made
// it; the others store it as it ends. Nothing is offered as a conflict: a line only ever
// changes ticket by this rule, the kitchen having seen it on both tickets.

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

class KitchenSends final : public SyncRule
{
public:
    enum class Step {
        ordinary,  // not such a line: versions decide as for any row
        write,     // `values` to be written whatever the versions (maybe changed)
        skip,      // nothing to write: the local version goes out, or the standing ticket is still to come
    };

    KitchenSends(AppDatabase& database, SystemClock clock);

    const char* name() const override { return "kitchen_sends"; }
    bool concerns(const Table& table) const override;
    // decide() for a line stored here; a "write" takes the line out of the versions' hands.
    RowStep beforeWrite(PulledPage& page, PulledRow& row) override;
    // resend(), for the row its beforeWrite saw (none for a row a rule wrote itself).
    void afterWrite(PulledPage&, PulledRow& row) override
    {
        if (!row.writtenBy)
            resend();
    }
    bool settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                     const nlohmann::ordered_json& server) const override
    {
        return settledByApplying(tables, entityType, pushed, server);
    }

    // Before the pulled (or, with `force`, after a refused push, the account's) version `values`
    // of a row replaces `local`, stored at `version`.
    Step decide(const Table& table, const SqlRow& local, ColumnValues& values, qint64 version, bool force);
    // After that write: the line kept on this computer's ticket is sent again, a ticket of this
    // computer left empty is taken back.
    void resend();

    // A push of a line refused because the account holds it on another ticket than this
    // computer now does: no conflict, the account's copy is applied under the rule above.
    bool settledByApplying(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                           const nlohmann::ordered_json& server) const;

private:
    void takeBackIfEmpty(const QString& ticketId);

    AppDatabase& m_database;
    SystemClock m_clock;
    SyncQueueWriter m_queue;
    QString m_resend;   // the line to send again after the write, above both versions
    QString m_emptied;  // the ticket the line left
};
