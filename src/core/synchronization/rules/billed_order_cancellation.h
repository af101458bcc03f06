#pragma once

// A table's order cancelled at one till while another bills it: the bill stands on every computer
// (its money was taken and its stock went out), the cancellation yields and the person is told.
//
// Both tills wrote the order and its lines from one version: one as cancelled (the lines
// "cancelled" with the reason, the order "cancelled" with it), the other as billed (the lines
// naming the sale, the order "billed" naming it). Whatever the versions say, the billed version
// of a row stands:
//   - a computer that holds the row billed and meets it cancelled (pulled, or the account's copy
//     after its own push was refused) keeps its own and sends it again above both versions;
//   - a computer that holds it cancelled and meets it billed writes the billed one, whatever the
//     versions; the account's copy of a billed order whose sale is not here yet waits for the
//     pull of the same run, which brings the sale with it (never « Élément lié absent »).
// The order that stands keeps the cancellation's reason (`cancel_reason`, which a billed order
// otherwise never holds): whichever till sends first, the one that meets the other's version
// writes the billed order with the reason and sends it again, so that every computer holds the
// same row and knows that a cancellation yielded to the bill. A push refused for that meeting is
// no conflict to offer. Each computer that held the order reads a notice about it once, when the
// order comes or stays billed with a reason, closed with « Vu »: the bill stands, and cancelling
// its sale is how to undo it.

#include "core/database/sync_queue_writer.h"
#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

#include <QString>

class BilledOrderCancellation final : public SyncRule
{
public:
    BilledOrderCancellation(AppDatabase& database, SystemClock clock);

    const char* name() const override { return "billed_order_cancellation"; }
    bool concerns(const Table& table) const override;
    RowStep beforeWrite(PulledPage& page, PulledRow& row) override;
    void afterWrite(PulledPage& page, PulledRow& row) override;
    bool settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                     const nlohmann::ordered_json& server) const override;

private:
    void tell(const QString& orderId);

    AppDatabase& m_database;
    SystemClock m_clock;
    SyncQueueWriter m_queue;
    QString m_resendTable;  // the row kept billed here, to send again once written
    QString m_resendEntity;
    QString m_resend;
    QString m_told;  // the order whose cancellation yielded, told once written
};
