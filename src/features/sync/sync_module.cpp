// The "sync" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/sync/sync_module.h"

#include "core/modules/declarative_module.h"
#include "features/sync/presentation/sync_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer syncModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("sync"),
        .name = QStringLiteral("Synchronisation"),
        .description = QStringLiteral("Synchronisation Cloud et file des opérations."),
        .type = ModuleType::core,
        .icon = QStringLiteral("cloud_sync"),
        .mandatory = true,
        .actions = { QStringLiteral("view"), QStringLiteral("validate") },
        .navigation = {
            { .label = QStringLiteral("Synchronisation"), .icon = QStringLiteral("cloud_sync"),
              .path = QStringLiteral("/sync"), .permission = QStringLiteral("sync.view"), .order = 20,
              .section = NavigationSection::administration },
        },
        .routeBuilders = {
            screenRoute<SyncPage>(QStringLiteral("/sync")),
        },
    });
}
