#pragma once

// Two orders opened on one dining table on two computers apart: the schema keeps one open order
// per table, and each computer would refuse the other's. Instead they merge, by one rule that
// every computer applies alike: the order with the smaller id (the first opened, ids growing with
// time) stays open; the other is cancelled "Réunie à la commande {n} de la même table.", and its
// lines and kitchen tickets move to the order that stays. Only the computer that opened the order
// that yields writes its cancellation and the moves of its lines, queued like any local change,
// also of a line it pulls into it later; any other computer stores the yielding order cancelled
// at once and receives the moved lines from its owner. So no two computers write one row apart,
// and after the runs every computer holds the same rows, with no conflict to settle.

#include "core/database/sql_value.h"
#include "core/utils/clock.h"

#include <QString>

class AppDatabase;
class Table;

class OpenOrderMerge final
{
public:
    OpenOrderMerge(AppDatabase& database, SystemClock clock);

    // Before the pulled order `orderId` is written with `values` (stored forms): when it is open
    // on a table that holds another open order here, either the pulled order yields (its values
    // become those of a cancelled order) or the local one does (it is cancelled here, queued).
    // Returns the id of the local order that yielded, whose lines are to follow (merged()).
    QString beforeWrite(const Table& orders, const QString& orderId, ColumnValues& values);
    // After the pulled order is written: the yielded order's lines and tickets move to it, queued.
    void merged(const QString& yielded, const QString& survivor);
    // After a pulled line or kitchen ticket is written: one that lands in an order this computer
    // merged away moves on to the order it joined, queued.
    void afterWrite(const Table& table, const QString& rowId, const ColumnValues& values);

private:
    struct Follower {
        const char* table;
        const char* entity;
    };
    static const Follower followers[2];
    static const Follower* followerOf(const QString& table);

    void move(const Follower& follower, const QString& rowId, const QString& survivor);
    bool ownedHere(const QString& orderId) const;
    void queueRow(const QString& table, const QString& entityName, const QString& id);

    AppDatabase& m_database;
    SystemClock m_clock;
};
