// The "production" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/production/production_module.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/production/presentation/pages/boms_page.h"
#include "features/production/presentation/pages/production_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

// Builds a new immutable module object on each call. The descriptor uses designated initialisers,
// so its entries must stay in the order in which ModuleDescriptor declares its fields, or the code
// no longer compiles.
ModulePointer productionModule()
{
    // Both paths are written twice, once in the navigation entries and once in the route builders.
    // A path changed in only one of them leaves a menu entry that leads to no route declared here.
    // Both entries carry the same permission, so a separate right for the bills of materials would
    // need its own value.
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("production"),
        .name = QStringLiteral("Production"),
        .description = QStringLiteral("Nomenclatures, ordres de fabrication, consommation réelle des matières et coût "
                                      "de revient."),
        .type = ModuleType::business,
        .icon = QStringLiteral("precision_manufacturing"),
        .dependencies = { QStringLiteral("inventory"), QStringLiteral("purchases") },
        .activities = { QStringLiteral("production") },
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Production"), .icon = QStringLiteral("precision_manufacturing"),
              .path = QStringLiteral("/production"), .permission = QStringLiteral("production.view"), .order = 70,
              .section = NavigationSection::business },
            { .label = QStringLiteral("Nomenclatures"), .icon = QStringLiteral("account_tree"),
              .path = QStringLiteral("/production/boms"), .permission = QStringLiteral("production.view"),
              .order = 71, .section = NavigationSection::business },
        },
        .routeBuilders = {
            screenRoute<ProductionPage>(QStringLiteral("/production")),
            screenRoute<BomsPage>(QStringLiteral("/production/boms")),
        },
    });
}
