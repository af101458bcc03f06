// The 11 business (trade) modules, in catalogue order. None is mandatory and each offers all
// eight actions. Data and route wiring only: every rule over modules lives in ModuleRegistry.
// Routes build scaffolding pages until their screens land.

#include "modules/modules.h"

#include "core/modules/declarative_module.h"
#include "core/modules/permission_actions.h"
#include "modules/placeholder_routes.h"

#include <memory>

namespace {

// Turns a table of trade descriptions into one shared list of immutable modules. Each entry of the
// table is a descriptor that goes through this helper, which wraps it in a DeclarativeModule; the
// builder below collects the resulting pointers, and the accessor at the end runs the builder once
// and hands out the same list from then on. Modules refer to each other, and to the core ones,
// only by id text, so the order of the table puts no constraint on dependencies. The unnamed
// namespace keeps this helper apart from the one of the same name and signature in
// core_modules.cpp; without it the two definitions would collide at link time.
ModulePointer module(ModuleDescriptor descriptor)
{
    // The descriptor is taken by value and not used again after this line, so it can be given up
    // with std::move instead of being kept as a second copy of its strings, lists and route
    // builders. Making the object const at creation means that code sharing the pointer cannot
    // change a module behind another holder's back. The elements of a braced list are copied into
    // the container, but here that copies only a pointer: the module itself exists once.
    return std::make_shared<const DeclarativeModule>(std::move(descriptor));
}

// Dependencies name direct needs only, and the rest follows from the chain. Supermarket lists just
// "retail", which lists "sales" and "inventory", and those lead on to "catalog" and "cash" among
// the core modules. Activities are a separate link, from a kind of business to modules, and the
// relation is many to many: "beauty" appears under both the beauty and the services modules, while
// restaurant serves "restaurant" and "bar". The activity "supermarket" is not listed by retail, so
// retail is tied to it only through the dependency. Removing or renaming an id therefore means
// checking the dependency lists in both module tables.
ModuleList buildBusinessModules()
{
    // Menu paths each have a route with the same path in the same module, and both must be edited
    // together. The reverse does not hold: the three ":id" routes have no menu entry, since they
    // need a concrete id to open. Order numbers are distinct within a section, in blocks per
    // module: restaurant 0 to 3, hotel 10 to 12, pharmacy 20 to 24, and so on up to production at
    // 70 and 71. Retail is the exception, placed in the main section at 12, just after the core
    // sales history at 11, so a core entry there must not reuse 12.
    return {
        module({
            .id = QStringLiteral("retail"),
            .name = QStringLiteral("Commerce de détail"),
            .description = QStringLiteral("Caisse rapide plein écran, raccourcis clavier, favoris, tickets en attente et "
                                          "retours clients."),
            .type = ModuleType::business,
            .icon = QStringLiteral("storefront"),
            .dependencies = { QStringLiteral("sales"), QStringLiteral("inventory") },
            .activities = { QStringLiteral("general_trade"), QStringLiteral("shop") },
            .actions = allPermissionActions(),
            .navigation = {
                // Beside the till in the main section: the rest of retail lives in the till itself.
                { .label = QStringLiteral("Retours clients"), .icon = QStringLiteral("assignment_return"),
                  .path = QStringLiteral("/retail/returns"), .permission = QStringLiteral("retail.view"), .order = 12,
                  .section = NavigationSection::main },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/retail/returns"), QStringLiteral("ReturnsPage")),
            },
        }),
        module({
            .id = QStringLiteral("supermarket"),
            .name = QStringLiteral("Supermarché"),
            .description = QStringLiteral("Rayons, promotions programmées, codes-barres à poids variable et fichier "
                                          "articles des balances."),
            .type = ModuleType::business,
            .icon = QStringLiteral("local_grocery_store"),
            .dependencies = { QStringLiteral("retail") },
            .activities = { QStringLiteral("supermarket") },
            .actions = allPermissionActions(),
            .navigation = {
                { .label = QStringLiteral("Rayons"), .icon = QStringLiteral("view_column"),
                  .path = QStringLiteral("/supermarket/aisles"), .permission = QStringLiteral("supermarket.view"),
                  .order = 40, .section = NavigationSection::business },
                { .label = QStringLiteral("Promotions"), .icon = QStringLiteral("local_offer"),
                  .path = QStringLiteral("/supermarket/promotions"), .permission = QStringLiteral("supermarket.view"),
                  .order = 41, .section = NavigationSection::business },
                { .label = QStringLiteral("Balances"), .icon = QStringLiteral("scale"),
                  .path = QStringLiteral("/supermarket/scales"), .permission = QStringLiteral("supermarket.view"),
                  .order = 42, .section = NavigationSection::business },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/supermarket/aisles"), QStringLiteral("AislesPage")),
                placeholderRoute(QStringLiteral("/supermarket/promotions"), QStringLiteral("PromotionsPage")),
                placeholderRoute(QStringLiteral("/supermarket/scales"), QStringLiteral("ScalesPage")),
            },
        }),
        module({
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
                placeholderRoute(QStringLiteral("/restaurant"), QStringLiteral("FloorPage")),
                placeholderRoute(QStringLiteral("/restaurant/kitchen"), QStringLiteral("KitchenPage")),
                placeholderRoute(QStringLiteral("/restaurant/recipes"), QStringLiteral("RecipesPage")),
                placeholderRoute(QStringLiteral("/restaurant/bookings"), QStringLiteral("TableBookingsPage")),
                // Governed by "Salle" ("/restaurant"), which covers every location below it.
                placeholderRoute(QStringLiteral("/restaurant/order/:id"), QStringLiteral("OrderPage"),
                                 pathArgument(QStringLiteral("id"))),
            },
        }),
        module({
            .id = QStringLiteral("hotel"),
            .name = QStringLiteral("Hôtel"),
            .description = QStringLiteral("Chambres, planning, réservations avec arrhes, arrivées et départs, "
                                          "prestations et facture du séjour."),
            .type = ModuleType::business,
            .icon = QStringLiteral("bed"),
            .dependencies = { QStringLiteral("sales"), QStringLiteral("customers") },
            .activities = { QStringLiteral("hotel") },
            .actions = allPermissionActions(),
            .navigation = {
                { .label = QStringLiteral("Réception"), .icon = QStringLiteral("room_service"),
                  .path = QStringLiteral("/hotel"), .permission = QStringLiteral("hotel.view"), .order = 10,
                  .section = NavigationSection::business },
                { .label = QStringLiteral("Planning"), .icon = QStringLiteral("calendar_month"),
                  .path = QStringLiteral("/hotel/planning"), .permission = QStringLiteral("hotel.view"), .order = 11,
                  .section = NavigationSection::business },
                { .label = QStringLiteral("Réservations"), .icon = QStringLiteral("event_note"),
                  .path = QStringLiteral("/hotel/reservations"), .permission = QStringLiteral("hotel.view"),
                  .order = 12, .section = NavigationSection::business },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/hotel"), QStringLiteral("ReceptionPage")),
                placeholderRoute(QStringLiteral("/hotel/planning"), QStringLiteral("PlanningPage")),
                placeholderRoute(QStringLiteral("/hotel/reservations"), QStringLiteral("ReservationsPage")),
                // Governed by "Réception" ("/hotel"): "/hotel/reservations" does not cover it.
                placeholderRoute(QStringLiteral("/hotel/reservation/:id"), QStringLiteral("ReservationPage"),
                                 pathArgument(QStringLiteral("id"))),
            },
        }),
        module({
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
                placeholderRoute(QStringLiteral("/pharmacy"), QStringLiteral("DispensingPage")),
                // The expiry alerts open "?filter=…"; without a filter the screen lists the stock.
                placeholderRoute(QStringLiteral("/pharmacy/batches"), QStringLiteral("BatchesPage"),
                                 queryArgument(QStringLiteral("filter"), QStringLiteral("stock"))),
                placeholderRoute(QStringLiteral("/pharmacy/prescriptions"), QStringLiteral("PrescriptionsPage")),
                placeholderRoute(QStringLiteral("/pharmacy/medicines"), QStringLiteral("MedicinesPage")),
                placeholderRoute(QStringLiteral("/pharmacy/narcotics"), QStringLiteral("NarcoticsPage")),
            },
        }),
        module({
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
                placeholderRoute(QStringLiteral("/workshop"), QStringLiteral("WorkshopBoardPage")),
                placeholderRoute(QStringLiteral("/workshop/orders"), QStringLiteral("WorkOrdersPage")),
                placeholderRoute(QStringLiteral("/workshop/tasks"), QStringLiteral("WorkshopTasksPage")),
                placeholderRoute(QStringLiteral("/workshop/assets"), QStringLiteral("WorkshopAssetsPage")),
                // Governed by "Atelier" ("/workshop"): "/workshop/orders" does not cover it.
                placeholderRoute(QStringLiteral("/workshop/order/:id"), QStringLiteral("WorkOrderPage"),
                                 pathArgument(QStringLiteral("id"))),
            },
        }),
        module({
            .id = QStringLiteral("beauty"),
            .name = QStringLiteral("Beauté et coiffure"),
            .description = QStringLiteral("Agenda des rendez-vous par employé, prestations et durées, encaissement et "
                                          "commissions."),
            .type = ModuleType::business,
            .icon = QStringLiteral("content_cut"),
            .dependencies = { QStringLiteral("sales"), QStringLiteral("customers") },
            .activities = { QStringLiteral("beauty") },
            .actions = allPermissionActions(),
            .navigation = {
                { .label = QStringLiteral("Agenda"), .icon = QStringLiteral("calendar_today"),
                  .path = QStringLiteral("/beauty"), .permission = QStringLiteral("beauty.view"), .order = 50,
                  .section = NavigationSection::business },
                { .label = QStringLiteral("Équipe et prestations"), .icon = QStringLiteral("groups"),
                  .path = QStringLiteral("/beauty/team"), .permission = QStringLiteral("beauty.view"), .order = 51,
                  .section = NavigationSection::business },
                { .label = QStringLiteral("Commissions"), .icon = QStringLiteral("percent"),
                  .path = QStringLiteral("/beauty/commissions"), .permission = QStringLiteral("beauty.view"),
                  .order = 52, .section = NavigationSection::business },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/beauty"), QStringLiteral("BeautyAgendaPage")),
                placeholderRoute(QStringLiteral("/beauty/team"), QStringLiteral("BeautyTeamPage")),
                placeholderRoute(QStringLiteral("/beauty/commissions"), QStringLiteral("BeautyCommissionsPage")),
            },
        }),
        module({
            .id = QStringLiteral("laundry"),
            .name = QStringLiteral("Pressing"),
            .description = QStringLiteral("Dépôt avec étiquettes à code-barres et reçu, suivi article par article, "
                                          "retrait ou livraison avec règlement du solde."),
            .type = ModuleType::business,
            .icon = QStringLiteral("local_laundry_service"),
            .dependencies = { QStringLiteral("sales"), QStringLiteral("customers") },
            .activities = { QStringLiteral("laundry") },
            .actions = allPermissionActions(),
            .navigation = {
                { .label = QStringLiteral("Pressing"), .icon = QStringLiteral("local_laundry_service"),
                  .path = QStringLiteral("/laundry"), .permission = QStringLiteral("laundry.view"), .order = 55,
                  .section = NavigationSection::business },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/laundry"), QStringLiteral("LaundryPage")),
            },
        }),
        module({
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
                placeholderRoute(QStringLiteral("/services/quotes"), QStringLiteral("QuotesPage")),
                placeholderRoute(QStringLiteral("/services/contracts"), QStringLiteral("ContractsPage")),
                placeholderRoute(QStringLiteral("/services/catalog"), QStringLiteral("ServiceCatalogPage")),
            },
        }),
        module({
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
                placeholderRoute(QStringLiteral("/wholesale"), QStringLiteral("WholesaleOrderPage")),
                placeholderRoute(QStringLiteral("/wholesale/deliveries"), QStringLiteral("DeliveriesPage")),
                placeholderRoute(QStringLiteral("/wholesale/price-lists"), QStringLiteral("PriceListsPage")),
            },
        }),
        module({
            .id = QStringLiteral("production"),
            .name = QStringLiteral("Production"),
            .description = QStringLiteral("Nomenclatures, ordres de fabrication, consommation réelle des matières et coût "
                                          "de revient."),
            .type = ModuleType::business,
            .icon = QStringLiteral("precision_manufacturing"),
            .dependencies = { QStringLiteral("inventory"), QStringLiteral("purchases") },
            .activities = { QStringLiteral("production") },
            .actions = allPermissionActions(),
            .navigation = {
                { .label = QStringLiteral("Production"), .icon = QStringLiteral("precision_manufacturing"),
                  .path = QStringLiteral("/production"), .permission = QStringLiteral("production.view"), .order = 70,
                  .section = NavigationSection::business },
                { .label = QStringLiteral("Nomenclatures"), .icon = QStringLiteral("account_tree"),
                  .path = QStringLiteral("/production/boms"), .permission = QStringLiteral("production.view"),
                  .order = 71, .section = NavigationSection::business },
            },
            .routeBuilders = {
                placeholderRoute(QStringLiteral("/production"), QStringLiteral("ProductionPage")),
                placeholderRoute(QStringLiteral("/production/boms"), QStringLiteral("BomsPage")),
            },
        }),
    };
}

} // namespace

// Single access point to the business modules. The list is kept apart from the core one, yet it is
// not self-contained: its dependencies name "sales", "inventory", "customers" and "purchases",
// which are defined in the core table. A lookup that follows dependencies therefore needs both
// lists, while nothing in the core table depends on a business module. Callers get a const
// reference and cannot add, remove or reorder entries; a new trade is added by writing another
// entry in the builder.
const ModuleList& businessModules()
{
    // A function-local static is initialised when control first reaches it, so the whole table is
    // built on the first call and not again. The language makes concurrent first calls wait for
    // the one that is building. The builder must never call businessModules() itself, directly or
    // through a constructor it runs, because re-entering the initialisation of the same static is
    // undefined behaviour.
    static const ModuleList modules = buildBusinessModules();
    // The reference stays valid until static objects are destroyed at program exit, so it can be
    // held for the normal life of the application but should not be used from the destructor of
    // another static object that may outlive the list. Since the same list comes back each time,
    // the module pointers are stable too, and two callers that pick the same entry hold the same
    // object.
    return modules;
}
