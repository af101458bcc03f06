#pragma once

// Every synchronisation rule, in the one order in which they are asked (sync_rules.cpp says why).
// The applier, the push and the conflict resolver ask this registry; none of them names a rule.
// The rules read tables and payloads through the applier's lookup (synced_tables.h) and compare
// two versions of a row through the registry's comparison (conflict_diff.h), which they receive.

#include "core/synchronization/conflict_diff.h"
#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class SyncRules final
{
public:
    SyncRules(AppDatabase& database, SyncedTables& tables, SystemClock clock);
    ~SyncRules();
    SyncRules(const SyncRules&) = delete;
    SyncRules& operator=(const SyncRules&) = delete;

    void preparePage(PulledPage& page);
    // The first rule that does not say "write" decides; every rule before it has seen the row.
    RowStep beforeWrite(PulledPage& page, PulledRow& row);
    // Every rule whose row hooks concern the row's table; for a row a rule wrote itself
    // (row.writtenBy), only those after that rule.
    void afterWrite(PulledPage& page, PulledRow& row);
    void finishPage(PulledPage& page);
    // The end of a page of one row that `writer` wrote itself outside any page (the account's
    // copy it took): the page hooks of the rules whose row hooks saw that row.
    void finishWrite(PulledPage& page, const Table& table, const SyncRule& writer);
    // The first rule that settles a push the account refused, or none (a conflict to offer); the
    // push hands that rule the account's copy once its verdicts are committed (takeAccountCopy).
    SyncRule* settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                          const nlohmann::ordered_json& server) const;
    // The first rule that takes the account's copy of a refusal no rule settles, or none (the
    // applier writes it).
    SyncRule* takesRefusedCopy(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed) const;
    bool settlesDifference(const QString& table, const QString& column, const QString& local, const QString& remote) const;
    // The state one version alone reached (the first rule that names one), or none.
    std::optional<ReachedState> reachedState(const QString& table, const ColumnValues& local, const ColumnValues& remote) const;
    // A person's choice of the row `rowId` of `table`, written by `write` in the caller's
    // transaction: the stored totals the row counted in before it and counts in after it are
    // recounted from their ledgers here, as a pull recounts them (a cash movement moved to another
    // session leaves the one it counted in), then every rule sees the row as it was and as it is.
    void writeChoice(const Table& table, const QString& rowId, const std::function<void()>& write);
    // The push's batches: startBatch before the first queued change of a batch, then, for each
    // queued change in order, whether it starts the next batch instead (a rule holds it back).
    void startBatch();
    bool endsBatchBefore(const QString& entityType, const QString& entityId);
    void finishPull(const QDateTime& now);

    // The rules' names, in their order.
    std::vector<const char*> names() const;

    // Two versions of a row compared as a person would choose between them, the rules' settled
    // differences left out: what the rules and the conflict resolver ask.
    const ConflictDiff& diff() const { return m_diff; }

private:
    ConflictDiff m_diff;  // before the rules, which hold it
    // The rules whose row hooks concern the table, in order; worked out once per table.
    const std::vector<SyncRule*>& rowRules(const Table& table);
    // The rule's place in the order, by its name (a rule may hold a copy of another, as the till
    // money holds the one-time rows': the copy takes that rule's place).
    size_t position(const SyncRule& rule) const;

    AppDatabase& m_database;
    std::vector<std::unique_ptr<SyncRule>> m_rules;
    QHash<const Table*, std::vector<SyncRule*>> m_byTable;
};
