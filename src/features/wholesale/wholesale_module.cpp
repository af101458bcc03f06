// The "wholesale" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/wholesale/wholesale_module.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/wholesale/presentation/pages/deliveries_page.h"
#include "features/wholesale/presentation/pages/price_lists_page.h"
#include "features/wholesale/presentation/pages/wholesale_order_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

ModulePointer wholesaleModule()
{
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("wholesale"),
        .name = QStringLiteral("Distribution et gros"),
        .description = QStringLiteral("Grilles tarifaires par client avec paliers de quantité, ventes en cartons et "
                                      "palettes, bons de livraison partiels."),
        .type = ModuleType::business,
        .icon = QStringLiteral("local_shipping"),
        .dependencies = { QStringLiteral("sales"), QStringLiteral("inventory"), QStringLiteral("customers") },
        .activities = { QStringLiteral("wholesale") },
        .actions = allPermissionActions(),
        .navigation = {
            // Taking an order is selling: it needs the right to create, the other two to view.
            { .label = QStringLiteral("Commande de gros"), .icon = QStringLiteral("shopping_cart_checkout"),
              .path = QStringLiteral("/wholesale"), .permission = QStringLiteral("wholesale.create"), .order = 65,
              .section = NavigationSection::business },
            { .label = QStringLiteral("Livraisons"), .icon = QStringLiteral("local_shipping"),
              .path = QStringLiteral("/wholesale/deliveries"), .permission = QStringLiteral("wholesale.view"),
              .order = 66, .section = NavigationSection::business },
            { .label = QStringLiteral("Tarifs de gros"), .icon = QStringLiteral("price_change"),
              .path = QStringLiteral("/wholesale/price-lists"), .permission = QStringLiteral("wholesale.view"),
              .order = 67, .section = NavigationSection::business },
        },
        .routeBuilders = {
            screenRoute<WholesaleOrderPage>(QStringLiteral("/wholesale")),
            screenRoute<DeliveriesPage>(QStringLiteral("/wholesale/deliveries")),
            screenRoute<PriceListsPage>(QStringLiteral("/wholesale/price-lists")),
        },
    });
}
