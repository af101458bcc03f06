#pragma once

// Two orders opened on one dining table on two computers apart: the schema keeps one open order
// per table, and each computer would refuse the other's. Instead they merge, by one rule that
// every computer applies alike: the order with the smaller id (the first opened, ids growing with
// time) stays open; the other is cancelled "Réunie à la commande {n} de la même table.", and its
// lines and kitchen tickets move to the order that stays. Each computer writes only the moves of
// its own order that yields, queued like any local change; a computer that pulls a yielding order
// stores it cancelled at once and receives its moved lines from the computer that owns it. So
// after the runs every computer holds the same rows, with no conflict to settle.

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

private:
    void queueRow(const QString& table, const QString& entityName, const QString& id);

    AppDatabase& m_database;
    SystemClock m_clock;
};
