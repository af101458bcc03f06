#pragma once

// The first run of a new computer: one transaction that turns the wizard's answers into a
// working installation, and the question start-up asks to choose between the wizard and the
// sign-in.
//
// No session exists yet, so the set-up cannot write through TrackedWrites: it inserts each
// synchronised row itself and queues its change through its own SyncQueueWriter under the new
// computer's id. Its one audit row is written directly, not through AuditLogger.
//
// Invariants
//   (1) A computer is configured from the moment its database holds an organisations row
//       (soft-deleted ones included); nothing here undoes it.
//   (2) A set-up writes everything or nothing: any failure rolls back every row, queue rows
//       included, and reaches the caller unchanged.
//   (3) Every synchronised row written has exactly one pending "create" change in the queue,
//       under the new `devices` row's id; `devices`, `app_settings` and `audit_logs` have none.

#include "core/database/app_database.h"
#include "core/database/sync_queue_writer.h"
#include "core/security/password_hasher.h"
#include "core/utils/clock.h"

#include <QString>

class ModuleRegistry;
struct SetupRequest;

class SetupService final
{
public:
    // The database and the registry are borrowed and must outlive the service. Start-up gives a
    // hasher of cost 12, the system clock and a queue writer over the same database and clock.
    SetupService(AppDatabase& database, const ModuleRegistry& registry, PasswordHasher hasher, SystemClock clock,
                 SyncQueueWriter queue);

    // True when the database holds an organisation and this computer's current `devices` row
    // (every set-up or joined computer has both). A join interrupted after some data arrived
    // leaves an organisation without that row: the wizard shows again and the join is retried.
    bool isConfigured() const;

    // Writes the installation and returns the id of the administrator's `users` row.
    //
    // Rows written, in this order (tracked = inserted and queued with its entity name):
    //   devices (plain)            this computer: host name (else "Poste principal"), the
    //                              platform the program runs on, short code "P01", current;
    //   organizations              trimmed name, the request's details, created/updated now;
    //   establishments             trimmed name, "EST01", the request's contact details and
    //                              time zone, language "fr", created/updated now;
    //   devices (plain update)     the computer's shop: the new establishment;
    //   establishment_activities   primary activity (is_primary) then the secondary ones, once each;
    //   establishment_modules      ModuleRegistry::resolve(modules), activated now;
    //   roles, role_permissions    each system role, right after it its expanded rights;
    //   users                      trimmed full name, trimmed lower-case username, bcrypt hash;
    //   user_establishments        the administrator in the shop with the "admin" role, default;
    //   warehouses                 "MAG01" "Magasin principal", default;
    //   cash_registers             "CAISSE01" "Caisse principale";
    //   payment_methods            the requested codes known to paymentMethodChoices, in order;
    //   units, expense_categories  the starter lists;
    //   app_settings (plain)       for the new establishment: default_tax_rate_bp,
    //                              receipt_footer, low_stock_alerts "true",
    //                              auto_lock_minutes "15", sync_enabled "false";
    //   audit_logs (plain)         "setup" on the organisation by the administrator, now.
    //
    // Refuses, writing nothing:
    //   - the refusals of validateSetupRequest (ValidationException);
    //   - a computer already configured: BusinessException "OStrel est déjà configuré sur ce poste.";
    //   - any database failure, unchanged (an activity code without a seeded activity type
    //     breaks its foreign key, for instance).
    // The password is hashed before the transaction opens, so the slow hash holds no lock.
    QString setup(const SetupRequest& request);

    // The name this computer is stored under at the set-up, where nobody names it: "Poste P01"
    // (its short code), shown as every computer without a name of its own is
    // (shownComputerName); never the system's host name, which people never chose.
    static QString deviceName();

private:
    // Inserts `values`, then queues the stored row (defaults filled in) as a creation.
    template <typename TableT>
    typename TableT::Row track(const TableT& table, const typename TableT::Companion& values,
                               const QString& deviceId, const QString& entityType)
    {
        const typename TableT::Row row = table.insertReturning(values);
        m_queue.enqueueRow(deviceId, entityType, row, row.id, SyncOperation::create);
        return row;
    }

    void requireNotConfigured() const;

    AppDatabase& m_database;
    const ModuleRegistry& m_registry;
    PasswordHasher m_hasher;
    SystemClock m_clock;
    SyncQueueWriter m_queue;
};
