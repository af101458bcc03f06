#pragma once

// One unit of a sale handed back on two computers apart: each computer recorded a return that
// fits what it knew, and together they return more than was sold. Every computer applies one
// rule alike: the return with the smaller id stands, the other is taken back.
//   - The computer that made the yielding return takes it back itself, as a local change queued
//     for every computer: the return, its refund payment and that payment's link to the sale are
//     marked deleted (so neither the sale nor its credit counts them), so are the loyalty points it
//     took from the customer, each restocked unit leaves stock again by an "adjustment" movement of
//     the return, and a notice in French says what was taken back. A refund paid in cash keeps its cash movement: the money really left the drawer,
//     so the session's expected balance still counts it and the notice asks to settle it.
//   - Any other computer stores the yielding return as it ends (marked deleted as of its date,
//     not queued) and writes the movements that undo its restock itself, queued: their ids and
//     dates come from the movements they reverse, so every computer that writes them writes the
//     same rows, and the stock is right even when the computer that made the return never
//     synchronises again. It receives the rest of the take-back from that computer.
// A return travels as several rows (its refund and the refund's link, the return, its lines, its
// restock), which the pull may bring in several pages, a run maybe cut between two of them. It is
// judged when its lines come, from the rows present by then: its rows that came earlier, written
// as they stood, are stored as they end with those of the page, so that its lines are written
// with it (a line of a return that stands here beyond what was sold is refused by the schema);
// its restock that comes later is undone in the page that brings it. Whatever the pages held,
// every computer ends with the same rows.
// So after the runs every computer holds the same returns, payments and movements, with one refund.

#include "core/database/sql_value.h"
#include "core/synchronization/remote_change.h"
#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class AppDatabase;
class SyncedTables;
class Table;

class ReturnTakeBack final : public SyncRule
{
public:
    ReturnTakeBack(AppDatabase& database, SystemClock clock);

    const char* name() const override { return "return_take_back"; }
    bool concerns(const Table& table) const override;
    // prepare(), its sales noted for a recount and its returns settled for the refusal of a
    // return beyond what was sold.
    void preparePage(PulledPage& page) override;
    // adjust().
    RowStep beforeWrite(PulledPage& page, PulledRow& row) override;
    // A restock pulled for a return already ended here is noted to be undone by finishPage.
    void afterWrite(PulledPage& page, PulledRow& row) override;
    // Another computer's returns that yield in this page have their restock undone here too
    // (reverseRestock), so that nothing waits for the computer that made them.
    void finishPage(PulledPage& page) override;

    // Before any row of the page is written: settles each pulled return line beyond what is left
    // of its sale line (the returns here and the page's earlier returns counted). Takes back this
    // computer's yielding returns at once, stores other computers' here as they end, and notes the
    // page's yielding returns for adjust(). Returns the sales whose returns changed. Reads nothing
    // more for a page without return lines.
    QStringList prepare(PulledPage& page);
    // Before a pulled row is written: a row of a yielding return (the return, its refund payment,
    // the payment's link) is stored as it ends.
    void adjust(const Table& table, const QString& id, ColumnValues& values) const;
    // The returns the last prepare() took back or stored as they end.
    const QSet<QString>& ended() const { return m_ended; }

private:
    struct Competitor {
        QString returnId;
        qint64 quantity = 0;
    };
    // What the sale line sold, here or in the page; none for a line found in neither.
    std::optional<qint64> soldOf(const QString& saleItemId);
    // What the returns that stand hand back of the line: those here and the page's earlier ones.
    qint64 returnedOf(const QString& saleItemId, const QHash<QString, std::vector<Competitor>>& pageStanding);
    std::vector<Competitor> localReturnsOf(const QString& saleItemId);
    // This computer's return, taken back as a queued local change, with its notice.
    void takeBack(PulledPage& page, const QString& returnId, const QString& standingNumber);
    // What of a return its take-back reads: its date, its refund payment, its sale.
    struct ReturnRows {
        QVariant date;
        QString payment;
        QString sale;
    };
    // A pulled "reverse" row of the loyalty ledger of a return that no longer stands here is
    // stored as it ends, as of the return's date: the customer gets the points back.
    void endPointsOfEnded(ColumnValues& values);
    // Another computer's return stored here as it ends (marked deleted as of its date), waiting
    // for its take-back: the return, its refund and the refund's links to the sale, the points it
    // took from the customer, those here
    // now and those still to come in this page alike, whichever page brought which. `inPage`:
    // the return as the page holds it. Returns its sale; none when the return is neither in the
    // page nor here.
    std::optional<QString> storeEnded(const QString& returnId, const std::optional<ReturnRows>& inPage = std::nullopt);
    // Each restocked unit of the return leaves stock again, by an "adjustment" movement of the
    // return whose id and date come from the movement it reverses: any computer that writes it
    // writes the same row, once.
    void reverseRestock(PulledPage& page, const QString& returnId);

    AppDatabase& m_database;
    SystemClock m_clock;
    QSet<QString> m_ended;              // returns taken back in this page (here or pulled)
    QStringList m_storedEnded;          // other computers' returns among them
    QHash<QString, QVariant> m_endedRows;  // pulled row id → the deleted_at it is stored with
    QHash<QString, qint64> m_pageSold;     // the page's sale lines → their quantity
    QHash<QString, QStringList> m_pageLinks;  // the page's payments → their links to a sale
};
