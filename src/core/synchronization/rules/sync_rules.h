#pragma once

// Every synchronisation rule, in the one order in which they are asked (sync_rules.cpp says why).
// The applier, the push and the conflict resolver ask this registry; none of them names a rule.

#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

#include <QHash>

#include <memory>
#include <vector>

class SyncRules final
{
public:
    SyncRules(AppDatabase& database, SystemClock clock);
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
    SyncRule* settlesPush(SyncApplier& applier, const QString& entityType, const nlohmann::ordered_json& pushed,
                          const nlohmann::ordered_json& server) const;
    // The first rule that takes the account's copy of a refusal no rule settles, or none (the
    // applier writes it).
    SyncRule* takesRefusedCopy(SyncApplier& applier, const QString& entityType, const nlohmann::ordered_json& pushed) const;
    bool settlesDifference(const QString& table, const QString& column, const QString& local, const QString& remote) const;
    void finishPull(const QDateTime& now);

    // The rules' names, in their order.
    std::vector<const char*> names() const;

private:
    // The rules whose row hooks concern the table, in order; worked out once per table.
    const std::vector<SyncRule*>& rowRules(const Table& table);
    // The rule's place in the order, by its name (a rule may hold a copy of another, as the till
    // money holds the one-time rows': the copy takes that rule's place).
    size_t position(const SyncRule& rule) const;

    std::vector<std::unique_ptr<SyncRule>> m_rules;
    QHash<const Table*, std::vector<SyncRule*>> m_byTable;
};
