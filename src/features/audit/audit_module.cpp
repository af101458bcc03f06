// The "audit" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/audit/audit_module.h"

#include "core/modules/declarative_module.h"
#include "features/audit/presentation/audit_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer auditModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("audit"),
        .name = QStringLiteral("Journal d'audit"),
        .description = QStringLiteral("Traçabilité des opérations sensibles."),
        .type = ModuleType::core,
        .icon = QStringLiteral("policy"),
        .mandatory = true,
        .actions = { QStringLiteral("view"), QStringLiteral("export") },
        .navigation = {
            { .label = QStringLiteral("Journal d'audit"), .icon = QStringLiteral("policy"),
              .path = QStringLiteral("/audit"), .permission = QStringLiteral("audit.view"), .order = 11,
              .section = NavigationSection::administration },
        },
        .routeBuilders = {
            screenRoute<AuditPage>(QStringLiteral("/audit")),
        },
    });
}
