#pragma once

// The restaurant of an establishment: dining tables, orders and their lines, the kitchen flow
// with its tickets and bar categories, and the settlement of an order into a sale or onto a hotel
// guest's room. The implementation is split by responsibility: restaurant_orders.cpp,
// restaurant_floor.cpp, restaurant_kitchen.cpp and restaurant_billing.cpp.
//
// Contract
//   - Every writing operation checks its permission first (PermissionDeniedException "Action non
//     autorisée (<code>)."), then runs one transaction (joining the caller's as a savepoint): a
//     refusal anywhere leaves every table, the document counters and the sync queue as they were.
//   - Every check and the writes it guards share that transaction, so two screens acting on one
//     order cannot both pass a check; the chosen lines of a bill are read again inside it.
//   - Every write goes through TrackedWrites with the singular table name as entity; audited
//     actions are named at each operation.
//   - An order, a table or a ticket line of another establishment counts as unknown.
//   - The instance keeps no state besides its collaborators: instances over one database behave
//     alike.
//
// Refusals (ValidationException unless said; BusinessException marked B):
//   "Le nombre de couverts doit être positif."      openOrder, setCovers
//   "Table indisponible." (B)                         openOrder, transfer
//   "La table {a} a déjà une commande en cours." (B) openOrder
//   "La table {a} est occupée." (B)                  transfer
//   "Commande introuvable." (B)                       every operation naming an order
//   "Cette commande n'est plus ouverte." (B)          idem, on a billed or cancelled order
//   "Produit indisponible."                           addItem
//   "« {a} » est délivré uniquement sur ordonnance." (B), "Stock insuffisant pour « {a} » :
//   {b} disponible(s)." (B)                           addItem, chargeToRoom (dish_stock.h)
//   "Ligne introuvable." (B)                          line operations
//   "Quantité invalide."                              setPendingQuantity
//   "Ligne déjà envoyée en cuisine : annulez-la plutôt que de la modifier." (B)  setPendingQuantity
//   "Le motif d'annulation est obligatoire."          cancelItem, cancelOrder
//   "Ligne déjà encaissée." (B)                       cancelItem
//   "Une partie de la commande est déjà encaissée." (B)  cancelOrder
//   "Le numéro de table est obligatoire.", "La capacité doit être positive.",
//   "La table « {a} » existe déjà."                   createTable, updateTable
//   "Cette table a une commande en cours." (B)        setTableActive (deactivating)
//   "Aucune ligne à encaisser.", "Aucune ligne à porter sur la chambre.",
//   "Certaines lignes sélectionnées sont annulées ou déjà encaissées."  bill, chargeToRoom
//   "Ce client n'est plus en séjour." (B)             chargeToRoom

#include "features/restaurant/domain/restaurant_models.h"

#include "features/sales/data/sales_service.h"
#include "features/sales/domain/sale_values.h"

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "core/database/generated/hotel_tables.h"
#include "core/database/generated/restaurant_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDate;
class QObject;
class WatchedQuery;
struct AppSession;

using LineIds = std::optional<QSet<QString>>;

class RestaurantService final
{
public:
    // The database is borrowed and must outlive the service. `sales`, when given, is borrowed
    // too (the application's sale engine, or the hotel's own); else the service builds its own
    // over the same database. Only billing uses it.
    explicit RestaurantService(AppDatabase& database, SystemClock clock = {}, SalesService* sales = nullptr);
    ~RestaurantService();

    // ---- Orders and lines ----

    // "restaurant.create". A table order (the table active, of the session's establishment and
    // without an open order) or a takeaway (no table); numbered "CMD-<year>-<computer>-NNNNNN";
    // the notes trimmed, blank ones dropped. Audit "open".
    RestaurantOrder openOrder(const AppSession& session, int covers, const std::optional<QString>& tableId,
                              const std::optional<QString>& notes = std::nullopt);
    // "restaurant.create". One more portion of an active product of the establishment: the line
    // of the same product and note still pending and unsettled grows by 1000, else a new line
    // takes the product's price (the promotional one when it has one) and tax rate.
    RestaurantOrderItem addItem(const AppSession& session, const QString& orderId, const QString& productId,
                                const std::optional<QString>& note = std::nullopt);
    // "restaurant.create". The quantity of a pending, unsettled line of an open order; 0 cancels it
    // (no reason, no audit).
    void setPendingQuantity(const AppSession& session, const QString& lineId, qint64 quantity);
    // A pending line: setPendingQuantity(0), reason ignored. Otherwise "restaurant.cancel" and a
    // reason; the line read again in the transaction must be unsettled; an already cancelled
    // line writes nothing. Audit "cancel_item".
    void cancelItem(const AppSession& session, const QString& lineId, const QString& reason);
    // "restaurant.create".
    RestaurantOrder setCovers(const AppSession& session, const QString& orderId, int covers);
    // "restaurant.create". To another active, free table, or none for a takeaway; the same place
    // writes nothing. Audit "transfer".
    void transfer(const AppSession& session, const QString& orderId, const std::optional<QString>& targetTableId);
    // "restaurant.cancel". Refused when a line is settled; every line not cancelled takes the
    // reason, the order becomes "cancelled". Audit "cancel".
    void cancelOrder(const AppSession& session, const QString& orderId, const QString& reason);

    // Re-runs after every change of orders, lines or tickets; read the value with orderDetail.
    WatchedQuery* watchOrder(const QString& orderId, QObject* parent);
    // The order with its table, lines, tickets and waiter; absent for an unknown id.
    std::optional<OrderDetail> orderDetail(const QString& orderId);

    // ---- Dining tables and the floor ----

    // By sort order, then number; deleted rows never.
    std::vector<RestaurantTable> tables(const QString& establishmentId, bool activeOnly = true);
    // "restaurant.update". Number trimmed and unique per establishment whatever the case; zone
    // trimmed, blank none; sorts after the existing tables. Audit "create".
    RestaurantTable createTable(const AppSession& session, const QString& number, int capacity,
                                const std::optional<QString>& zone);
    // "restaurant.update". The same checks, the table itself aside. Audit "update".
    RestaurantTable updateTable(const AppSession& session, const QString& tableId, const QString& number, int capacity,
                                const std::optional<QString>& zone);
    // "restaurant.update". Deactivating a table with an open order is refused. Audit "enable" or
    // "disable".
    void setTableActive(const AppSession& session, const QString& tableId, bool active);

    // One grouped statement over the active tables and their open orders' lines, declared as
    // reading the bookings too; read the value with floorOf.
    WatchedQuery* watchFloor(const QString& establishmentId, QObject* parent);
    // The tables in list order with their open order, sums and next booking (booked, with a
    // table, from an hour ago to the next local midnight).
    std::vector<FloorTable> floorOf(const QString& establishmentId, const WatchedQuery& query);
    // The open takeaway orders, oldest first.
    WatchedQuery* watchTakeaways(const QString& establishmentId, QObject* parent);
    static std::vector<RestaurantOrder> takeawaysOf(const WatchedQuery& query);

    // ---- Kitchen ----

    // "restaurant.create". Every pending, unsettled line of the open order goes out on a new
    // ticket numbered after the order's tickets; nothing when no line waits.
    std::optional<RestaurantKitchenTicket> sendToKitchen(const AppSession& session, const QString& orderId);
    // "restaurant.validate": sent lines become ready (ready_at now); others are skipped.
    void markReady(const AppSession& session, const QStringList& lineIds);
    // "restaurant.create": sent and ready lines become served; others are skipped.
    void markServed(const AppSession& session, const QStringList& lineIds);

    // The sent and ready lines of the establishment with their ticket, order, table and product,
    // by sending time; read the value with kitchenOf.
    WatchedQuery* watchKitchen(const QString& establishmentId, QObject* parent);
    std::vector<KitchenTicketView> kitchenOf(const QString& establishmentId, KitchenStation station,
                                             const WatchedQuery& query);
    // One ticket with every line it carried (whatever their state) kept for the station, and its
    // sender; a missing ticket or order is a state error.
    KitchenTicketView kitchenTicket(const QString& ticketId, KitchenStation station);

    QSet<QString> barCategories(const QString& establishmentId);
    // "settings.update". Stored joined by "," in the given order, each id once. Audit
    // "bar_categories" on the establishment.
    void setBarCategories(const AppSession& session, const QStringList& categoryIds);

    // ---- Settlement ----

    // "restaurant.create" (the checkout also asks "sales.create"). The chosen billable lines
    // (absent: every billable line) become one sale; the order closes when none is left.
    // Audit "bill".
    CheckoutResult bill(const AppSession& session, const QString& orderId, const LineIds& lineIds,
                        const std::vector<PaymentInput>& payments);
    // "restaurant.create". One hotel charge per chosen line on an in-house stay of the
    // establishment; the order closes when no billable line is left. Audit "charge_to_room".
    std::vector<HotelCharge> chargeToRoom(const AppSession& session, const QString& orderId, const LineIds& lineIds,
                                          const QString& stayId);
    // The live recipes' ingredients per dish product; one query, none for no product.
    QHash<QString, std::vector<StockComponent>> componentsFor(const QStringList& productIds);
    // The in-house stays of the establishment by room number.
    std::vector<InHouseGuest> inHouseGuests(const QString& establishmentId);

    // ---- Recipes ----

    // "restaurant.update". Refuses, before any read: no line "Ajoutez au moins un ingrédient.";
    // a quantity below 1 "Les quantités doivent être positives."; the dish as its own ingredient
    // "Un plat ne peut pas être son propre ingrédient."; a product twice "Un ingrédient apparaît
    // plusieurs fois."; a negative time "Temps de préparation invalide."; then, in the
    // transaction: "Plat introuvable.", "Ingrédient introuvable.", "Un ingrédient doit être un
    // produit suivi en stock.". The dish's one recipe row is written or brought back, its live
    // items retired and the lines inserted; the dish becomes composite and not stockable (written
    // once). Audit "create" or "update". Returns recipe(dish).
    RecipeDetail saveRecipe(const AppSession& session, const QString& dishId, const std::vector<IngredientLine>& lines,
                            const std::optional<QString>& instructions, const std::optional<qint64>& preparationTime);
    // The dish (which must exist) with its live sheet and ingredients by name.
    RecipeDetail recipe(const QString& productId);
    // "restaurant.update". Retires the live sheet (its items and the composite switch stay);
    // nothing without one. Audit "delete".
    void deleteRecipe(const AppSession& session, const QString& dishId);
    // Re-runs after every change of recipes, their items or products; read with recipesOf.
    WatchedQuery* watchRecipes(const QString& establishmentId, QObject* parent);
    // The establishment's live sheets by dish name (inactive or deleted dishes included).
    std::vector<RecipeDetail> recipesOf(const QString& establishmentId);

    // ---- Table bookings ----
    // Every writing operation requires "restaurant.create" and audits on "restaurant_reservation".
    // Refusals: "Le nom du client est obligatoire.", "Le nombre de couverts doit être positif.",
    // "Durée invalide." (15 to 720 minutes); "Table indisponible.", "La table {a} compte {b}
    // places." (B); "Cette table est déjà réservée sur ce créneau." (B, the database's overlap
    // rule: only booked bookings with a table take part); "Cette réservation est clôturée." (B)
    // on a booking no longer booked. A start in the past is accepted (bookingQuestions asks).

    RestaurantReservation createBooking(const AppSession& session, const TableBookingDraft& draft);
    RestaurantReservation updateBooking(const AppSession& session, const QString& bookingId,
                                        const TableBookingDraft& draft);
    // `status` "cancelled" (a reason required: "Le motif d'annulation est obligatoire.") or
    // "no_show"; any other is std::invalid_argument.
    void closeBooking(const AppSession& session, const QString& bookingId, const std::optional<QString>& reason,
                      const QString& status);
    // Opens the party's order (openOrder, its refusals unchanged) on `tableId` or the booking's
    // table ("Choisissez une table." without either) and marks the booking seated, in one
    // transaction.
    RestaurantOrder seatBooking(const AppSession& session, const QString& bookingId,
                                const std::optional<QString>& tableId);
    // The bookings of one local day (midnight to the next midnight, as instants), any status,
    // by arrival; read with bookingsOf.
    WatchedQuery* watchBookings(const QString& establishmentId, const QDate& day, QObject* parent);
    static std::vector<TableBookingView> bookingsOf(const WatchedQuery& query);
    // The seats of `table` against a booking of `covers`: "La table {a} compte {b} places." (B)
    // when they are fewer.
    static void requireSeats(const RestaurantTable& table, qint64 covers);
    // Whether a booking starting at `start` begins in the past, to the minute.
    bool startsInThePast(const QDateTime& start) const;

    // ---- Questions before a write ----
    // What the rules accept but a person is asked to confirm first, one sentence per question,
    // none when there is nothing to ask. Every screen asks each in turn before the write and
    // writes nothing when one is declined; the writes themselves do not look at these. They read
    // the database as it stands (no permission needed, nothing written).

    // Before createBooking (`bookingId` none) or updateBooking: a start before the current minute
    // when new or moved ("La réservation de {a} du {b} à {c} commence avant maintenant :
    // l'enregistrer quand même ?"), and each party seated at the table whose order is still open
    // and who sits there during the booking's slot, named.
    QStringList bookingQuestions(const AppSession& session, const TableBookingDraft& draft,
                                 const std::optional<QString>& bookingId = std::nullopt);
    // Before a party sits, moves or changes its covers: more covers than the table's seats
    // ("La table {a} compte {b} places : ouvrir pour {c} couverts ?" and its like for the other
    // moves); for a transfer or a seating, each booked booking of the new table within the party's
    // slot (from now to the end of its booking's duration, 120 minutes for a party without
    // booking), named.
    QStringList partyQuestions(const AppSession& session, const PartyMove& move);

private:
    RestaurantOrder _openOrder(const AppSession& session, const QString& orderId);
    std::optional<RestaurantOrder> _openOrderForTable(const QString& tableId);
    RestaurantOrderItem _item(const QString& lineId);
    void _transition(const AppSession& session, const QStringList& lineIds, const QStringList& allowed,
                     const QString& target);

    std::optional<RestaurantTable> activeTable(const AppSession& session, const QString& tableId);
    void checkTableValues(const QString& number, int capacity);
    void checkUniqueNumber(const AppSession& session, const QString& number, const std::optional<QString>& except);
    std::vector<RestaurantOrderItem> lines(const QString& orderId);
    std::vector<RestaurantOrderItem> chosenLines(const QString& orderId, const LineIds& lineIds,
                                                 const QString& noneMessage, int& leftBillable);
    // The prescription rule and the dish stock rule over lines about to go onto a room.
    void requireRoomChargeable(const AppSession& session, const std::vector<RestaurantOrderItem>& chosen);
    void closeIfSettled(const AppSession& session, const RestaurantOrder& order, int leftBillable,
                        const std::optional<QString>& saleId);
    void validateBooking(const TableBookingDraft& draft);
    void checkBookingTable(const AppSession& session, const TableBookingDraft& draft);
    RestaurantReservation guardOverlap(const std::function<RestaurantReservation()>& action);
    RestaurantReservation openBooking(const QString& bookingId);
    void setLineStatus(const AppSession& session, const QString& lineId, const QString& status,
                       const std::optional<QString>& reason);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    DocumentNumbering m_numbering;
    std::unique_ptr<SalesService> m_ownSales;
    SalesService& m_sales;
};
