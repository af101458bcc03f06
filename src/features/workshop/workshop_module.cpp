// The "workshop" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/workshop/workshop_module.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/workshop/presentation/pages/work_order_page.h"
#include "features/workshop/presentation/pages/work_orders_page.h"
#include "features/workshop/presentation/pages/workshop_assets_page.h"
#include "features/workshop/presentation/pages/workshop_board_page.h"
#include "features/workshop/presentation/pages/workshop_tasks_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

// Builds a new read-only module object on each call, holding the menu entries and the page
// factories in one descriptor. No page is created here: each route only stores how to build its
// page later. Four screens need nothing but a path and go through screenRoute, while the order
// screen also needs an id from the URL and so has a builder written by hand. Menu entries and
// routes are tied together only by equal path text, so a path has to change in both lists at once.
ModulePointer workshopModule()
{
    // The result points to a const object, so holders can share it but not alter it. Two calls
    // give two separate objects with equal contents, so compare modules by id rather than by
    // pointer. The designated initializers must follow the order in which ModuleDescriptor
    // declares its fields.
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("workshop"),
        .name = QStringLiteral("Atelier et garage"),
        .description = QStringLiteral("Réception des véhicules, devis, ordres de travail, tâches des techniciens, "
                                      "pièces consommées et facture."),
        .type = ModuleType::business,
        .icon = QStringLiteral("build"),
        .dependencies = { QStringLiteral("sales"), QStringLiteral("inventory"), QStringLiteral("customers") },
        .activities = { QStringLiteral("workshop") },
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Atelier"), .icon = QStringLiteral("build"),
              .path = QStringLiteral("/workshop"), .permission = QStringLiteral("workshop.view"), .order = 30,
              .section = NavigationSection::business },
            { .label = QStringLiteral("Ordres de travail"), .icon = QStringLiteral("assignment"),
              .path = QStringLiteral("/workshop/orders"), .permission = QStringLiteral("workshop.view"),
              .order = 31, .section = NavigationSection::business },
            { .label = QStringLiteral("Tâches"), .icon = QStringLiteral("checklist"),
              .path = QStringLiteral("/workshop/tasks"), .permission = QStringLiteral("workshop.view"),
              .order = 32, .section = NavigationSection::business },
            { .label = QStringLiteral("Véhicules"), .icon = QStringLiteral("directions_car"),
              .path = QStringLiteral("/workshop/assets"), .permission = QStringLiteral("workshop.view"),
              .order = 33, .section = NavigationSection::business },
        },
        .routeBuilders = {
            screenRoute<WorkshopBoardPage>(QStringLiteral("/workshop")),
            screenRoute<WorkOrdersPage>(QStringLiteral("/workshop/orders")),
            screenRoute<WorkshopTasksPage>(QStringLiteral("/workshop/tasks")),
            screenRoute<WorkshopAssetsPage>(QStringLiteral("/workshop/assets")),
            // Governed by "Atelier" ("/workshop"): "/workshop/orders" does not cover it.
            [] {
                // Two stages: calling the outer lambda yields only the path and a build function,
                // and the page is constructed when that inner function is called. Neither lambda
                // captures anything, so the route holds no reference to a context or a match.
                return ModuleRoute {
                    .path = QStringLiteral("/workshop/order/:id"),
                    .build = [](AppContext& context, const RouteMatch& match, QWidget* parent) -> QWidget* {
                        // The name "id" must equal the ":id" segment in the path above. For
                        // "/workshop/order/42" the page receives the text "42", not a number.
                        // Passing the parent on follows Qt's ownership convention, where a parent
                        // widget deletes its children.
                        return new WorkOrderPage(context, match.pathParameter(QStringLiteral("id")), parent);
                    },
                };
            },
        },
    });
}
