// The "restaurant" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/restaurant/restaurant_module.h"

#include "features/restaurant/application/recipe_stock_consumer.h"
#include "features/restaurant/presentation/pages/floor_page.h"
#include "features/restaurant/presentation/pages/kitchen_page.h"
#include "features/restaurant/presentation/pages/order_page.h"
#include "features/restaurant/presentation/pages/recipes_page.h"
#include "features/restaurant/presentation/pages/table_bookings_page.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

// Each call builds a new descriptor. The four menu paths are written twice, in `.navigation` and
// in `.routeBuilders`, and must stay identical: a path changed in one list alone leaves a menu
// entry without its screen, or a screen without its entry. The order page is the fifth route and
// has no menu entry, since it needs an order id. addRestaurantTillHooks is only handed over here,
// not called.
ModulePointer restaurantModule()
{
    // The object is shared as const, so its holders can read but not alter it. Designated
    // initialisers must follow the order in which ModuleDescriptor declares its members; a field
    // added here has to go at its declared place or the code does not compile.
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("restaurant"),
        .name = QStringLiteral("Restaurant"),
        .description = QStringLiteral("Plan de salle, réservations, commandes par table, bons cuisine et bar, fiches "
                                      "techniques, addition partagée ou sur la chambre."),
        .type = ModuleType::business,
        .icon = QStringLiteral("restaurant"),
        .dependencies = { QStringLiteral("sales"), QStringLiteral("inventory") },
        .activities = { QStringLiteral("restaurant"), QStringLiteral("bar") },
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Salle"), .icon = QStringLiteral("table_restaurant"),
              .path = QStringLiteral("/restaurant"), .permission = QStringLiteral("restaurant.view"), .order = 0,
              .section = NavigationSection::business },
            { .label = QStringLiteral("Cuisine"), .icon = QStringLiteral("soup_kitchen"),
              .path = QStringLiteral("/restaurant/kitchen"), .permission = QStringLiteral("restaurant.view"),
              .order = 1, .section = NavigationSection::business },
            { .label = QStringLiteral("Fiches techniques"), .icon = QStringLiteral("menu_book"),
              .path = QStringLiteral("/restaurant/recipes"), .permission = QStringLiteral("restaurant.view"),
              .order = 2, .section = NavigationSection::business },
            { .label = QStringLiteral("Réservations"), .icon = QStringLiteral("event_seat"),
              .path = QStringLiteral("/restaurant/bookings"), .permission = QStringLiteral("restaurant.view"),
              .order = 3, .section = NavigationSection::business },
        },
        .routeBuilders = {
            screenRoute<FloorPage>(QStringLiteral("/restaurant")),
            screenRoute<KitchenPage>(QStringLiteral("/restaurant/kitchen")),
            screenRoute<RecipesPage>(QStringLiteral("/restaurant/recipes")),
            screenRoute<TableBookingsPage>(QStringLiteral("/restaurant/bookings")),
            // Governed by "Salle" ("/restaurant"), which covers every location below it.
            [] {
                // Written out by hand, unlike the four routes above, because the page takes an
                // argument from the location. The outer lambda only describes the route; the page
                // is created later, when `build` is called with a match.
                return ModuleRoute {
                    .path = QStringLiteral("/restaurant/order/:id"),
                    .build = [](AppContext& context, const RouteMatch& match, QWidget* parent) -> QWidget* {
                        // The name asked for must be the one after the colon in the path above.
                        // For "/restaurant/order/abc" the page receives "abc" as it stands:
                        // nothing here checks that such an order exists.
                        return new OrderPage(context, match.pathParameter(QStringLiteral("id")), parent);
                    },
                };
            },
        },
        .contributions = { addRestaurantTillHooks },
    });
}
