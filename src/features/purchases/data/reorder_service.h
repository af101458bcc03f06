#pragma once

// Reorder suggestions: for each stocked product of the establishment, how much to order now so
// that the stock lasts through the supplier's delivery time plus a wanted cover period at the
// pace of recent sales, with twice the minimum stock as a floor. Read-only.
//
// Stock ordered but not yet received is not counted: a product just ordered is suggested again
// until its purchase is received.

#include "core/database/app_database.h"
#include "core/utils/clock.h"

#include <QString>

#include <optional>
#include <vector>

struct AppSession;

struct ReorderParams {
    int analysisDays = 30; // length of the sales window
    int leadTimeDays = 7;  // supplier's delivery time
    int coverDays = 14;    // how long the stock should last after delivery
};

// Quantities in thousandths, amounts in minor units.
struct ReorderSuggestion {
    QString productId;
    QString name;
    qint64 stock = 0;      // over every warehouse
    qint64 minStock = 0;
    qint64 dailySales = 0; // per day, rounded up
    qint64 quantity = 0;   // whole units, at least one
    qint64 unitCost = 0;   // latest purchase line's cost, else the product's purchase price
    std::optional<QString> supplierId;   // of the latest purchase
    std::optional<QString> supplierName;

    // Absent without sales; 0 when out of stock; else whole days the stock lasts.
    std::optional<qint64> daysOfCover() const;
};

class ReorderService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit ReorderService(AppDatabase& database, SystemClock clock = {});

    // "purchases.view". The suggestions by supplier name (products without a known supplier
    // last), then by days of cover (products without sales after the others).
    std::vector<ReorderSuggestion> suggestions(const AppSession& session, const ReorderParams& params);

    // The quantity to order (thousandths, whole units), 0 when nothing is needed.
    static qint64 suggest(qint64 dailySales, qint64 minStock, const ReorderParams& params, qint64 stock);

private:
    AppDatabase& m_database;
    SystemClock m_clock;
};
