// The module catalogue as data: each module's name, needs and recommendations, the menu entries
// and their rights, and the routes with the screen each builds and what it hands to it.

#include "support/database_test.h"
#include "support/installation.h"
#include "support/sessions.h"

#include "app/app_composition.h"
#include "core/constants/activities.h"
#include "core/modules/module_registry.h"
#include "core/modules/permission_actions.h"
#include "core/providers/app_context.h"
#include "features/hotel/presentation/pages/reservation_page.h"
#include "features/pharmacy/presentation/pages/batches_page.h"
#include "features/purchases/presentation/pages/purchases_page.h"
#include "features/restaurant/presentation/pages/order_page.h"
#include "modules/modules.h"
#include "shared/widgets/placeholder_page.h"

#include <QSet>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>

namespace {

// Checks on the registry alone, with no database or session. GoogleTest makes a new fixture object
// per test, so the registry is rebuilt for each one.
class ModuleCatalogTest : public ::testing::Test
{
protected:
    // The menu entry that governs `location` among every module's entries, as the route guard
    // picks it: the covering entry with the longest path, the first one on equal lengths.
    std::optional<std::pair<QString, NavigationItem>> governingEntry(const QString& location) const
    {
        // Holds copies of the module id and the entry, so the result stays valid after the lists
        // walked here are gone. It stays empty when no entry covers the location.
        std::optional<std::pair<QString, NavigationItem>> kept;
        for (const ModulePointer& module : m_registry.all()) {
            for (const NavigationItem& entry : module->effectiveNavigation()) {
                // The strict comparison is what keeps the first entry on equal lengths. For
                // "/sales/history/42" both "/sales" (6 characters) and "/sales/history" (14) cover
                // the location, and the second replaces the first whichever order they come in.
                if (entry.covers(location) && (!kept || entry.path.size() > kept->second.path.size()))
                    kept = std::pair { module->id(), entry };
            }
        }
        return kept;
    }

    const ModuleRegistry m_registry = buildModuleRegistry();
};

TEST_F(ModuleCatalogTest, EachModuleHasItsNameKindNeedsAndRecommendations)
{
    // One expected row per module. The two lists are compared as lists, so their order counts as
    // well as their content; of the actions, the table holds just the number.
    struct Expected {
        QString name;
        ModuleType type;
        QStringList dependencies;
        QStringList activities;
        qsizetype actionCount;
    };
    // The six trades shared by inventory, purchases and suppliers. Each of them appends its own,
    // so inventory expects 6 + 4 = 10 activities, purchases 8 and suppliers 9, in exactly the
    // order written here.
    const QStringList stockTrades { "general_trade", "shop", "supermarket", "restaurant", "bar", "pharmacy" };
    const std::map<QString, Expected> expected {
        { "dashboard", { "Tableau de bord", ModuleType::core, {}, {}, 1 } },
        { "sales", { "Ventes", ModuleType::core, { "catalog", "cash" }, {}, 8 } },
        { "catalog", { "Produits et services", ModuleType::core, {}, {}, 8 } },
        { "inventory", { "Stocks", ModuleType::core, { "catalog" },
                         stockTrades + QStringList { "workshop", "wholesale", "production", "other" }, 8 } },
        { "purchases", { "Achats", ModuleType::core, { "suppliers", "inventory" },
                         stockTrades + QStringList { "wholesale", "production" }, 8 } },
        { "customers", { "Clients", ModuleType::core, {}, {}, 8 } },
        { "suppliers", { "Fournisseurs", ModuleType::core, {},
                         stockTrades + QStringList { "wholesale", "production", "workshop" }, 8 } },
        { "cash", { "Caisse", ModuleType::core, {}, {}, 8 } },
        { "finance", { "Finances", ModuleType::core, {}, {}, 8 } },
        { "staff", { "Personnel", ModuleType::core, {}, {}, 8 } },
        { "reports", { "Rapports", ModuleType::core, {}, {}, 8 } },
        { "users", { "Utilisateurs", ModuleType::core, {}, {}, 8 } },
        { "audit", { "Journal d'audit", ModuleType::core, {}, {}, 2 } },
        { "sync", { "Synchronisation", ModuleType::core, {}, {}, 2 } },
        { "backup", { "Sauvegardes", ModuleType::core, {}, {}, 3 } },
        { "settings", { "Paramètres", ModuleType::core, {}, {}, 2 } },
        { "retail", { "Commerce de détail", ModuleType::business, { "sales", "inventory" }, { "general_trade", "shop" }, 8 } },
        { "supermarket", { "Supermarché", ModuleType::business, { "retail" }, { "supermarket" }, 8 } },
        { "restaurant", { "Restaurant", ModuleType::business, { "sales", "inventory" }, { "restaurant", "bar" }, 8 } },
        { "hotel", { "Hôtel", ModuleType::business, { "sales", "customers" }, { "hotel" }, 8 } },
        { "pharmacy", { "Pharmacie", ModuleType::business, { "sales", "inventory", "purchases" }, { "pharmacy" }, 8 } },
        { "workshop", { "Atelier et garage", ModuleType::business, { "sales", "inventory", "customers" }, { "workshop" }, 8 } },
        { "beauty", { "Beauté et coiffure", ModuleType::business, { "sales", "customers" }, { "beauty" }, 8 } },
        { "laundry", { "Pressing", ModuleType::business, { "sales", "customers" }, { "laundry" }, 8 } },
        { "services", { "Prestations de services", ModuleType::business, { "sales", "customers" },
                        { "services", "beauty", "laundry", "hotel" }, 8 } },
        { "wholesale", { "Distribution et gros", ModuleType::business, { "sales", "inventory", "customers" }, { "wholesale" }, 8 } },
        { "production", { "Production", ModuleType::business, { "inventory", "purchases" }, { "production" }, 8 } },
    };
    // Together with the lookup in the loop, this catches both directions: a module missing from
    // the table fails the lookup, and a row without its module makes the sizes differ. A new
    // module therefore needs its row here.
    ASSERT_EQ(m_registry.all().size(), expected.size());
    for (const ModulePointer& module : m_registry.all()) {
        SCOPED_TRACE(module->id().toStdString());
        const auto found = expected.find(module->id());
        // Fatal, because the checks that follow dereference the iterator.
        ASSERT_NE(found, expected.end());
        EXPECT_EQ(module->name(), found->second.name);
        EXPECT_EQ(module->type(), found->second.type);
        EXPECT_EQ(module->dependencies(), found->second.dependencies);
        EXPECT_EQ(module->activities(), found->second.activities);
        // Eight is the full set of permission actions. Modules with fewer have their exact lists
        // spelled out after the loop, at least for backup and sync, since a count alone would not
        // notice one action swapped for another.
        EXPECT_EQ(module->actions().size(), found->second.actionCount);
        // Only the dashboard and the administration modules are mandatory.
        EXPECT_EQ(module->mandatory(), QStringList({ "dashboard", "users", "audit", "sync", "backup", "settings" }).contains(module->id()));
        EXPECT_FALSE(module->icon().isEmpty());
        // Descriptions are sentences, so they must end with a full stop. Two of them are also
        // compared in full below, accents and arrow included.
        EXPECT_TRUE(module->description().endsWith(u'.'));
    }
    // Actions that are not all eight keep their own order.
    EXPECT_EQ(m_registry.byId("backup")->actions(), (QStringList { "view", "create", "validate" }));
    EXPECT_EQ(m_registry.byId("sync")->actions(), (QStringList { "view", "validate" }));
    // Sales stands for the modules with the full set: its actions must match the shared list in
    // order too, not just in number.
    EXPECT_EQ(m_registry.byId("sales")->actions(), allPermissionActions());
    EXPECT_EQ(m_registry.byId("staff")->description(),
              QStringLiteral("Employés, pointage, avances sur salaire, bulletins de paie simples et commissions sur les ventes."));
    EXPECT_EQ(m_registry.byId("pharmacy")->description(),
              QStringLiteral("Lots et péremptions, alertes, sorties FEFO, ordonnances et traçabilité lot → patient."));
}

TEST_F(ModuleCatalogTest, DependenciesAndRecommendationsNameKnownModulesAndActivitiesWithoutCycles)
{
    // Collected as a set, so two activities sharing a code would merge into one and make the count
    // of 14 below fail.
    QSet<QString> activityCodes;
    for (const ActivityDefinition& activity : activityDefinitions())
        activityCodes.insert(activity.code);
    ASSERT_EQ(activityCodes.size(), 14);

    for (const ModulePointer& module : m_registry.all()) {
        SCOPED_TRACE(module->id().toStdString());
        for (const QString& dependency : module->dependencies()) {
            // An unknown id gives a null module, so a misspelt dependency shows up here instead of
            // being passed over.
            EXPECT_NE(m_registry.byId(dependency), nullptr) << dependency.toStdString();
            // The shortest possible cycle, a module that needs itself.
            EXPECT_NE(dependency, module->id());
        }
        for (const QString& activity : module->activities())
            EXPECT_TRUE(activityCodes.contains(activity)) << activity.toStdString();
        for (const QString& action : module->actions())
            EXPECT_TRUE(allPermissionActions().contains(action)) << action.toStdString();
        // Nothing the module needs, however indirectly, needs the module back.
        const QStringList needs = m_registry.resolve(module->dependencies());
        // For supermarket, the needs lead through retail to sales and inventory, and from there to
        // catalog and cash; supermarket itself must not come back. If two modules needed each
        // other, resolving the needs of one would return that one. Mandatory modules are exempt,
        // so finding one in its own result is not taken as a cycle.
        EXPECT_FALSE(needs.contains(module->id()) && !module->mandatory());
    }
}

TEST_F(ModuleCatalogTest, MenuEntriesNeedCataloguedRightsAndKeepOneOrderPerSection)
{
    // The rights the registry knows as a whole. An entry asking for a right outside this list
    // could not be matched to a catalogued one.
    const QStringList catalogue = m_registry.permissionCatalog();
    // Keyed by section and order, with the entry's path as the value, so a clash can name the
    // entry that took the place first. The same order number may be used again in another section.
    std::map<std::pair<NavigationSection, int>, QString> orders;
    int entries = 0;
    for (const ModulePointer& module : m_registry.all()) {
        // Fatal for the whole test: a module without a menu entry would leave its routes with
        // nothing of its own to govern them.
        ASSERT_FALSE(module->navigation().empty()) << module->id().toStdString();
        // No module in this registry has its menu altered by what other areas contribute, so the
        // declared entries and the effective ones are the same.
        EXPECT_EQ(module->effectiveNavigation(), module->navigation());
        QStringList routePaths;
        for (const ModuleRoute& route : module->routes())
            routePaths.append(route.path);
        for (const NavigationItem& entry : module->navigation()) {
            SCOPED_TRACE(entry.path.toStdString());
            ++entries;
            EXPECT_TRUE(catalogue.contains(entry.permission)) << entry.permission.toStdString();
            // The full stop belongs to the prefix: "sales.view" is accepted for sales, while a
            // right of another module whose id merely starts with the same letters is not.
            EXPECT_TRUE(entry.permission.startsWith(module->id() + u'.'));
            EXPECT_TRUE(routePaths.contains(entry.path)) << "an entry opens a route of its own module";
            EXPECT_FALSE(entry.label.isEmpty());
            EXPECT_FALSE(entry.icon.isEmpty());
            // The map's emplace leaves an existing value alone and returns it, so on a clash the
            // slot still holds the earlier entry's path and the message below can show it.
            const auto [slot, inserted] = orders.emplace(std::pair { entry.section, entry.order }, entry.path);
            EXPECT_TRUE(inserted) << "same order as " << slot->second.toStdString();
        }
    }
    // The 50 entries fit the 56 routes listed further down: six routes have no entry of their own,
    // namely the new purchase, the reorder list, the shop transfers and the three ":id" screens.
    // Adding a menu entry means raising this sum.
    EXPECT_EQ(entries, 18 + 32);

    // Rights other than "view": the till and the wholesale order need the right to sell.
    const auto sales = m_registry.byId("sales")->navigation();
    // These checks go by position, so moving an entry within its module's list breaks them even
    // when nothing else changes.
    EXPECT_EQ(sales[0].label, QStringLiteral("Caisse"));
    EXPECT_EQ(sales[0].permission, QStringLiteral("sales.create"));
    EXPECT_EQ(sales[1].permission, QStringLiteral("sales.view"));
    EXPECT_EQ(m_registry.byId("wholesale")->navigation()[0].permission, QStringLiteral("wholesale.create"));
    // The modules screen stands above the settings screen.
    const auto settings = m_registry.byId("settings")->navigation();
    EXPECT_EQ(settings[0].path, QStringLiteral("/settings/modules"));
    // A lower order means higher in the section, so it is the order numbers, not just the
    // positions in the list, that put the modules screen first.
    EXPECT_LT(settings[0].order, settings[1].order);
    // Retail's returns stand in the main section beside the till; other trade entries under business.
    EXPECT_EQ(m_registry.byId("retail")->navigation()[0].section, NavigationSection::main);
    EXPECT_EQ(m_registry.byId("hotel")->navigation()[0].section, NavigationSection::business);
    EXPECT_EQ(m_registry.byId("users")->navigation()[0].section, NavigationSection::administration);
}

TEST_F(ModuleCatalogTest, EveryLocationIsGovernedByTheLongestCoveringEntry)
{
    // Plain C strings keep the table short. A null module marks a location that no entry may
    // govern.
    struct Case {
        const char* location;
        const char* module;
        const char* label;
        const char* permission;
    };
    // The cases probe the edges of the matching. "/sales/historyx" falls back to the till because
    // "/sales/history" covers whole path segments, not mere prefixes. "/hotel/reservation/7"
    // belongs to the reception for the same reason, although "/hotel/reservations" looks close.
    // "/welcome" has no entry at all, which shows that the dashboard's "/" does not cover
    // everything below it.
    const std::vector<Case> cases {
        { "/", "dashboard", "Tableau de bord", "dashboard.view" },
        { "/sales", "sales", "Caisse", "sales.create" },
        { "/sales/history", "sales", "Ventes", "sales.view" },
        { "/sales/history/42", "sales", "Ventes", "sales.view" },
        { "/sales/historyx", "sales", "Caisse", "sales.create" },
        { "/purchases/new", "purchases", "Achats", "purchases.view" },
        { "/purchases/reorder", "purchases", "Achats", "purchases.view" },
        { "/inventory/shops", "inventory", "Stocks", "inventory.view" },
        { "/settings/modules", "settings", "Modules", "settings.view" },
        { "/settings", "settings", "Paramètres", "settings.view" },
        { "/restaurant/order/7", "restaurant", "Salle", "restaurant.view" },
        { "/hotel/reservation/7", "hotel", "Réception", "hotel.view" },
        { "/hotel/reservations", "hotel", "Réservations", "hotel.view" },
        { "/workshop/order/7", "workshop", "Atelier", "workshop.view" },
        { "/wholesale", "wholesale", "Commande de gros", "wholesale.create" },
        { "/wholesale/deliveries", "wholesale", "Livraisons", "wholesale.view" },
        { "/welcome", nullptr, nullptr, nullptr },
        { "/m/sales", nullptr, nullptr, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        // Locations and labels are decoded as UTF-8, since labels such as "Réception" carry
        // accents.
        const auto governing = governingEntry(QString::fromUtf8(c.location));
        if (c.module == nullptr) {
            EXPECT_FALSE(governing.has_value());
            // Needed because the checks below dereference the entry, which is empty in these
            // cases.
            continue;
        }
        ASSERT_TRUE(governing.has_value());
        EXPECT_EQ(governing->first, QString::fromUtf8(c.module));
        EXPECT_EQ(governing->second.label, QString::fromUtf8(c.label));
        EXPECT_EQ(governing->second.permission, QString::fromUtf8(c.permission));
    }

    // Every route is guarded by an entry of its own module; a route that an area without a
    // module contributes, by the entry it stands under.
    for (const ModulePointer& module : m_registry.all()) {
        for (const ModuleRoute& route : module->routes()) {
            // The pattern itself serves as the location: "/hotel/reservation/:id" is looked up
            // with ":id" as an ordinary segment and ends up under "/hotel". A route governed by
            // another module's entry would be opened with that module's right.
            const auto governing = governingEntry(route.path);
            ASSERT_TRUE(governing.has_value()) << route.path.toStdString();
            EXPECT_EQ(governing->first, module->id()) << route.path.toStdString();
        }
    }
    // Contributed routes have no module of their own, so it is enough that some entry covers them.
    // "/inventory/shops", for instance, falls under the stock entry and takes its right.
    for (const AreaContribution& contribution : m_registry.contributions()) {
        for (const RouteBuilder& build : contribution.routeBuilders) {
            const ModuleRoute route = build();
            ASSERT_TRUE(governingEntry(route.path).has_value()) << route.path.toStdString();
        }
    }
}

// The routes' screens, built as the router builds them: inside a signed-in installation.
class ModuleScreensTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The steps depend on each other: the installation needs the open database, composing the
        // application takes that database away, and the session can be seeded only in a context
        // that exists. m_database must not be used after the move.
        DatabaseTest::SetUp();
        const QString admin = setUpInstallation(*m_database, m_registry);
        m_context = composeApplication(std::move(m_database), directories(), QString::fromLatin1(key), m_registry, true);
        seedSession(*m_context, admin);
    }

    // The tests' pages and host widgets are locals, gone by the time this runs, so no screen
    // outlives the context it was built on.
    void TearDown() override { m_context.reset(); }

    // A member with an initializer, so it is ready before SetUp passes it to both the installation
    // and the composed application. The tests take their routes from this same registry.
    const ModuleRegistry m_registry = buildModuleRegistry();
    std::unique_ptr<AppContext> m_context;
};

TEST_F(ModuleScreensTest, RoutesBuildTheirScreensInModuleOrder)
{
    // The list is compared in order, so it fixes the registry's sequence as well: the core
    // modules, then the trades, then the areas without a module. A new route has to be entered at
    // its place, and the counts of 56 routes and of menu entries in the other tests may need to
    // follow.
    const std::vector<std::pair<QString, QString>> expected {
        { "/", "DashboardPage" },
        { "/sales", "PosPage" },
        { "/sales/history", "SalesHistoryPage" },
        { "/products", "ProductsPage" },
        { "/inventory", "InventoryPage" },
        { "/purchases", "PurchasesPage" },
        { "/purchases/new", "NewPurchasePage" },
        { "/purchases/reorder", "ReorderPage" },
        { "/customers", "CustomersPage" },
        { "/suppliers", "SuppliersPage" },
        { "/cash", "CashPage" },
        { "/expenses", "ExpensesPage" },
        { "/staff", "StaffPage" },
        { "/reports", "ReportsPage" },
        { "/users", "UsersPage" },
        { "/audit", "AuditPage" },
        { "/sync", "SyncPage" },
        { "/backups", "BackupsPage" },
        { "/settings", "SettingsPage" },
        { "/settings/modules", "ModulesPage" },
        { "/retail/returns", "ReturnsPage" },
        { "/supermarket/aisles", "AislesPage" },
        { "/supermarket/promotions", "PromotionsPage" },
        { "/supermarket/scales", "ScalesPage" },
        { "/restaurant", "FloorPage" },
        { "/restaurant/kitchen", "KitchenPage" },
        { "/restaurant/recipes", "RecipesPage" },
        { "/restaurant/bookings", "TableBookingsPage" },
        { "/restaurant/order/:id", "OrderPage" },
        { "/hotel", "ReceptionPage" },
        { "/hotel/planning", "PlanningPage" },
        { "/hotel/reservations", "ReservationsPage" },
        { "/hotel/reservation/:id", "ReservationPage" },
        { "/pharmacy", "DispensingPage" },
        { "/pharmacy/batches", "BatchesPage" },
        { "/pharmacy/prescriptions", "PrescriptionsPage" },
        { "/pharmacy/medicines", "MedicinesPage" },
        { "/pharmacy/narcotics", "NarcoticsPage" },
        { "/workshop", "WorkshopBoardPage" },
        { "/workshop/orders", "WorkOrdersPage" },
        { "/workshop/tasks", "WorkshopTasksPage" },
        { "/workshop/assets", "WorkshopAssetsPage" },
        { "/workshop/order/:id", "WorkOrderPage" },
        { "/beauty", "BeautyAgendaPage" },
        { "/beauty/team", "BeautyTeamPage" },
        { "/beauty/commissions", "BeautyCommissionsPage" },
        { "/laundry", "LaundryPage" },
        { "/services/quotes", "QuotesPage" },
        { "/services/contracts", "ContractsPage" },
        { "/services/catalog", "ServiceCatalogPage" },
        { "/wholesale", "WholesaleOrderPage" },
        { "/wholesale/deliveries", "DeliveriesPage" },
        { "/wholesale/price-lists", "PriceListsPage" },
        { "/production", "ProductionPage" },
        { "/production/boms", "BomsPage" },
        // The routes of the areas without a module come after the modules'.
        { "/inventory/shops", "ShopTransfersPage" },
    };
    // Parent of the pages built below, which it deletes when the test ends. It is never shown.
    QWidget host;
    std::vector<std::pair<QString, QString>> actual;
    for (const ModuleRoute& route : m_registry.routes()) {
        // Checked first, because calling an empty builder would throw and hide which route lacks
        // one.
        ASSERT_TRUE(route.build) << route.path.toStdString();
        // The location is the bare pattern and no parameters are given, so even the ":id" screens
        // must build without an id.
        QWidget* page = route.build(*m_context, RouteMatch { .location = route.path }, &host);
        ASSERT_NE(page, nullptr);
        // The builder has to pass the parent on; a page that dropped it would be left without an
        // owner here.
        EXPECT_EQ(page->parent(), &host);
        const auto* placeholder = qobject_cast<PlaceholderPage*>(page);
        // A placeholder answers with the name of the screen it stands in for, a finished page with
        // its class name. The expected list therefore stays the same when a placeholder is
        // replaced by a page of that name.
        actual.emplace_back(route.path, placeholder ? placeholder->screenName() : QString::fromLatin1(page->metaObject()->className()));
    }
    EXPECT_EQ(actual, expected);
}

TEST_F(ModuleScreensTest, RoutesHandTheirScreensThePathAndQueryParametersTheyTake)
{
    // Indexed by pattern, so that the routes can be picked by path below; at() throws if one is
    // missing.
    std::map<QString, ModuleRoute> routes;
    // The loop walks a list returned by value, so moving the routes out leaves the registry as it
    // was. The key is copied before the route is moved, because a pair builds its first member
    // before its second.
    for (ModuleRoute& route : m_registry.routes())
        routes.emplace(route.path, std::move(route));
    // A second route with the same pattern would be dropped by emplace, so the count also shows
    // that the 56 patterns are distinct.
    ASSERT_EQ(routes.size(), 56u);
    // With a null parent nobody else owns the page, so the unique_ptr deletes it at the end of the
    // test, before TearDown releases the context.
    const std::unique_ptr<QWidget> reservation(
        routes.at(QStringLiteral("/hotel/reservation/:id"))
            .build(*m_context, { .location = "/hotel/reservation/r-2", .pathParameters = { { "id", "r-2" } } }, nullptr));
    const auto* reservationPage = qobject_cast<ReservationPage*>(reservation.get());
    // Fatal, since a page of another class gives a null pointer that the next line would
    // dereference.
    ASSERT_NE(reservationPage, nullptr);
    EXPECT_EQ(reservationPage->reservationId(), QStringLiteral("r-2"));
    // A landed screen takes the same path parameter.
    const std::unique_ptr<QWidget> order(routes.at(QStringLiteral("/workshop/order/:id"))
                                             .build(*m_context, { .location = "/workshop/order/w-3", .pathParameters = { { "id", "w-3" } } }, nullptr));
    // This page is known here only by its class name, so its id is read through the Qt property
    // instead of a typed accessor. Renaming the class or the "orderId" property breaks these two
    // checks at run time, not at compile time.
    EXPECT_STREQ(order->metaObject()->className(), "WorkOrderPage");
    EXPECT_EQ(order->property("orderId").toString(), QStringLiteral("w-3"));
    // Routes that take nothing ignore what the location carries.
    const std::unique_ptr<QWidget> planning(routes.at(QStringLiteral("/hotel/planning"))
                                                .build(*m_context, { .location = "/hotel/planning", .queryParameters = { { "supplier", "x" } } }, nullptr));
    // The stray "supplier" parameter is one that the purchases route does take, which makes it a
    // realistic leftover.
    EXPECT_STREQ(planning->metaObject()->className(), "PlanningPage");
}

TEST_F(ModuleScreensTest, TheOrderRouteHandsItsScreenTheOrderId)
{
    // Searches the registry's full list and leaves the test at the first match, so the failure at
    // the end is reached only when no route has this pattern.
    for (ModuleRoute& route : m_registry.routes()) {
        if (route.path != QStringLiteral("/restaurant/order/:id"))
            continue;
        // The id comes from the path parameters, not from cutting up the location, so both are
        // filled in as a real match would have them.
        const std::unique_ptr<QWidget> page(route.build(
            *m_context, { .location = "/restaurant/order/o-1", .pathParameters = { { "id", "o-1" } } }, nullptr));
        const auto* order = qobject_cast<OrderPage*>(page.get());
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->orderId(), QStringLiteral("o-1"));
        return;
    }
    // Without this line a renamed or removed route would let the test pass with nothing checked.
    FAIL() << "no order route";
}

TEST_F(ModuleScreensTest, TheBatchesRouteHandsItsScreenTheFilter)
{
    // Starts empty and stays so if the pattern is not found, which the assertion after the loop
    // turns into a failure before the route is used.
    std::optional<ModuleRoute> batches;
    for (ModuleRoute& route : m_registry.routes())
        if (route.path == QStringLiteral("/pharmacy/batches"))
            batches = std::move(route);
    ASSERT_TRUE(batches);
    // "stock" without the parameter; a value is handed on as it stands, even empty.
    const std::pair<RouteMatch, QString> cases[] = {
        { { .location = "/pharmacy/batches" }, QStringLiteral("stock") },
        { { .location = "/pharmacy/batches", .queryParameters = { { "filter", "expiring" } } }, QStringLiteral("expiring") },
        { { .location = "/pharmacy/batches", .queryParameters = { { "filter", "" } } }, QStringLiteral("") },
    };
    for (const auto& [match, filter] : cases) {
        // One route builds a new page per case, so no filter can carry over from the case before.
        const std::unique_ptr<QWidget> page(batches->build(*m_context, match, nullptr));
        const auto* screen = qobject_cast<BatchesPage*>(page.get());
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->filter(), filter);
    }
}

TEST_F(ModuleScreensTest, ThePurchasesRouteHandsItsScreenTheSupplierFilter)
{
    // Looked up in the modules' own lists, not in the registry's joined one, so the route is shown
    // to come from a module and not from a contributed area.
    std::optional<ModuleRoute> purchases;
    for (const ModulePointer& module : m_registry.all()) {
        for (ModuleRoute& route : module->routes())
            if (route.path == QStringLiteral("/purchases"))
                purchases = std::move(route);
    }
    ASSERT_TRUE(purchases);
    // Unlike the batches screen, which falls back to "stock", this one has no default: a missing
    // parameter must reach it as an empty optional, meaning that no supplier was chosen.
    const std::pair<RouteMatch, std::optional<QString>> cases[] = {
        { { .location = "/purchases" }, std::nullopt },
        { { .location = "/purchases", .queryParameters = { { "supplier", "0190-abc" } } }, QStringLiteral("0190-abc") },
    };
    for (const auto& [match, supplier] : cases) {
        const std::unique_ptr<QWidget> page(purchases->build(*m_context, match, nullptr));
        const auto* screen = qobject_cast<PurchasesPage*>(page.get());
        ASSERT_NE(screen, nullptr);
        // Compares optional with optional, so an empty string handed over in place of a missing
        // supplier would fail the first case.
        EXPECT_EQ(screen->supplierId(), supplier);
    }
}

} // namespace
