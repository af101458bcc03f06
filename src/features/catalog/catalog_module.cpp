// The "catalog" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/catalog/catalog_module.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/catalog/presentation/pages/products_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer catalogModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("catalog"),
        .name = QStringLiteral("Produits et services"),
        .description = QStringLiteral("Produits, services, catégories, prix, codes-barres et taxes."),
        .type = ModuleType::core,
        .icon = QStringLiteral("inventory_2"),
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Produits"), .icon = QStringLiteral("inventory_2"),
              .path = QStringLiteral("/products"), .permission = QStringLiteral("catalog.view"), .order = 20,
              .section = NavigationSection::main },
        },
        .routeBuilders = {
            screenRoute<ProductsPage>(QStringLiteral("/products")),
        },
    });
}
