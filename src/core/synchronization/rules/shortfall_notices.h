#pragma once

// Two counters that sell the last units of one article, or the last boxes of one lot, before
// they synchronise: each sold what it saw, and together they took more than there was. Nothing
// is refused or undone (the goods left); each computer that receives the other's movement — a
// sale, a stock count, a loss, any movement out — sees the stock, or the lot's ledger, fall below
// zero, and says so to the person in a notice about the article or the lot, closed with « Vu »,
// once when the figure crosses 0. Whatever took it there, every computer that holds the figure
// is told: the one that counted the lot hears of the sale, the one that sold hears of the count.
// The stock balance keeps its ledger's sum, below zero included; a lot stores what its ledger
// holds, never below 0 (BatchLedger::heldByLedger), alike on every computer.

#include "core/database/sql_value.h"
#include "core/synchronization/rules/sync_rule.h"

#include <QString>

class AppDatabase;

class ShortfallNotices final : public SyncRule
{
public:
    explicit ShortfallNotices(AppDatabase& database);

    const char* name() const override { return "shortfall_notices"; }
    bool concerns(const Table& table) const override;
    // Only a pulled new movement takes a figure below zero here.
    void afterWrite(PulledPage&, PulledRow& row) override;

    // After a pulled row of `table` was inserted with `values` (stored forms), its stock balance
    // or lot ledger included: a movement that took the stock or the lot below zero is told.
    void inserted(const QString& table, const ColumnValues& values);

private:
    void _stock(const ColumnValues& values);
    void _lot(const ColumnValues& values);

    AppDatabase& m_database;
};
