#pragma once

// The services sold as work rather than goods: the catalogue of service products, which the
// laundry, the quotes and the contracts sell.

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"
#include "features/sales/data/sales_service.h"

#include <QString>

#include <vector>

class QObject;
class WatchedQuery;

class ServicesService final
{
public:
    // The database is borrowed and must outlive the service; the sale engine is its own.
    explicit ServicesService(AppDatabase& database, SystemClock clock = {});

    // The establishment's service products that are not deleted, active and inactive alike, by
    // name, with no limit; re-runs whenever products change.
    WatchedQuery* watchCatalog(const QString& establishmentId, QObject* parent);
    static std::vector<Product> productsOf(const WatchedQuery& query);

private:
    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    DocumentNumbering m_numbering;
    SalesService m_sales;
};
