// The "backup" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/backup/backup_module.h"

#include "core/modules/declarative_module.h"
#include "features/backup/presentation/backups_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer backupModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("backup"),
        .name = QStringLiteral("Sauvegardes"),
        .description = QStringLiteral("Sauvegardes locales vérifiées et restauration guidée."),
        .type = ModuleType::core,
        .icon = QStringLiteral("cloud_upload"),
        .mandatory = true,
        .actions = { QStringLiteral("view"), QStringLiteral("create"), QStringLiteral("validate") },
        .navigation = {
            { .label = QStringLiteral("Sauvegardes"), .icon = QStringLiteral("cloud_upload"),
              .path = QStringLiteral("/backups"), .permission = QStringLiteral("backup.view"), .order = 21,
              .section = NavigationSection::administration },
        },
        .routeBuilders = {
            screenRoute<BackupsPage>(QStringLiteral("/backups")),
        },
    });
}
