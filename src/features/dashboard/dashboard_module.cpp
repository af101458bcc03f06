// The "dashboard" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/dashboard/dashboard_module.h"

#include "features/dashboard/presentation/pages/dashboard_page.h"

#include "core/modules/declarative_module.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer dashboardModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("dashboard"),
        .name = QStringLiteral("Tableau de bord"),
        .description = QStringLiteral("Indicateurs clés et activité récente de l'établissement."),
        .type = ModuleType::core,
        .icon = QStringLiteral("dashboard"),
        .mandatory = true,
        .actions = { QStringLiteral("view") },
        .navigation = {
            { .label = QStringLiteral("Tableau de bord"), .icon = QStringLiteral("dashboard"),
              .path = QStringLiteral("/"), .permission = QStringLiteral("dashboard.view"), .order = 0,
              .section = NavigationSection::main },
        },
        .routeBuilders = {
            screenRoute<DashboardPage>(QStringLiteral("/")),
        },
    });
}
