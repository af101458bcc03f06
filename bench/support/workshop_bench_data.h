#pragma once

// A garage's history added to a copy of the shared benchmark database: customers with their
// vehicles, `orders` work orders received over the last year (one in ten still on the board, the
// others delivered into one of the generated sales), two lines and two tasks each. Written with
// bound statements in one transaction, queued for nothing (as on a computer that has synchronised).
//
// Plates are "LT 0001 AB" …, one per vehicle; vehicle k belongs to customer k % customers.

#include "core/database/app_database.h"
#include "core/security/app_session.h"

#include <QString>

#include <vector>

struct WorkshopBenchData {
    std::vector<QString> customerIds;
    std::vector<QString> assetIds;
    QString partId;      // a stocked part with ample stock in the default warehouse
    QString labourId;    // a service
    QString cardMethodId;
};

// Adds the garage to `database` for the session's shop.
WorkshopBenchData seedWorkshop(AppDatabase& database, const AppSession& session, const QString& warehouseId, int orders);

// The session with every workshop right added.
AppSession workshopSession(const AppSession& session);
