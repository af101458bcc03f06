#pragma once

// Stock balances never travel: each computer keeps them from the stock movements it holds. This
// rule is the one place that moves a balance for the synchronisation: every movement written here
// (pulled, or written by a rule itself: a take-back's reversal, a received line that follows the
// account's product, the account's copy of a one-time row) adds its quantity in minus quantity
// out to the balance of its product, warehouse and variant, made at 0 when there is none, in the
// movement's own savepoint, so that the movement and its balance are written together or not at
// all. A movement written whole in place of another here first takes the other's quantity off
// the other's balance; an update of a known movement moves nothing (its table refuses a change of
// what it moved).

#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

class AppDatabase;

class StockBalances final : public SyncRule
{
public:
    StockBalances(AppDatabase& database, SystemClock clock);

    const char* name() const override { return "stock_balances"; }
    bool concerns(const Table& table) const override;
    void afterWrite(PulledPage& page, PulledRow& row) override;

private:
    AppDatabase& m_database;
    SystemClock m_clock;
};
