#pragma once

// A line of a shop transfer received on two computers apart, where one copied the sent product
// into the receiving shop and the other booked it into a product of that shop it held alone (one
// made there by hand under the same reference): the two receptions write the line's movement in
// under one id (the reception's), into two products. The account's copy stands: the movement
// here follows it into the account's product, its quantity moved from this computer's product to
// that one in the same warehouse, so that the goods are in once, in the product every computer
// books them in. The two products stay (the product keys' merge tells them apart); the one left
// empty is the person's to merge or rename.
//
// The movement is replaced whole through the applier (a stock movement is never updated in what
// it moved), once the product it names is here: the push that meets the account's copy leaves it to the pull that
// follows when the account's product has not come yet.

#include "core/synchronization/rules/sync_rule.h"

class AppDatabase;

class ReceivedProducts final : public SyncRule
{
public:
    explicit ReceivedProducts(AppDatabase& database);

    const char* name() const override { return "received_products"; }
    bool concerns(const Table& table) const override;
    // A pulled movement that is this computer's movement of the same line, into another product:
    // written whole over the one here (the stock balances rule moves its quantity from this
    // computer's product to the account's).
    RowStep beforeWrite(PulledPage& page, PulledRow& row) override;
    bool settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                     const nlohmann::ordered_json& server) const override;
    bool takeAccountCopy(SyncedTables& tables, RowWriter& rows, const RemoteChange& copy, const nlohmann::ordered_json& pushed) override;

private:
    AppDatabase& m_database;
};
