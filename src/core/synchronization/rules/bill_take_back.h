#pragma once

// The same order lines billed on two computers apart: each computer made a sale of them, and
// each refuses the other's link from the lines, so two sales stand for one bill. Every computer
// applies one rule alike, known from the lines' links: the bill with the smaller id stands, the
// other is taken back.
//   - The computer that made the yielding bill takes it back itself, as a local change queued for
//     every computer: the sale, its payments and their links are marked deleted, each unit that
//     left stock comes back by an "adjustment" movement of the sale, the order and its lines point
//     to the bill that stands, and a notice in French says so. Money taken in cash keeps its cash
//     movement: it is really in the drawer, and the notice asks to hand it back or explain it.
//     A line the standing bill lacks (the two bills chose different lines) is to bill again: its
//     order is open again (or, when its table holds another open order here, the line joins that
//     one), an order left with nothing to bill is billed, and the notice names those lines.
//   - A pulled sale does not say which lines it bills: the computer whose bill yields learns of
//     the other only from a line that names it. So the computer whose bill stands sends its link
//     again as soon as the account refuses its own (a push answered by the other's version), in
//     the same run, and the other takes its bill back at its next run: quiet within three runs
//     whichever computer synchronises first.
//   - Any other computer stores the yielding bill as it ends (marked deleted as of its date, its
//     lines kept on the bill that stands) and receives the take-back from the computer that made it.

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
class SyncApplier;
class Table;

class BillTakeBack final : public SyncRule
{
public:
    BillTakeBack(AppDatabase& database, SystemClock clock);

    const char* name() const override { return "bill_take_back"; }
    bool concerns(const Table& table) const override;
    void preparePage(PulledPage& page) override { prepare(page.applier, page.changes); }
    RowStep beforeWrite(PulledPage&, PulledRow& row) override
    {
        adjust(row.table, row.change.entityId, row.values);
        return RowStep::write;
    }
    void finishPage(PulledPage&) override { finish(); }

    // Before any row of the page is written: settles each pulled order line billed here by
    // another sale. Reads nothing more for a page without order lines.
    void prepare(SyncApplier& applier, const std::vector<RemoteChange>& changes);
    // Before a pulled row is written: a row of a yielding bill is stored as it ends, and a line or
    // order that names a yielding bill names the bill that stands.
    void adjust(const Table& table, const QString& id, ColumnValues& values) const;
    // Once the page's rows are written (the bill that stands among them): the order and lines of
    // a yielding bill here name the bill that stands.
    void finish();

private:
    struct Link {
        QString sale;
        QString saleItem;
    };
    struct Relink {
        QString sale;
        QString standing;
        bool queued = false;
        QString notice;       // the notice of this computer's bill taken back
        QStringList orders;   // the orders its lines belonged to when it was taken back
    };
    // This computer's bill, taken back as a queued local change, with its notice.
    void takeBack(const QString& saleId, const QString& standing, const QString& standingNumber);
    // Another computer's bill stored here as it ends.
    void storeEnded(const QString& saleId);
    void relink(const Relink& relinked);
    // An order of a bill taken back here: open while a line is left to bill, billed once none is.
    // Returns the number of the order its lines left to bill are on, empty when there are none.
    QString settleOrder(const QString& orderId);
    void appendToNotice(const QString& notice, const QString& sentence);
    void queueRow(const QString& table, const QString& entityName, const QString& id, bool created = false);

    AppDatabase& m_database;
    SystemClock m_clock;
    QHash<QString, QVariant> m_endedRows;  // pulled row id → the deleted_at it is stored with
    QHash<QString, QString> m_standingOf;  // yielding sale → the sale that stands
    QHash<QString, Link> m_keptLines;      // order line → the standing link it keeps here
    QHash<QString, Link> m_pulledLinks;    // order line → the page's last link of it
    QHash<QString, QString> m_awaited;     // pulled sale not here yet → the bill its lines keep here
    QSet<QString> m_resent;                // lines kept on the bill here, sent again
    QSet<QString> m_orders;                // orders whose lines the rule settled in this page
    std::vector<Relink> m_relinks;
    QString m_device;
};
