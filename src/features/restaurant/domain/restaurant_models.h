#pragma once

// The value types of the restaurant: the line predicates, the watched order, the floor, the
// kitchen stations and tickets, the in-house guests a bill can go to and the choices of the bill
// screens. Money is in minor units of the organisation's currency, quantities in thousandths
// (1000 = one portion), prices tax included.
//
// Statuses, stored as text:
//   order  "open" ──bill / chargeToRoom (nothing billable left)──► "billed"
//          "open" ──cancelOrder──► "cancelled"           ("billed" and "cancelled" are final)
//   line   "pending" ──sendToKitchen──► "sent" ──markReady──► "ready" ──markServed──► "served"
//          ("sent" may go straight to "served"); any but "cancelled" ──► "cancelled".
//   A line with a sale is billed, one with a hotel charge is charged to a room: either freezes it.

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/restaurant_tables.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace OrderStatus {
inline const QString open = QStringLiteral("open");
inline const QString billed = QStringLiteral("billed");
inline const QString cancelled = QStringLiteral("cancelled");
} // namespace OrderStatus

namespace PreparationStatus {
inline const QString pending = QStringLiteral("pending");
inline const QString sent = QStringLiteral("sent");
inline const QString ready = QStringLiteral("ready");
inline const QString served = QStringLiteral("served");
inline const QString cancelled = QStringLiteral("cancelled");
} // namespace PreparationStatus

// The predicates every restaurant screen and operation reads a line through.
namespace RestaurantOrderItemX {
bool isCancelled(const RestaurantOrderItem& item);
// Not cancelled, neither billed nor charged to a room.
bool isBillable(const RestaurantOrderItem& item);
// Billed or charged to a room.
bool isSettled(const RestaurantOrderItem& item);
// quantity × unit price / 1000, halves away from zero.
qint64 amount(const RestaurantOrderItem& item);
} // namespace RestaurantOrderItemX

// One order as the order screen shows it.
struct OrderDetail {
    RestaurantOrder order;
    std::optional<RestaurantTable> table;  // absent for a takeaway or a missing table row
    std::vector<RestaurantOrderItem> items;  // every line, cancelled ones included, oldest first
    std::vector<RestaurantKitchenTicket> tickets;  // by ticket number
    QString waiterName;  // the opener's full name, "—" when the user row is missing

    // "Table <number>", else "À emporter" (stored-data French, not translated).
    QString label() const;
    std::vector<RestaurantOrderItem> billable() const;
    qint64 dueAmount() const;
    qint64 billedAmount() const;

    bool operator==(const OrderDetail&) const = default;
};

// One active dining table on the floor.
struct FloorTable {
    RestaurantTable table;
    std::optional<RestaurantOrder> order;  // its open order; absent when free
    qint64 total = 0;         // still to bill on the open order, minor units
    int pendingCount = 0;     // lines still to send (pending, not settled)
    int readyCount = 0;       // lines ready, settled or not
    std::optional<RestaurantReservation> nextBooking;  // earliest booking in the floor's window

    bool operator==(const FloorTable&) const = default;
};

// Where a line is prepared, in this order.
enum class KitchenStation { all, kitchen, bar };

// "Tout", "Cuisine", "Bar" (French, to be passed through tr when shown).
QString kitchenStationLabel(KitchenStation station);
// The lines a station keeps: `all` every line; `bar` the lines whose product category is a bar
// category; `kitchen` the others (no product or no category included).
bool stationKeeps(KitchenStation station, const std::optional<QString>& categoryId, const QSet<QString>& barCategories);

struct KitchenTicketView {
    RestaurantKitchenTicket ticket;
    RestaurantOrder order;
    std::optional<RestaurantTable> table;  // absent for a takeaway
    std::vector<RestaurantOrderItem> items;  // the lines kept for the station, oldest first
    std::optional<QString> sentBy;  // the sender's full name; filled by kitchenTicket only

    // "Table <number>", else "À emporter n° <counter of the order number>".
    QString label() const;

    bool operator==(const KitchenTicketView&) const = default;
};

// A hotel guest staying in the establishment, whom a bill can be charged to.
struct InHouseGuest {
    QString stayId;        // hotel_stays row
    QString roomNumber;
    QString customerName;

    bool operator==(const InHouseGuest&) const = default;
};

// `total` split in `shares` amounts at most one unit apart, the first ones carrying the extra
// units; they add up to the total. Throws std::invalid_argument naming "n" below one share.
std::vector<qint64> equalShares(qint64 total, int shares);

// The time from `since` to `now` as a card shows it: "à l'instant", "7 min", "1 h 05" (fixed
// French, not translated).
QString elapsedLabel(const QDateTime& since, const QDateTime& now);

// How the split dialog ends.
enum class BillMode { pay, equal, room };

struct BillChoice {
    QSet<QString> itemIds;  // the chosen lines
    BillMode mode = BillMode::pay;
    int shares = 1;  // the dialog's share count for `equal`, 1 otherwise

    bool operator==(const BillChoice&) const = default;
};

// One ingredient line of the recipe editor.
struct IngredientLine {
    QString productId;   // the ingredient product
    qint64 quantity = 0; // thousandths of its unit for one portion

    bool operator==(const IngredientLine&) const = default;
};

struct RecipeIngredient {
    Product product;
    qint64 quantity = 0;  // thousandths for one portion

    // quantity × purchase price / 1000, halves away from zero.
    qint64 cost() const;

    bool operator==(const RecipeIngredient&) const = default;
};

// A dish with its live recipe sheet (absent when it has none) and the ingredients by name.
struct RecipeDetail {
    Product product;
    std::optional<RestaurantRecipe> recipe;
    std::vector<RecipeIngredient> ingredients;

    qint64 cost() const;

    bool operator==(const RecipeDetail&) const = default;
};

namespace BookingStatus {
inline const QString booked = QStringLiteral("booked");
inline const QString seated = QStringLiteral("seated");
inline const QString cancelled = QStringLiteral("cancelled");
inline const QString noShow = QStringLiteral("no_show");
} // namespace BookingStatus

// A table booking as the booking dialog hands it over, texts as typed.
struct TableBookingDraft {
    QString customerName;
    QString phone;
    int covers = 2;
    QDateTime reservedAt;  // local, to the minute
    std::optional<QString> tableId;
    int durationMinutes = 120;  // 15 to 720
    QString notes;

    bool operator==(const TableBookingDraft&) const = default;
};

// A party about to sit at a table, move to another or change its covers, as the questions asked
// before it read it (RestaurantService::partyQuestions).
enum class PartyMoveKind {
    open,      // a walk-in party at `tableId` for `covers`
    covers,    // the order `orderId` changes to `covers`
    transfer,  // the order `orderId` moves to `tableId` (none: takeaway)
    seat,      // the booking `bookingId` is seated at `tableId`, else at its own table
};

struct PartyMove {
    PartyMoveKind kind = PartyMoveKind::open;
    std::optional<QString> tableId;
    int covers = 0;
    std::optional<QString> orderId;
    std::optional<QString> bookingId;
};

// One line of a day's bookings.
struct TableBookingView {
    RestaurantReservation booking;
    std::optional<RestaurantTable> table;  // absent without a table or when its row is missing

    bool operator==(const TableBookingView&) const = default;
};
