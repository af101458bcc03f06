#pragma once

// A bill made twice by one one-time change (a stay checked out at two desks, a quote or a work
// order invoiced on two computers) is one document under derived ids on every computer, and it
// is taken whole or not at all: header, lines and invoice row, and with them the number. When the
// second computer's own bill differs from the account's in more than the circumstances of its
// writing (its lines taxed at this computer's usual rate, another computer's rate there), no
// column of it is offered to « Comparer », where keeping one row's value would leave a bill whose
// lines do not add up to its own totals or an invoice row under another number than its sale:
// the account's copy of each row is taken whole (as the one-time rows take it), and this
// computer is told once per bill what its own version said: its header, each of its lines and
// its invoice row, whichever of them differed, in one notice.

#include "core/synchronization/rules/one_time_rows.h"
#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

#include <QStringList>

class WholeDocuments final : public SyncRule
{
public:
    WholeDocuments(AppDatabase& database, const ConflictDiff& diff, SystemClock clock);

    const char* name() const override { return "whole_documents"; }
    bool concerns(const Table&) const override { return false; }
    // A row of a bill under a derived id, refused by the account's copy of that bill.
    bool settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                     const nlohmann::ordered_json& server) const override;
    bool takeAccountCopy(SyncedTables& tables, RowWriter& rows, const RemoteChange& copy, const nlohmann::ordered_json& pushed) override;

private:
    // The notice about the bill `sale` made twice (its standing number, when known from the
    // account's copy of its header), with what one more of its rows said here.
    void tell(const QString& sale, const QString& standingNumber, const QStringList& differences);

    AppDatabase& m_database;
    const ConflictDiff& m_diff;
    SystemClock m_clock;
    OneTimeRows m_oneTime;
};
