// The "laundry" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/laundry/laundry_module.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/laundry/presentation/pages/laundry_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer laundryModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("laundry"),
        .name = QStringLiteral("Pressing"),
        .description = QStringLiteral("Dépôt avec étiquettes à code-barres et reçu, suivi article par article, "
                                      "retrait ou livraison avec règlement du solde."),
        .type = ModuleType::business,
        .icon = QStringLiteral("local_laundry_service"),
        .dependencies = { QStringLiteral("sales"), QStringLiteral("customers") },
        .activities = { QStringLiteral("laundry") },
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Pressing"), .icon = QStringLiteral("local_laundry_service"),
              .path = QStringLiteral("/laundry"), .permission = QStringLiteral("laundry.view"), .order = 55,
              .section = NavigationSection::business },
        },
        .routeBuilders = {
            screenRoute<LaundryPage>(QStringLiteral("/laundry")),
        },
    });
}
