#pragma once

// A whole installation in a test's database: the reference rows, then a first-run set-up with
// an administrator "admin" / "secret123" (hashed at the cheapest cost), as a fresh computer has
// after its wizard.

#include "core/database/app_database.h"
#include "core/database/reference_data_seeder.h"
#include "core/database/sync_queue_writer.h"
#include "core/modules/module_registry.h"
#include "core/security/password_hasher.h"
#include "features/onboarding/data/setup_service.h"
#include "features/onboarding/domain/setup_request.h"

inline constexpr char installationPassword[] = "secret123";

// Returns the administrator's user id. `modules` are the business modules wanted.
inline QString setUpInstallation(AppDatabase& database, const ModuleRegistry& registry, const QStringList& modules = {},
                                 const QString& currencyCode = QStringLiteral("XAF"))
{
    ReferenceDataSeeder(database, registry).run();
    SetupRequest request;
    request.name = QStringLiteral("Boutique Awa");
    request.country = QStringLiteral("Cameroun");
    request.currencyCode = currencyCode;
    request.modules = modules;
    request.adminFullName = QStringLiteral("Awa Diallo");
    request.adminPassword = QString::fromLatin1(installationPassword);
    request.paymentMethods = {QStringLiteral("cash")};
    return SetupService(database, registry, PasswordHasher(4), SystemClock {}, SyncQueueWriter(database)).setup(request);
}
