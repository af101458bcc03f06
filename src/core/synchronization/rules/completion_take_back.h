#pragma once

// A production order completed on two computers apart: each computer made its own completion
// (materials out, product in, the order's and its lines' figures, the product's price). Every
// computer stores every completion it is given, and applies one rule alike, known from the
// completions' output movements: the completion whose "production_in" movement has the smaller
// id stands, every other is taken back.
//   - Each movement of a yielding completion is reversed by an "adjustment" movement of the order
//     (its output leaves stock again, its materials come back) whose id and date come from the
//     movement it reverses, so that any computer that writes it writes the same row, once. The
//     computer that made the yielding completion reverses its own movements and tells its user
//     in a notice in French, closed by « Vu »; the computer whose completion stands reverses every
//     other completion's, so that the stock is right even when a computer that made one never
//     synchronises again.
//   - The computer that made the standing completion sends the order's row, its lines and the
//     product's price again, with its figures and a version above every one it has seen, so that
//     every computer takes them (the schema lets a done order's figures change to those of its
//     standing completion only). It alone surely holds them: when the other completion reached
//     the account first, the account refused this one's rows as changed in parallel.
//   - Any other computer stores both completions and receives the rest from those two.
// What either computer was offered to settle about the order before the rule was applied is
// settled by it. The recount of the order's figures (ledger_totals.h) counts the take-back's
// movements, so the produced and consumed quantities are the standing completion's everywhere.
// Which computer made a completion: the movements it made are those its queue sent as created
// here (madeHere).

#include "core/database/sql_value.h"
#include "core/synchronization/remote_change.h"
#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

class AppDatabase;
class LedgerTotalsToRecount;
class ConflictDiff;
class SyncedTables;
class Table;

class CompletionTakeBack final : public SyncRule
{
public:
    CompletionTakeBack(AppDatabase& database, const ConflictDiff& diff, SystemClock clock);

    const char* name() const override { return "completion_take_back"; }
    bool concerns(const Table& table) const override;
    void preparePage(PulledPage& page) override { prepare(page.tables, page.changes); }
    // keepsOwn() of the account's copy after a refused push.
    RowStep beforeWrite(PulledPage& page, PulledRow& row) override;
    void finishPage(PulledPage& page) override { finish(page); }

    // Before any row of the page is written: notes the orders whose output comes in by a movement
    // not here yet, and the versions the page brings of production rows. Reads nothing more for
    // a page without an output movement.
    void prepare(SyncedTables& tables, const std::vector<RemoteChange>& changes);
    // Once the page's rows are written: applies the rule to each order noted that now holds two
    // completions or more; its movements are written in the page, whose stored totals count them.
    void finish(PulledPage& page);
    // Whether the account's copy of a row, forced after a push conflict, is left unwritten: the
    // row of an order done here, at a version not above this one's and with other figures, is
    // another completion's, which the rule settles (the schema would refuse it).
    static bool keepsOwn(const Table& table, const SqlRow& local, const ColumnValues& values, qint64 version);

private:
    struct Output {
        QString id;
        qint64 quantity = 0;
        qint64 unitCost = 0;
    };
    // This computer's completion yields: its movements are reversed, with a notice.
    void takeBack(PulledPage& page, const QString& orderId, const QSet<QString>& own);
    // Reverses, each once and under one id on every computer, the order's completion movements
    // this computer made (`own`), or, with `others`, every other one.
    void reverse(PulledPage& page, const QString& orderId, const QSet<QString>& own, bool others);
    // This computer's completion stands: its figures go out again above every version seen.
    void sendAgain(const QString& orderId, const Output& standing, const std::vector<Output>& outputs, const QSet<QString>& own);
    // Closes what this computer was offered to settle about the completion before the rule: an
    // offer about the order, one of its lines or its product whose every difference is in the
    // columns a completion writes. An offer about anything else of them (the order's notes)
    // stays open for the person.
    void settleOffers(const QString& orderId, const QString& productId);
    qint64 versionAbove(const QString& table, const QString& id) const;

    AppDatabase& m_database;
    const ConflictDiff& m_diff;
    SystemClock m_clock;
    QSet<QString> m_orders;                 // orders given a new output by the page
    QHash<QString, qint64> m_pageVersions;  // production row or product id → the highest version the page brought
};
