// The "staff" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/staff/staff_module.h"

#include "features/staff/presentation/staff_page.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer staffModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("staff"),
        .name = QStringLiteral("Personnel"),
        .description = QStringLiteral("Employés, pointage, avances sur salaire, bulletins de paie simples et "
                                      "commissions sur les ventes."),
        .type = ModuleType::core,
        .icon = QStringLiteral("badge"),
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Personnel"), .icon = QStringLiteral("badge"),
              .path = QStringLiteral("/staff"), .permission = QStringLiteral("staff.view"), .order = 42,
              .section = NavigationSection::main },
        },
        .routeBuilders = {
            screenRoute<StaffPage>(QStringLiteral("/staff")),
        },
    });
}
