// The 16 core modules, in catalogue order. Data and route wiring only: every rule over modules
// lives in ModuleRegistry. Routes build scaffolding pages until their screens land.

#include "modules/modules.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "features/audit/presentation/audit_page.h"
#include "features/users/presentation/users_page.h"
#include "modules/placeholder_routes.h"

#include <memory>

namespace {

// Describes the general functions of the application as data: menu, rights, dependencies and pages
// for each core module. Descriptors pass through this helper to become shared, immutable modules,
// are gathered by the builder, and leave through the accessor at the end, which keeps one list for
// the whole run. Most routes go through placeholderRoute with a page name as text, while the users
// and audit screens name a real page class through screenRoute. Replacing a scaffold by its screen
// is thus a change of one route builder, with the menu entry and the permission left as they are.
ModulePointer module(ModuleDescriptor descriptor)
{
    // No checking happens at this step: ids, dependencies, permissions and paths are plain
    // strings, so a misspelt dependency still compiles and is wrapped like the rest. Fields that
    // an entry leaves out take their defaults, which is why a module without dependencies or
    // activities simply omits those lines. The fields that are present must keep the declaration
    // order of ModuleDescriptor, as designated initializers require; "mandatory", where it is
    // given, therefore comes after the icon and before the actions.
    return std::make_shared<const DeclarativeModule>(std::move(descriptor));
}

// Position in the list is not dependency order: "sales" comes before the "catalog" and "cash" it
// needs, and "purchases" before "suppliers". Code that needs prerequisites first has to follow the
// ids. For example, "purchases" leads to "suppliers" and "inventory", and "inventory" to
// "catalog". Only inventory, purchases and suppliers restrict themselves to named activities, and
// their lists differ on purpose-relevant points: "workshop" is in inventory and suppliers but not
// in purchases, and "other" is in inventory alone. The six mandatory modules have no dependencies,
// so none of them pulls in an optional module. Keep that when extending them.
ModuleList buildCoreModules()
{
    // A permission is the module id, a dot and an action, and does not follow the path:
    // "/products" asks for "catalog.view", "/expenses" for "finance.view" and "/backups" for
    // "backup.view". The action should be one the module declares, which matters where the list is
    // short: audit has only "view" and "export", settings only "view" and "update". Order numbers
    // count within a section, so 10 can serve "/sales" in main and "/users" in administration.
    // "/inventory/shops", "/purchases/new" and "/purchases/reorder" are routes without a menu
    // entry, reached from elsewhere than the sidebar.
    return {
        module({
            .id = QStringLiteral("dashboard"),
            .name = QStringLiteral("Tableau de bord"),
            .description = QStringLiteral("Indicateurs clés et activité récente de l'établissement."),
            .type = ModuleType::core,
            .icon = QStringLiteral("dashboard"),
            .mandatory = true,
            .actions = { QStringLiteral("view") },
            .navigation = {
                { .label = QStringLiteral("Tableau de bord"), .icon = QStringLiteral("dashboard"),
                  .path = QStringLiteral("/"), .permission = QStringLiteral("dashboard.view"), .order = 0,
                  .section = NavigationSection::main },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/"), QStringLiteral("DashboardPage")),
            },
        }),
        module({
            .id = QStringLiteral("sales"),
            .name = QStringLiteral("Ventes"),
            .description = QStringLiteral("Caisse, facturation, paiements mixtes, crédit et annulations."),
            .type = ModuleType::core,
            .icon = QStringLiteral("point_of_sale"),
            .dependencies = { QStringLiteral("catalog"), QStringLiteral("cash") },
            .actions = allPermissionActions(),
            .navigation = {
                // The till needs the right to sell, so that a user who may only consult sales
                // sees the history but not the till.
                { .label = QStringLiteral("Caisse"), .icon = QStringLiteral("point_of_sale"),
                  .path = QStringLiteral("/sales"), .permission = QStringLiteral("sales.create"), .order = 10,
                  .section = NavigationSection::main },
                { .label = QStringLiteral("Ventes"), .icon = QStringLiteral("receipt_long"),
                  .path = QStringLiteral("/sales/history"), .permission = QStringLiteral("sales.view"), .order = 11,
                  .section = NavigationSection::main },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/sales"), QStringLiteral("PosPage")),
                placeholderRoute(QStringLiteral("/sales/history"), QStringLiteral("SalesHistoryPage")),
            },
        }),
        module({
            .id = QStringLiteral("catalog"),
            .name = QStringLiteral("Produits et services"),
            .description = QStringLiteral("Produits, services, catégories, prix, codes-barres et taxes."),
            .type = ModuleType::core,
            .icon = QStringLiteral("inventory_2"),
            .actions = allPermissionActions(),
            .navigation = {
                { .label = QStringLiteral("Produits"), .icon = QStringLiteral("inventory_2"),
                  .path = QStringLiteral("/products"), .permission = QStringLiteral("catalog.view"), .order = 20,
                  .section = NavigationSection::main },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/products"), QStringLiteral("ProductsPage")),
            },
        }),
        module({
            .id = QStringLiteral("inventory"),
            .name = QStringLiteral("Stocks"),
            .description = QStringLiteral("Mouvements traçables, inventaires, pertes, transferts et alertes."),
            .type = ModuleType::core,
            .icon = QStringLiteral("warehouse"),
            .dependencies = { QStringLiteral("catalog") },
            .activities = { QStringLiteral("general_trade"), QStringLiteral("shop"), QStringLiteral("supermarket"),
                            QStringLiteral("restaurant"), QStringLiteral("bar"), QStringLiteral("pharmacy"),
                            QStringLiteral("workshop"), QStringLiteral("wholesale"), QStringLiteral("production"),
                            QStringLiteral("other") },
            .actions = allPermissionActions(),
            .navigation = {
                { .label = QStringLiteral("Stocks"), .icon = QStringLiteral("warehouse"),
                  .path = QStringLiteral("/inventory"), .permission = QStringLiteral("inventory.view"), .order = 21,
                  .section = NavigationSection::main },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/inventory"), QStringLiteral("InventoryPage")),
                placeholderRoute(QStringLiteral("/inventory/shops"), QStringLiteral("ShopTransfersPage")),
            },
        }),
        module({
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
                placeholderRoute(QStringLiteral("/purchases"), QStringLiteral("PurchasesPage"),
                                 queryArgument(QStringLiteral("supplier"))),
                placeholderRoute(QStringLiteral("/purchases/new"), QStringLiteral("NewPurchasePage")),
                placeholderRoute(QStringLiteral("/purchases/reorder"), QStringLiteral("ReorderPage")),
            },
        }),
        module({
            .id = QStringLiteral("customers"),
            .name = QStringLiteral("Clients"),
            .description = QStringLiteral("Fiches clients, créances, crédit et historique."),
            .type = ModuleType::core,
            .icon = QStringLiteral("people"),
            .actions = allPermissionActions(),
            .navigation = {
                { .label = QStringLiteral("Clients"), .icon = QStringLiteral("people"),
                  .path = QStringLiteral("/customers"), .permission = QStringLiteral("customers.view"), .order = 30,
                  .section = NavigationSection::main },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/customers"), QStringLiteral("CustomersPage")),
            },
        }),
        module({
            .id = QStringLiteral("suppliers"),
            .name = QStringLiteral("Fournisseurs"),
            .description = QStringLiteral("Fiches fournisseurs, dettes et avances."),
            .type = ModuleType::core,
            .icon = QStringLiteral("local_shipping"),
            .activities = { QStringLiteral("general_trade"), QStringLiteral("shop"), QStringLiteral("supermarket"),
                            QStringLiteral("restaurant"), QStringLiteral("bar"), QStringLiteral("pharmacy"),
                            QStringLiteral("wholesale"), QStringLiteral("production"), QStringLiteral("workshop") },
            .actions = allPermissionActions(),
            .navigation = {
                { .label = QStringLiteral("Fournisseurs"), .icon = QStringLiteral("local_shipping"),
                  .path = QStringLiteral("/suppliers"), .permission = QStringLiteral("suppliers.view"), .order = 31,
                  .section = NavigationSection::main },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/suppliers"), QStringLiteral("SuppliersPage")),
            },
        }),
        module({
            .id = QStringLiteral("cash"),
            .name = QStringLiteral("Caisse"),
            .description = QStringLiteral("Sessions de caisse, fond de caisse, entrées/sorties et clôture."),
            .type = ModuleType::core,
            .icon = QStringLiteral("account_balance_wallet"),
            .actions = allPermissionActions(),
            .navigation = {
                { .label = QStringLiteral("Sessions de caisse"), .icon = QStringLiteral("account_balance_wallet"),
                  .path = QStringLiteral("/cash"), .permission = QStringLiteral("cash.view"), .order = 40,
                  .section = NavigationSection::main },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/cash"), QStringLiteral("CashPage")),
            },
        }),
        module({
            .id = QStringLiteral("finance"),
            .name = QStringLiteral("Finances"),
            .description = QStringLiteral("Dépenses par catégorie, justificatifs et annulations tracées."),
            .type = ModuleType::core,
            .icon = QStringLiteral("payments"),
            .actions = allPermissionActions(),
            .navigation = {
                { .label = QStringLiteral("Dépenses"), .icon = QStringLiteral("payments"),
                  .path = QStringLiteral("/expenses"), .permission = QStringLiteral("finance.view"), .order = 41,
                  .section = NavigationSection::main },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/expenses"), QStringLiteral("ExpensesPage")),
            },
        }),
        module({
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
                placeholderRoute(QStringLiteral("/staff"), QStringLiteral("StaffPage")),
            },
        }),
        module({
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
                placeholderRoute(QStringLiteral("/reports"), QStringLiteral("ReportsPage")),
            },
        }),
        module({
            .id = QStringLiteral("users"),
            .name = QStringLiteral("Utilisateurs"),
            .description = QStringLiteral("Comptes, profils et permissions."),
            .type = ModuleType::core,
            .icon = QStringLiteral("manage_accounts"),
            .mandatory = true,
            .actions = allPermissionActions(),
            .navigation = {
                { .label = QStringLiteral("Utilisateurs"), .icon = QStringLiteral("manage_accounts"),
                  .path = QStringLiteral("/users"), .permission = QStringLiteral("users.view"), .order = 10,
                  .section = NavigationSection::administration },
            },
            .routeBuilders = {
                screenRoute<UsersPage>(QStringLiteral("/users")),
            },
        }),
        module({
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
        }),
        module({
            .id = QStringLiteral("sync"),
            .name = QStringLiteral("Synchronisation"),
            .description = QStringLiteral("Synchronisation Cloud et file des opérations."),
            .type = ModuleType::core,
            .icon = QStringLiteral("cloud_sync"),
            .mandatory = true,
            .actions = { QStringLiteral("view"), QStringLiteral("validate") },
            .navigation = {
                { .label = QStringLiteral("Synchronisation"), .icon = QStringLiteral("cloud_sync"),
                  .path = QStringLiteral("/sync"), .permission = QStringLiteral("sync.view"), .order = 20,
                  .section = NavigationSection::administration },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/sync"), QStringLiteral("SyncPage")),
            },
        }),
        module({
            .id = QStringLiteral("backup"),
            .name = QStringLiteral("Sauvegardes"),
            .description = QStringLiteral("Sauvegardes locales vérifiées et restauration guidée."),
            .type = ModuleType::core,
            .icon = QStringLiteral("cloud_upload"),
            .mandatory = true,
            .actions = { QStringLiteral("view"), QStringLiteral("create"), QStringLiteral("validate") },
            .navigation = {
                { .label = QStringLiteral("Sauvegardes"), .icon = QStringLiteral("cloud_upload"),
                  .path = QStringLiteral("/backups"), .permission = QStringLiteral("backup.view"), .order = 21,
                  .section = NavigationSection::administration },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/backups"), QStringLiteral("BackupsPage")),
            },
        }),
        module({
            .id = QStringLiteral("settings"),
            .name = QStringLiteral("Paramètres"),
            .description = QStringLiteral("Configuration de l'entreprise et des modules."),
            .type = ModuleType::core,
            .icon = QStringLiteral("settings"),
            .mandatory = true,
            .actions = { QStringLiteral("view"), QStringLiteral("update") },
            .navigation = {
                // The modules screen stands above the settings screen in the sidebar.
                { .label = QStringLiteral("Modules"), .icon = QStringLiteral("extension"),
                  .path = QStringLiteral("/settings/modules"), .permission = QStringLiteral("settings.view"),
                  .order = 30, .section = NavigationSection::administration },
                { .label = QStringLiteral("Paramètres"), .icon = QStringLiteral("settings"),
                  .path = QStringLiteral("/settings"), .permission = QStringLiteral("settings.view"), .order = 31,
                  .section = NavigationSection::administration },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/settings"), QStringLiteral("SettingsPage")),
                placeholderRoute(QStringLiteral("/settings/modules"), QStringLiteral("ModulesPage")),
            },
        }),
    };
}

} // namespace

// Gives the rest of the program the core modules as one constant list. Its dependencies stay
// inside the list: "catalog", "cash", "suppliers" and "inventory" are all defined in this table,
// so it can be resolved without the business modules, though not the other way round. Business
// entries rely on several of these ids, so renaming one here breaks references there without a
// compile error. The rename also has to reach the permission strings, which begin with the id.
const ModuleList& coreModules()
{
    // Building on first use, rather than in a global variable, avoids depending on the order in
    // which separate source files initialise their globals: even a caller that runs before main
    // gets a complete list. If building throws, for instance because memory runs out, the static
    // counts as uninitialised and the next call tries again. After a successful build the cost of
    // a call is little more than a check that the list exists.
    static const ModuleList modules = buildCoreModules();
    // Bind the result to a const reference to avoid copying the list. A copy would still point to
    // the same module objects, since the elements are shared pointers, so it would duplicate the
    // container but not the descriptors.
    return modules;
}
