// The "users" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/users/users_module.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/users/presentation/users_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer usersModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("users"),
        .name = QStringLiteral("Utilisateurs"),
        .description = QStringLiteral("Comptes, profils et permissions."),
        .type = ModuleType::core,
        .icon = QStringLiteral("manage_accounts"),
        .mandatory = true,
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Utilisateurs"), .icon = QStringLiteral("manage_accounts"),
              .path = QStringLiteral("/users"), .permission = QStringLiteral("users.view"), .order = 10,
              .section = NavigationSection::administration },
        },
        .routeBuilders = {
            screenRoute<UsersPage>(QStringLiteral("/users")),
        },
    });
}
