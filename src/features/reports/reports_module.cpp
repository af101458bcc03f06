// The "reports" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/reports/reports_module.h"

#include "features/reports/presentation/pages/reports_page.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer reportsModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("reports"),
        .name = QStringLiteral("Rapports"),
        .description = QStringLiteral("Rapports par période : ventes, marge, dépenses, encaissements ; exports PDF, "
                                      "Excel et CSV."),
        .type = ModuleType::core,
        .icon = QStringLiteral("bar_chart"),
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Rapports"), .icon = QStringLiteral("bar_chart"),
              .path = QStringLiteral("/reports"), .permission = QStringLiteral("reports.view"), .order = 50,
              .section = NavigationSection::main },
        },
        .routeBuilders = {
            screenRoute<ReportsPage>(QStringLiteral("/reports")),
        },
    });
}
