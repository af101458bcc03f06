// The "pharmacy" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/pharmacy/pharmacy_module.h"

#include "features/pharmacy/application/pharmacy_hooks.h"
#include "features/pharmacy/presentation/pages/batches_page.h"
#include "features/pharmacy/presentation/pages/dispensing_page.h"
#include "features/pharmacy/presentation/pages/medicines_page.h"
#include "features/pharmacy/presentation/pages/narcotics_page.h"
#include "features/pharmacy/presentation/pages/prescriptions_page.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

// Each of the five paths stands twice below, in the navigation for the menu and in the route
// builders for the page, so a path has to change in both. DispensingPage also names
// "/pharmacy/prescriptions" for its button. The menu entries share the right "pharmacy.view" and
// take the orders 20 to 24 in their listed sequence.
ModulePointer pharmacyModule()
{
    // The descriptor is held as const, so whoever gets the pointer cannot alter it. Designated
    // initializers must keep the order in which ModuleDescriptor declares its members, or the code
    // does not compile. The dependency on sales shows in the code too: the dispensing page uses
    // SalesService and the payment dialog.
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("pharmacy"),
        .name = QStringLiteral("Pharmacie"),
        .description = QStringLiteral("Lots et péremptions, alertes, sorties FEFO, ordonnances et traçabilité lot → "
                                      "patient."),
        .type = ModuleType::business,
        .icon = QStringLiteral("local_pharmacy"),
        .dependencies = { QStringLiteral("sales"), QStringLiteral("inventory"), QStringLiteral("purchases") },
        .activities = { QStringLiteral("pharmacy") },
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Délivrance"), .icon = QStringLiteral("local_pharmacy"),
              .path = QStringLiteral("/pharmacy"), .permission = QStringLiteral("pharmacy.view"), .order = 20,
              .section = NavigationSection::business },
            { .label = QStringLiteral("Lots et péremptions"), .icon = QStringLiteral("event_busy"),
              .path = QStringLiteral("/pharmacy/batches"), .permission = QStringLiteral("pharmacy.view"),
              .order = 21, .section = NavigationSection::business },
            { .label = QStringLiteral("Ordonnances"), .icon = QStringLiteral("description"),
              .path = QStringLiteral("/pharmacy/prescriptions"), .permission = QStringLiteral("pharmacy.view"),
              .order = 22, .section = NavigationSection::business },
            { .label = QStringLiteral("Médicaments"), .icon = QStringLiteral("medication"),
              .path = QStringLiteral("/pharmacy/medicines"), .permission = QStringLiteral("pharmacy.view"),
              .order = 23, .section = NavigationSection::business },
            { .label = QStringLiteral("Stupéfiants"), .icon = QStringLiteral("medication_liquid"),
              .path = QStringLiteral("/pharmacy/narcotics"), .permission = QStringLiteral("pharmacy.view"),
              .order = 24, .section = NavigationSection::business },
        },
        .routeBuilders = {
            screenRoute<DispensingPage>(QStringLiteral("/pharmacy")),
            // The expiry alerts open "?filter=…"; without a filter the screen lists the stock.
            [] {
                // This route is written out because the page takes a filter key besides the
                // context and the parent, and that key is known only once a route has been
                // matched.
                return ModuleRoute {
                    .path = QStringLiteral("/pharmacy/batches"),
                    .build = [](AppContext& context, const RouteMatch& match, QWidget* parent) -> QWidget* {
                        // "?filter=blocked" hands "blocked" to the page, and a route without the
                        // parameter hands "stock". The key is not checked here: an unknown one
                        // goes through as it stands, and the page then selects no chip.
                        return new BatchesPage(context, match.queryParameter(QStringLiteral("filter")).value_or(QStringLiteral("stock")),
                                               parent);
                    },
                };
            },
            screenRoute<PrescriptionsPage>(QStringLiteral("/pharmacy/prescriptions")),
            screenRoute<MedicinesPage>(QStringLiteral("/pharmacy/medicines")),
            screenRoute<NarcoticsPage>(QStringLiteral("/pharmacy/narcotics")),
        },
        // The till's refusal of prescription-only products and the purchases' lot receipt.
        .contributions = { addPharmacyHooks },
    });
}
