// The "cash" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/cash/cash_module.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/cash/presentation/pages/cash_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer cashModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("cash"),
        .name = QStringLiteral("Caisse"),
        .description = QStringLiteral("Sessions de caisse, fond de caisse, entrées/sorties et clôture."),
        .type = ModuleType::core,
        .icon = QStringLiteral("account_balance_wallet"),
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Sessions de caisse"), .icon = QStringLiteral("account_balance_wallet"),
              .path = QStringLiteral("/cash"), .permission = QStringLiteral("cash.view"), .order = 40,
              .section = NavigationSection::main },
        },
        .routeBuilders = {
            screenRoute<CashPage>(QStringLiteral("/cash")),
        },
    });
}
