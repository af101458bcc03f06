// The "inventory" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes (the transfers between shops at "/inventory/shops", under its menu entry, are the shops
// area's to register). Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/inventory/inventory_module.h"

#include "features/inventory/presentation/pages/inventory_page.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer inventoryModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("inventory"),
        .name = QStringLiteral("Stocks"),
        .description = QStringLiteral("Mouvements traçables, inventaires, pertes, transferts et alertes."),
        .type = ModuleType::core,
        .icon = QStringLiteral("warehouse"),
        .dependencies = { QStringLiteral("catalog") },
        .activities = { QStringLiteral("general_trade"), QStringLiteral("shop"), QStringLiteral("supermarket"),
                        QStringLiteral("restaurant"), QStringLiteral("bar"), QStringLiteral("pharmacy"),
                        QStringLiteral("workshop"), QStringLiteral("wholesale"), QStringLiteral("production"),
                        QStringLiteral("other") },
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Stocks"), .icon = QStringLiteral("warehouse"),
              .path = QStringLiteral("/inventory"), .permission = QStringLiteral("inventory.view"), .order = 21,
              .section = NavigationSection::main },
        },
        .routeBuilders = {
            screenRoute<InventoryPage>(QStringLiteral("/inventory")),
        },
    });
}
