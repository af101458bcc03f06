// The "services" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/services/services_module.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/services/presentation/pages/contracts_page.h"
#include "features/services/presentation/pages/quotes_page.h"
#include "features/services/presentation/pages/service_catalog_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

// The pointer is to a const module, so the description cannot be altered once built. The id
// "services" is also a stored key: ModuleService compares it with the codes in the database and
// derives the module's stable id from it, so a renamed module would no longer match the rows
// already written.
ModulePointer servicesModule()
{
    // Designated initialisers must follow the order in which the fields are declared, so a new one
    // has to go in its declared place. Each menu path appears again among the route builders, and
    // the two spellings must stay identical for an entry to reach its page. The orders 60, 61 and
    // 62 number the entries as quotes, contracts, then the catalogue, all three under the same
    // "services.view" right.
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("services"),
        .name = QStringLiteral("Prestations de services"),
        .description = QStringLiteral("Catalogue de prestations, devis en PDF convertis en facture, contrats à "
                                      "facturation périodique."),
        .type = ModuleType::business,
        .icon = QStringLiteral("handshake"),
        .dependencies = { QStringLiteral("sales"), QStringLiteral("customers") },
        .activities = { QStringLiteral("services"), QStringLiteral("beauty"), QStringLiteral("laundry"),
                        QStringLiteral("hotel") },
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Devis"), .icon = QStringLiteral("request_quote"),
              .path = QStringLiteral("/services/quotes"), .permission = QStringLiteral("services.view"),
              .order = 60, .section = NavigationSection::business },
            { .label = QStringLiteral("Contrats"), .icon = QStringLiteral("autorenew"),
              .path = QStringLiteral("/services/contracts"), .permission = QStringLiteral("services.view"),
              .order = 61, .section = NavigationSection::business },
            { .label = QStringLiteral("Prestations"), .icon = QStringLiteral("handshake"),
              .path = QStringLiteral("/services/catalog"), .permission = QStringLiteral("services.view"),
              .order = 62, .section = NavigationSection::business },
        },
        .routeBuilders = {
            screenRoute<QuotesPage>(QStringLiteral("/services/quotes")),
            screenRoute<ContractsPage>(QStringLiteral("/services/contracts")),
            screenRoute<ServiceCatalogPage>(QStringLiteral("/services/catalog")),
        },
    });
}
