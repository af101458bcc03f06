#pragma once

// A reason typed by a person is never dropped: one purchase cancelled on two computers apart,
// each with a reason of its own, ends cancelled once with both reasons in its notes, on every
// computer. The second computer to send its cancellation is refused by the account, whose copy
// holds the first reason; when the two versions differ in nothing but the notes the reasons were
// written into, this computer keeps the account's copy with its own reason added below, and sends
// it again at a version above both.

#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

class ConflictDiff;

class TypedReasons final : public SyncRule
{
public:
    TypedReasons(AppDatabase& database, const ConflictDiff& diff, SystemClock clock);

    const char* name() const override { return "typed_reasons"; }
    bool concerns(const Table&) const override { return false; }
    bool settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                     const nlohmann::ordered_json& server) const override;
    bool takeAccountCopy(SyncedTables& tables, RowWriter& rows, const RemoteChange& copy, const nlohmann::ordered_json& pushed) override;

private:
    AppDatabase& m_database;
    const ConflictDiff& m_diff;
    SystemClock m_clock;
};
