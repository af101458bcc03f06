#pragma once

// A vehicle (or piece of equipment) has one open work order at a time: the workshop refuses a
// second at reception. Two computers apart can each receive it, and each ends with two open
// orders of the one vehicle. Both stay, on every computer, as they came; each computer that
// holds the two tells the person in a notice on the later order (the larger id) naming both, to
// deliver or cancel the one that is a duplicate. The notice closes itself on every computer once
// the vehicle no longer has both open (one delivered, cancelled or moved to another vehicle,
// here or elsewhere), or with « Vu ».
//
// Why not merge them as two open orders of one dining table merge (open_order_merge.h): the
// lines of a work order are not what guests asked for at one table, to be summed. Two people who
// received one car apart each entered the same job, so joining their parts and labour would
// invoice the customer twice; and each order carries what a move of lines cannot carry along —
// parts already out of stock under its own reference, deposits taken against it, a quote number
// given to the customer, its technicians' tasks and time, a status of its own (one may be in
// progress while the other is still open). Only a person can tell which order holds the true
// job; the workshop's own cancellation then brings the other's parts back and pays back its
// deposits, once, like any cancellation.

#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

#include <QSet>
#include <QString>

class AppDatabase;

class OpenWorkOrders final : public SyncRule
{
public:
    OpenWorkOrders(AppDatabase& database, SystemClock clock);

    const char* name() const override { return "open_work_orders"; }
    bool concerns(const Table& table) const override;
    // Notes the vehicle of a work order the page wrote.
    void afterWrite(PulledPage& page, PulledRow& row) override;
    // Tells each vehicle of the page that now holds two open orders (once per pair of orders).
    void finishPage(PulledPage& page) override;
    // Closes the notices of the pairs that no longer are both open.
    void finishPull(const QDateTime& now) override;

    // Closes, as settled, the open notices whose two orders are no longer both open on one
    // vehicle; returns how many.
    int settleEnded(const QDateTime& now);

private:
    void tell(const QString& assetId);

    AppDatabase& m_database;
    SystemClock m_clock;
    QSet<QString> m_assets;  // of the page being written
};
