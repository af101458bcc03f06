// The "purchases" module of the catalogue: what it is, what it needs, its rights, menu entries and
// routes. Data and route wiring only; every rule over modules lives in ModuleRegistry.

#include "features/purchases/purchases_module.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/purchases/presentation/pages/new_purchase_page.h"
#include "features/purchases/presentation/pages/purchases_page.h"
#include "features/purchases/presentation/pages/reorder_page.h"
#include "shared/widgets/placeholder_routes.h"

#include <memory>

// Nothing is cached here: a second call gives a second, equal module, and const keeps its holders
// from changing the descriptor.
ModulePointer purchasesModule()
{
    // The designated fields have to follow the order in which ModuleDescriptor declares them;
    // C++20 refuses them in another order.
    return std::make_shared<const DeclarativeModule>(ModuleDescriptor {
        .id = QStringLiteral("purchases"),
        .name = QStringLiteral("Achats"),
        .description = QStringLiteral("Commandes fournisseurs, réceptions, paiements et retours."),
        .type = ModuleType::core,
        .icon = QStringLiteral("shopping_cart"),
        .dependencies = { QStringLiteral("suppliers"), QStringLiteral("inventory") },
        .activities = { QStringLiteral("general_trade"), QStringLiteral("shop"), QStringLiteral("supermarket"),
                        QStringLiteral("restaurant"), QStringLiteral("bar"), QStringLiteral("pharmacy"),
                        QStringLiteral("wholesale"), QStringLiteral("production") },
        .actions = allPermissionActions(),
        .navigation = {
            { .label = QStringLiteral("Achats"), .icon = QStringLiteral("shopping_cart"),
              .path = QStringLiteral("/purchases"), .permission = QStringLiteral("purchases.view"), .order = 22,
              .section = NavigationSection::main },
        },
        .routeBuilders = {
            // The supplier screen opens the purchases of one supplier with "?supplier=<id>".
            [] {
                // Written out by hand because this page takes a value from the query, while the
                // two screenRoute lines below give just a page type and a path. The path has to
                // stay equal to the one in the menu entry above, and it carries no query part.
                return ModuleRoute {
                    .path = QStringLiteral("/purchases"),
                    .build = [](AppContext& context, const RouteMatch& match, QWidget* parent) -> QWidget* {
                        // The page is made when build is called, not when the route is; the lambda
                        // captures nothing, so context, match and parent all come from that call.
                        return new PurchasesPage(context, match.queryParameter(QStringLiteral("supplier")), parent);
                    },
                };
            },
            screenRoute<NewPurchasePage>(QStringLiteral("/purchases/new")),
            screenRoute<ReorderPage>(QStringLiteral("/purchases/reorder")),
        },
    });
}
