#pragma once

// The suppliers of an establishment: creation with a generated code ("FRN0001"…), update,
// deactivation and reactivation (a supplier is never deleted), and the watched list with what
// the establishment owes each of them.
//
// Contract
//   - A writing operation checks its permission first, then the name, then runs one
//     transaction; a refusal writes nothing.
//   - Balances are never stored: they are summed from the non-cancelled purchases' received,
//     returned and paid amounts each time the list runs.
//   - An id that is not one of the session's establishment's suppliers is refused as not found.

#include "features/suppliers/domain/supplier_values.h"

#include "core/database/app_database.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QString>

#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

class SupplierService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit SupplierService(AppDatabase& database, SystemClock clock = {});

    // "suppliers.create".
    Supplier create(const AppSession& session, const SupplierDraft& draft);
    // "suppliers.update"; emptied fields become absent; code, establishment and state stay.
    Supplier update(const AppSession& session, const QString& supplierId, const SupplierDraft& draft);
    // "suppliers.update" to activate, "suppliers.delete" to deactivate.
    void setActive(const AppSession& session, const QString& supplierId, bool active);

    // The establishment's not deleted suppliers, active or not, by name in code-point order,
    // with their balance and purchase count over non-cancelled purchases; a non-blank search
    // keeps those whose lower-cased name or phone contains it. Re-runs when suppliers or
    // purchases change.
    WatchedQuery* watchSuppliers(const QString& establishmentId, const QString& search, QObject* parent);
    static std::vector<SupplierWithBalance> rowsOf(const WatchedQuery& query);

private:
    Supplier own(const AppSession& session, const QString& supplierId);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
};
