#pragma once

// One held ticket taken up on two tills apart: each till finished a sale from the same cart. The
// take-up itself happens once (the ticket's status row is the same on every computer), but both
// sales stand, since each moved goods and took money; nothing tells which the customer paid. A
// sale names the ticket it finished, so every computer that holds both sales tells the person,
// naming the two, that one is to be cancelled or refunded. The notice is the take-backs' kind
// (take_back_rows.h), its id derived from the two sales, so every computer writes the same one
// once; it closes itself at the end of the next pull once one of the two is cancelled.

#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

class HeldTicketSales final : public SyncRule
{
public:
    HeldTicketSales(AppDatabase& database, SystemClock clock);

    const char* name() const override { return "held_ticket_sales"; }
    bool concerns(const Table& table) const override;
    // A pulled sale that finished a held ticket: the other standing sales of that ticket.
    void afterWrite(PulledPage&, PulledRow& row) override;
    // The notices of pairs whose sales no longer both stand are closed.
    void finishPull(const QDateTime& now) override;

private:
    AppDatabase& m_database;
    SystemClock m_clock;
};
