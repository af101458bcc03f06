#pragma once

// The cash a one-time change moved at two tills (one_time_change.h): a sale or an expense
// cancelled at both, a month's pay paid in cash at both, a stay checked out in cash at both
// desks, an invoice paid at both. The change's rows are one on every computer, the account's
// copy standing for the second computer to send; but each cashier really handed over, or took
// in, the money, so the drawer's movement is never a circumstance the account's copy overrides:
// the second till keeps its own movement in its own session, under an id of its own (sent to the
// others as any new movement), and each session's expected cash stays what its drawer holds. A
// closed session is thus never recounted by the other till's copy.
//
// The till whose movement yields is told by a notice naming the amount to get back (money paid
// out twice) or to give back (money taken in twice), and its drawer's list marks the line
// (twiceMadeMovements). The account's copy then takes the derived id as any one-time row.
//
// Money that moves no drawer (a card, a transfer, mobile money) was taken or paid out twice all
// the same, whichever trade's change made it: a payment under a derived id that the account
// holds as another computer made it (at another moment) stands once, the account's copy taken as
// any one-time row, and the computer whose payment yields is told by a notice about the payment
// naming what it paid, the amount and the method, to give back or to get back. A payment in cash
// is told by its drawer's movement, once.

#include "core/synchronization/rules/one_time_rows.h"
#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

class TillMoneyTwice final : public SyncRule
{
public:
    TillMoneyTwice(AppDatabase& database, const ConflictDiff& diff, SystemClock clock);

    const char* name() const override { return "till_money_twice"; }
    bool concerns(const Table&) const override { return false; }
    // A cash movement under a derived id that the account holds in another till's session; a
    // payment by a method that moves no cash, made here and on another computer, settled as
    // the one-time rows settle it.
    bool settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                     const nlohmann::ordered_json& server) const override;
    // This till's movement kept under an id of its own, told; then the account's copy taken
    // as the one-time rows take it. A payment's copy taken so, its second making told.
    bool takeAccountCopy(SyncedTables& tables, RowWriter& rows, const RemoteChange& copy, const nlohmann::ordered_json& pushed) override;
    // A payment by a method that moves no cash, refused by a copy the one-time rows take whole
    // while the conflict stays to compare: told all the same.
    bool takesRefusedCopy(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed) const override;

private:
    // Whether the payment's method moves a drawer's cash.
    bool movesCash(const nlohmann::ordered_json& payment) const;
    // Whether the payment `pushed`, under a derived id and by a method that moves no cash, is held
    // by the account as another computer made it (`account`).
    bool paidTwiceElsewhere(const nlohmann::ordered_json& pushed, const nlohmann::ordered_json& account) const;
    // The notice about this computer's payment made twice.
    void tellPayment(const nlohmann::ordered_json& pushed);

    AppDatabase& m_database;
    SystemClock m_clock;
    OneTimeRows m_oneTime;
};

// The key under which a notice of this rule names the movement that stands (the line it marks).
inline constexpr char twiceMadeKey[] = "_twice_of";
