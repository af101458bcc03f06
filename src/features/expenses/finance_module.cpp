// The "finance" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/expenses/finance_module.h"

#include "features/expenses/presentation/pages/expenses_page.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer financeModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("finance"),
        .name = QStringLiteral("Finances"),
        .description = QStringLiteral("Dépenses par catégorie, justificatifs et annulations tracées."),
        .type = ModuleType::core,
        .icon = QStringLiteral("payments"),
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Dépenses"), .icon = QStringLiteral("payments"),
              .path = QStringLiteral("/expenses"), .permission = QStringLiteral("finance.view"), .order = 41,
              .section = NavigationSection::main },
        },
        .routeBuilders = {
            screenRoute<ExpensesPage>(QStringLiteral("/expenses")),
        },
    });
}
