// The "sales" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/sales/sales_module.h"

#include "features/sales/presentation/pages/sales_history_page.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/sales/presentation/pages/pos_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer salesModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("sales"),
        .name = QStringLiteral("Ventes"),
        .description = QStringLiteral("Caisse, facturation, paiements mixtes, crédit et annulations."),
        .type = ModuleType::core,
        .icon = QStringLiteral("point_of_sale"),
        .dependencies = { QStringLiteral("catalog"), QStringLiteral("cash") },
        .actions = allPermissionActions(),
        .navigation = {
            // The till needs the right to sell, so that a user who may only consult sales
            // sees the history but not the till.
            { .label = QStringLiteral("Caisse"), .icon = QStringLiteral("point_of_sale"),
              .path = QStringLiteral("/sales"), .permission = QStringLiteral("sales.create"), .order = 10,
              .section = NavigationSection::main },
            { .label = QStringLiteral("Ventes"), .icon = QStringLiteral("receipt_long"),
              .path = QStringLiteral("/sales/history"), .permission = QStringLiteral("sales.view"), .order = 11,
              .section = NavigationSection::main },
        },
        .routeBuilders = {
            screenRoute<PosPage>(QStringLiteral("/sales")),
            screenRoute<SalesHistoryPage>(QStringLiteral("/sales/history")),
        },
    });
}
