// The "customers" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/customers/customers_module.h"

#include "features/customers/application/customer_till_hooks.h"
#include "features/customers/presentation/pages/customers_page.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer customersModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("customers"),
        .name = QStringLiteral("Clients"),
        .description = QStringLiteral("Fiches clients, créances, crédit et historique."),
        .type = ModuleType::core,
        .icon = QStringLiteral("people"),
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Clients"), .icon = QStringLiteral("people"),
              .path = QStringLiteral("/customers"), .permission = QStringLiteral("customers.view"), .order = 30,
              .section = NavigationSection::main },
        },
        .routeBuilders = {
            screenRoute<CustomersPage>(QStringLiteral("/customers")),
        },
        // The till's choice of the sale's customer.
        .contributions = { addCustomerTillHooks },
    });
}
