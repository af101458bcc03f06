#pragma once

// Rows made on two computers apart that meet one key, merged by rules that every computer applies
// alike to the same rows, so that they all end with the same rows without a conflict to settle:
//   lots               one lot number of one medicine received on two computers: the lot with the
//                      smaller id stays; the other ends (deleted as of its creation, quantity 0, received 1,
//                      `merged_into` naming the one that stays) and its ledger rows (lot
//                      movements) move to the one that stays, those that come later too. The lot
//                      that stays then holds what both ledgers hold;
//   medicine records   two pharmacy records of one product: the one with the smaller id stays;
//                      the other is not kept (no row names a record, and the key holds over
//                      deleted records too), wherever it was made;
//   product keys       two live products of one shop with one reference or one barcode: the one
//                      with the smaller id keeps it; the other keeps its sales and its stock and
//                      takes the reference (or barcode) followed by "-" and the last four
//                      characters of its id, which a person can then merge or rename;
//   set-up keys        rows of the business's set-up made apart with one key (setUpKeys() lists
//                      them): the row with the smaller id keeps the key, the other
//                        - is the same fact, and is not kept (a right granted to a role, a user
//                          linked to a shop, a shop's trade): the one that stays is the one
//                          every computer holds, wherever each was made;
//                        - is a thing of its own and stays under a key of its own, its links
//                          with it (a payment method, a role, a user name, a packaging's
//                          barcode): the key followed by "-" and the last four characters of
//                          its id, for a person to rename. Every computer that holds it tells
//                          the person so (a notice whose id comes from the row and that key, so each
//                          computer writes it once), which row now carries which made-up key;
//                          the notice closes itself at the end of a pull once the row no longer
//                          carries it (renamed, or deleted);
//                        - is a shop, and takes the next free shop code on the computer that
//                          made it (a change of its own, sent as any), its first warehouse and
//                          register following; elsewhere it holds the code followed by the end
//                          of its id until that change comes. A code taken meanwhile by a third
//                          shop made apart meets again the same way, so every computer ends
//                          with one code per shop.
// Apart from a shop's next code, nothing is queued and no version changes: each computer derives
// the same values from the same rows, whichever order they come in, and a later version of a
// yielding row sent with its old values yields again as it is written.

#include "core/database/sql_value.h"
#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

class AppDatabase;
class LedgerTotalsToRecount;
class Table;

class KeyMerges final : public SyncRule
{
public:
    explicit KeyMerges(AppDatabase& database, SystemClock clock = {});

    // How two rows of one set-up key made apart meet.
    enum class Meeting {
        merged,    // one fact: the row with the larger id is not kept
        renamed,   // two things: the row with the larger id takes the key and the end of its id
        nextCode,  // two shops: the larger id takes the next free code where it was made
    };
    struct SetUpKey {
        QString table;
        QString entity;  // the entity type the table's changes carry
        QStringList columns;  // the key; the last one is the one a row that yields changes
        Meeting meeting;
        bool liveOnly = false;  // the key holds over live rows with a value only (a partial index)
    };
    // Every set-up key the rule settles.
    static const std::vector<SetUpKey>& setUpKeys();

    const char* name() const override { return "key_merges"; }
    bool concerns(const Table& table) const override;
    // merge(): a pulled row that yields is not written.
    RowStep beforeWrite(PulledPage& page, PulledRow& row) override;
    // follow(), and the notice of a row that took a made-up key.
    void afterWrite(PulledPage& page, PulledRow&) override;
    // The notices of rows that no longer carry their made-up key are closed.
    void finishPull(const QDateTime& now) override;

    // What follows the write of one pulled row.
    struct Step {
        bool write = true;       // false: the pulled row yields and is not kept here
        QString movedFrom;       // a local lot that yielded to the written one: its ledger follows
        QString survivor;
        // A set-up row that yielded its key and now carries a made-up one, to be told.
        const SetUpKey* renamedKey = nullptr;
        QString renamedRow;
        QString key;     // the key it yielded
        QString madeUp;  // the key it now carries
    };

    // Before the pulled row `rowId` of `table` is written with `values` (stored forms): rewrites
    // the values of a row that yields, ends the local row that yields to it, and points a ledger
    // row at the lot that stays. `stored`: the row as it is here, for an update (a key it already
    // holds here is not looked up again).
    Step merge(const Table& table, const QString& rowId, ColumnValues& values, const SqlRow* stored = nullptr);
    // After the pulled row is written: the ledger of the local lot that yielded moves to it.
    void follow(const Step& step, LedgerTotalsToRecount& totals);

private:
    void _lot(const QString& rowId, ColumnValues& values, Step& step);
    void _ledgerRow(ColumnValues& values, const SqlRow* stored);
    void _record(const QString& rowId, const ColumnValues& values, Step& step);
    void _productKey(const QString& column, const QString& rowId, ColumnValues& values, const SqlRow* stored);
    void _setUpKey(const SetUpKey& key, const Table& table, const QString& rowId, ColumnValues& values,
                   const SqlRow* stored, Step& step);
    // The shop `shopId` made here, which yields its code: the next free one, sent as a change.
    void _nextShopCode(const QString& shopId);
    // The notice of the row `step` renamed, once per row and made-up key on this computer.
    void _tellRenamed(const Step& step);

    AppDatabase& m_database;
    SystemClock m_clock;
    Step m_step;  // of the row being written
};
