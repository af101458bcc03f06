#pragma once

// The same order lines billed on two computers apart: each computer made a sale of them. Each
// sale line names the order line it bills (sale_items.restaurant_order_item_id), so every
// computer that holds two live sales billing one order line sees the double bill, whoever made
// them, and applies one rule alike from the rows present once a page is written: the bill with
// the smaller id stands, the other yields (sales sharing lines are taken in the order of their
// ids: a sale yields to the first standing one it shares a line with).
//   - Every computer that holds both takes the yielding bill back itself, so that nothing waits
//     for the computer that made it: the sale, its payments and their links are stored as they
//     end (marked deleted as of the sale's date, not queued: every computer derives the same),
//     and each unit that left stock comes back by an "adjustment" movement of the sale whose id
//     and date come from the movement it reverses, queued: any computer that writes it writes the
//     same row, once. A computer that joins later holds one live sale.
//   - Every such computer also settles the bill's order lines and tells its user, from the rows
//     present once the page is written, whoever made the bill: its lines name the bill that
//     stands, each the standing bill's line that bills it. A line the standing bill lacks (the
//     two bills chose different lines) is to bill again: its order is open again (or, when its
//     table holds another open order here, the line joins that one), and an order left with
//     nothing to bill is billed as of the standing bill's date. The computer that made the
//     yielding bill queues these changes; any other stores the same values as the rows end, their
//     versions kept, until the maker's rows come: so the remaining computers, and one that joins
//     later, hold the line open to bill without the maker. The notice, in French under an id
//     derived from the bill (written once), names the lines then left to bill and the orders that
//     hold them. Money taken in cash keeps its cash movement: it is really in the drawer, and the
//     notice asks to hand it back or explain it. Each row the rule queues in a page goes out
//     once, as the page leaves it. The maker's settling, sent late (it took its bill back, then
//     stayed away), gives way at the account to what a person did since with the line opened
//     again (billed again elsewhere): the account's row is taken, with no conflict.
//   - An order line is one row for both bills: the account refuses the second computer's link.
//     The computer whose bill stands sends its link again as soon as the account refuses its own
//     (a push answered by the other's version), in the same run; a line pulled with the link of a
//     yielding bill keeps the standing one here. So the account's copy of every line names the
//     bill that stands once either computer that billed it has run after meeting the other.
// What a page ended stays ended: a bill that yielded does not stand again when the bill it
// yielded to yields in turn to one that comes later (three bills of one order made on three
// computers, each sharing lines with the next only, are the one case where the order in which
// they arrive matters).

#include "core/database/sql_value.h"
#include "core/synchronization/remote_change.h"
#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class AppDatabase;
class SyncedTables;
class Table;

class BillTakeBack final : public SyncRule
{
public:
    BillTakeBack(AppDatabase& database, SystemClock clock);

    const char* name() const override { return "bill_take_back"; }
    bool concerns(const Table& table) const override;
    void preparePage(PulledPage& page) override { prepare(page.tables, page.changes); }
    // An order line the page brings with the links of two bills, or linked then opened again to
    // bill, is written once, at its last change: its earlier link may name a bill that yields,
    // which the line could not leave once written.
    RowStep beforeWrite(PulledPage&, PulledRow& row) override
    {
        if (const auto last = m_lastLineChange.constFind(row.change.entityId);
            last != m_lastLineChange.constEnd() && last.value() != &row.change)
            return RowStep::skip;
        adjust(row.table, row.change.entityId, row.values, row.stored);
        return RowStep::write;
    }
    void finishPage(PulledPage& page) override { finish(page); }
    // This computer's settling of an order line or order of a bill taken back here (the line
    // opened again to bill, its order open again), refused by a later change at the account (the
    // line billed again on another computer while this one was away): the account's row is taken,
    // no conflict offered, since every computer derived that settling alike.
    bool settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                     const nlohmann::ordered_json& server) const override;
    // The account's copy it settled, naming a sale not here yet: this computer's row waits for it
    // (the pull that follows brings the sale and the row); else the applier writes it.
    bool takeAccountCopy(SyncedTables& tables, RowWriter& rows, const RemoteChange& copy, const nlohmann::ordered_json& pushed) override;

    // Before any row of the page is written: settles each pulled order line billed here by
    // another sale, so that a line may move to the bill that stands. Reads nothing more for a
    // page without order lines.
    void prepare(SyncedTables& tables, const std::vector<RemoteChange>& changes);
    // Before a pulled row is written (`stored`: the row here, if any): a row of a yielding bill
    // stays as it ends, and a line or order that names a yielding bill names the bill that stands.
    void adjust(const Table& table, const QString& id, ColumnValues& values, const SqlRow* stored);
    // Once the page's rows are written: every bill the page touched that yields to another here
    // is taken back, and the order lines of the yielding bills name the bills that stand.
    void finish(PulledPage& page);

    // The bill that `saleId` yields to, from the sales here that bill its order lines; empty
    // when it stands (or bills no order line).
    QString standingOf(const QString& saleId);

private:
    struct Link {
        QString sale;
        QString saleItem;
    };
    struct Relink {
        QString sale;
        QString standing;
        bool queued = false;  // the computer that made the yielding bill: its links are queued
        QStringList orders;   // the orders its lines belonged to when it was taken back
    };
    struct Changed {
        QString table;
        QString entity;
        QString id;
    };
    // The yielding bill `saleId` decided in this page: ended here, its lines to relink.
    void yieldTo(const QString& saleId, const QString& standing);
    // The sale, its payment links and payments marked deleted as of the sale's date, unqueued.
    void endSale(const QString& saleId);
    // Each unit the yielding sale took out of stock comes back, under an id derived from its movement.
    void reverseStock(PulledPage& page, const QString& saleId);
    // The notice of the bill taken back, written once, naming the lines it left to bill.
    void writeNotice(const QString& saleId, const QString& standing);
    QStringList ordersOf(const QString& saleId) const;
    void relink(const Relink& relinked);
    // An order of a bill taken back here: open while a line is left to bill, billed as of the
    // standing bill's date once none is; `sent` as by write().
    void settleOrder(const QString& orderId, const QString& standing, bool sent);
    // The links and orders of a bill taken back, settled alike on every computer: the computer
    // that made the bill sends them as its changes (`sent`, see change()); any other stores them
    // as they end, its version and date kept, until the maker's rows come, so that every computer
    // that derives them holds the same row.
    void write(bool sent, const QString& table, const QString& entity, const QString& id, const QString& assignments,
               const SqlParams& params = {});
    // Writes `assignments` (bound to `params`) on the row `id` of `table` as a change of this
    // computer, sent once the page ends: its version goes up once a page, however many of the
    // rule's writes touch it.
    void change(const QString& table, const QString& entity, const QString& id, const QString& assignments = {},
                const SqlParams& params = {});
    // The sales the page's rows belong to that bill an order line another sale bills too.
    QStringList contestedSales(const std::vector<RemoteChange>& changes);

    AppDatabase& m_database;
    SystemClock m_clock;
    QHash<QString, QVariant> m_endedRows;  // pulled row id → the deleted_at it is stored with
    QHash<QString, QString> m_standingOf;  // yielding sale decided in this page → the sale that stands
    QHash<QString, QString> m_verdicts;    // sale → the sale it yields to ("" stands), as worked out
    QHash<QString, Link> m_keptLines;      // order line → the standing link it keeps here
    QHash<QString, Link> m_pulledLinks;    // order line → the page's last link of it
    QHash<QString, const RemoteChange*> m_lastLineChange;  // line linked to two bills in the page → its last change
    QHash<QString, QString> m_awaited;     // pulled sale not here yet → the bill its lines keep here
    QSet<QString> m_resent;                // lines kept on the bill here, sent again
    QSet<QString> m_orders;                // orders whose lines the rule settled in this page
    std::vector<Relink> m_relinks;
    std::vector<Changed> m_changed;        // rows the rule changed in this page, in the order it did
    QSet<QString> m_changedIds;
    QHash<QString, QStringList> m_leftLines;  // yielding sale → its lines the standing bill lacks, relinked in this page
};
