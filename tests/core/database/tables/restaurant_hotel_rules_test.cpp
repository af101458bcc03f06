// Database rules of the restaurant and hotel tables, over the real encrypted database: the
// unique indexes, the triggers (each refusal with its exact French text and the row left as it
// was, and the writes each rule lets through), the length bounds of the integrity check, the
// defaults read back through the row classes, and the columns that upgrade step 8 adds.

#include "support/database_test.h"
#include "support/refusals.h"

#include "core/database/database_connection.h"
#include "core/database/database_error.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/hotel_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/restaurant_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/schema_migration.h"
#include "core/utils/ids.h"

#include <QFile>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <string>

namespace {

// Each text is compared whole with the message that refusalOf returns, so a changed accent, space
// or punctuation mark in a rule's wording fails the tests that expect it. An empty QString stands
// for the opposite outcome, a write that went through, which is why the expected columns below use
// {} or QString() for accepted cases.
const QString orderNoDelete = QStringLiteral("Une commande ne peut pas être supprimée.");
const QString lineNoDelete = QStringLiteral("Une ligne de commande ne peut pas être supprimée.");
// One text for two tables: new order lines and new hotel charges are refused with the same words,
// and the test on quantities and prices runs its cases over both.
const QString lineValues = QStringLiteral("Quantité ou prix invalide.");
const QString lineFrozen = QStringLiteral("Ligne déjà envoyée en cuisine : annulez-la plutôt que de la modifier.");
const QString lineBilled = QStringLiteral("Ligne déjà encaissée.");
const QString lineOnRoom = QStringLiteral("Cette ligne est imputée sur une chambre.");
const QString bookingNoDelete = QStringLiteral("Une réservation ne peut pas être supprimée : annulez-la.");
const QString bookingClosed = QStringLiteral("Cette réservation est clôturée.");
const QString bookingValues = QStringLiteral("Réservation invalide.");
// The code before the colon is part of the compared message, here and in roomOverlap. Changing the
// prefix breaks the tests in the same way as changing the French words after it.
const QString tableOverlap = QStringLiteral("table_overlap: table déjà réservée sur ce créneau.");
// An insert checks the days, the rate and the amount together and answers with this text. An
// update checks the days alone and answers with reservationDates, so the two texts also tell which
// of the two checks refused the write.
const QString reservationValues = QStringLiteral("Dates ou tarif de réservation invalides.");
const QString reservationDates = QStringLiteral("Dates de réservation invalides.");
const QString roomOverlap = QStringLiteral("hotel_overlap: chambre déjà réservée sur ces dates.");
const QString reservationClosed = QStringLiteral("Réservation clôturée : elle ne peut plus changer de statut.");
const QString reservationNoDelete = QStringLiteral("Une réservation ne peut pas être supprimée.");
const QString stayNoDelete = QStringLiteral("Un séjour ne peut pas être supprimé.");
const QString stayClosed = QStringLiteral("Séjour clôturé : il ne peut plus être modifié.");
const QString chargeNoDelete = QStringLiteral("Une prestation ne peut pas être supprimée : annulez-la.");
const QString chargeFrozen = QStringLiteral("Prestation facturée ou annulée : elle est figée.");
const QString depositNoDelete = QStringLiteral("Un acompte ne peut pas être supprimé.");
const QString depositAmount = QStringLiteral("Montant d'acompte invalide.");
const QString depositFinal = QStringLiteral("Acompte déjà imputé, remboursé ou conservé.");
const QString seasonInvalid = QStringLiteral("Saison invalide.");
const QString moveImmutable = QStringLiteral("Un changement de chambre ne se modifie pas.");
const QString moveNoDelete = QStringLiteral("Un changement de chambre ne peut pas être supprimé.");

// SQLite words this failure itself and adds the constraint's columns after the prefix. Comparing
// the start alone keeps the tests independent of that tail, whereas the refusals raised by
// triggers are compared in full.
bool isUniqueFailure(const QString& message)
{
    return message.startsWith(QStringLiteral("UNIQUE constraint failed"));
}

// This message is SQLite's own too. It does not say which reference failed, so a test that relies
// on it has to arrange its rows so that just one reference can be at fault.
bool isReferenceFailure(const QString& message)
{
    return message.startsWith(QStringLiteral("FOREIGN KEY constraint failed"));
}

// A moment on the booking day, at a given UTC offset (+01:00 unless told), as the data layer
// writes it.
QDateTime at(int hour, int minute, int offsetHours = 1)
{
    // The day is fixed, so no result depends on the clock, and the zone is a plain offset in
    // seconds without summer time. at(19, 0) and at(20, 0, 2) are the same instant, 18:00 UTC,
    // written with different local times; the overlap tests rely on that.
    return QDateTime(QDate(2025, 3, 14), QTime(hour, minute), QTimeZone(offsetHours * 3600));
}

// The same day as at(), in UTC: utcAt(18, 0) is the instant of at(19, 0) under another spelling.
// It lets a booking be compared with one stored at +01:00.
QDateTime utcAt(int hour, int minute)
{
    return QDateTime(QDate(2025, 3, 14), QTime(hour, minute), Qt::UTC);
}

// Assigns `change` to the row `id` and checks the outcome: refused with `expected`, the row left
// as it was; or, when `expected` is empty, accepted and applied to the row.
template <typename TableT>
void expectUpdate(const TableT& table, const QString& id, const typename TableT::Companion& change,
                  const QString& expected, const std::string& label)
{
    // The whole row is read before the update, because a refused write is judged against this
    // copy. If the id names no row, the ASSERT leaves this helper only; the calling test goes on
    // with its next case, so the label is what tells which case failed.
    const auto before = table.findById(id);
    ASSERT_TRUE(before.has_value()) << label;
    // refusalOf hands back just the message, so the count of updated rows leaves the lambda
    // through this variable. It stays 0 when the update is refused, and is therefore looked at
    // only in the accepted branch.
    int changed = 0;
    const QString failure = refusalOf([&] { changed = table.update(change, QStringLiteral("id = ?"), { id }); });
    EXPECT_EQ(failure.toStdString(), expected.toStdString()) << label;
    if (expected.isEmpty()) {
        // Exactly one row must have been touched. A statement that matches nothing raises no
        // error, so without this check an update with a wrong id would pass for an accepted one.
        EXPECT_EQ(changed, 1) << label;
    } else {
        // The comparison covers the row as its class holds it, not just the column under test. A
        // refusal that left a side column changed, such as a status or a date written along with
        // the refused value, would show here.
        EXPECT_TRUE(table.findById(id) == before) << label << ": the refused update changed the row";
    }
}

// The helpers come in two kinds. Those whose names start with add write a row and return its id;
// order, line, booking, reservation, charge, deposit, season and move only build a companion with
// a new id, so that a test can alter it, insert it inside refusalOf and still look for its id
// after a refusal.
class RestaurantHotelRulesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as everything after it uses m_database. The establishment
        // must exist before the user, whose organization is read from the establishment's row, and
        // both are written before reference checks are switched off.
        DatabaseTest::SetUp();
        m_establishmentId = seedEstablishment();
        m_userId = newId();
        m_database->users().insert(UsersCompanion::insert(
            m_userId, m_database->establishments().findById(m_establishmentId)->organizationId,
            QStringLiteral("Awa Ngono"), QStringLiteral("awa"), QStringLiteral("hash")));
        // The rules under test belong to the restaurant and hotel tables alone; the rows of other
        // domains that they name (products, customers, sales, payments) stay plain ids here. The
        // test about references switches enforcement back on.
        setForeignKeys(false);
    }

    void setForeignKeys(bool enforced)
    {
        m_database->customStatement(enforced ? QStringLiteral("PRAGMA foreign_keys = ON")
                                             : QStringLiteral("PRAGMA foreign_keys = OFF"));
    }

    int rowCount(const char* table, const QString& id)
    {
        // A table name cannot be bound as a parameter, so it goes into the text, while the id is
        // bound. There is no filter on the deletion mark, so a withdrawn row still counts as 1 and
        // only a row that is really absent gives 0.
        return m_database
            ->customSelect(QStringLiteral("SELECT count(*) AS n FROM %1 WHERE id = ?").arg(QLatin1String(table)), { id })
            .at(0)
            .value(QStringLiteral("n"))
            .toInt();
    }

    // --- Restaurant rows ---

    QString addDiningTable()
    {
        // Each dining table gets the number "12", and several may stand in one establishment
        // during a test. The tests tell them apart by id, which is what the functions below take
        // and return.
        const QString id = newId();
        m_database->restaurantTables().insert(RestaurantTablesCompanion::insert(id, m_establishmentId, QStringLiteral("12")));
        return id;
    }

    // The table has no default value, so each caller must say whether the order sits at a table
    // or, with std::nullopt, is a takeaway. The order number is the same in each order built here;
    // a test that needs two orders apart uses their ids.
    RestaurantOrdersCompanion order(std::optional<QString> tableId, const QString& status = QStringLiteral("open"))
    {
        RestaurantOrdersCompanion c = RestaurantOrdersCompanion::insert(
            newId(), m_establishmentId, QStringLiteral("CMD-2025-P01-000001"), m_userId, at(12, 0));
        // Assigning an empty optional still sets the field: it writes null rather than leaving the
        // column out. The same distinction makes an update with .tableId = std::nullopt clear the
        // table instead of changing nothing.
        c.tableId = std::move(tableId);
        c.status = status;
        return c;
    }

    QString addOrder(std::optional<QString> tableId, const QString& status = QStringLiteral("open"))
    {
        // The id is created by order() and not by the database, so it is read from the companion
        // after the insert.
        const RestaurantOrdersCompanion c = order(std::move(tableId), status);
        m_database->restaurantOrders().insert(c);
        return c.id.value();
    }

    // Quantities are counted in thousandths, so the default 1000 is one portion and 2000 is two.
    // The product is an id that names no row here, which the fixture allows by switching reference
    // checks off.
    RestaurantOrderItemsCompanion line(const QString& orderId, qint64 quantity = 1000, qint64 unitPrice = 2500)
    {
        return RestaurantOrderItemsCompanion::insert(newId(), orderId, QStringLiteral("product-ndole"),
                                                     QStringLiteral("Ndolé"), quantity, unitPrice);
    }

    // A line in one of the states the rules tell apart.
    enum class LineState { Pending, Sent, Ready, Served, Cancelled, Billed, Charged };

    QString addLine(LineState state)
    {
        // Each line gets a takeaway order of its own. With no table involved, a test can add as
        // many lines as it likes without meeting the rule of one open order per table.
        RestaurantOrderItemsCompanion c = line(addOrder(std::nullopt));
        // A rate other than the default 0 is stored, so that a test which writes the stored rate
        // again writes a real value and not the one the column would have had anyway.
        c.taxRateBp = 1925;
        // The state is set on the companion before its single insert, not reached by updates, so
        // the update rules under test play no part in preparing the row. A mistake in one of those
        // rules then fails the case that checks it and not the set-up of the others.
        switch (state) {
        case LineState::Pending:
            break;
        case LineState::Sent:
            c.preparationStatus = QStringLiteral("sent");
            c.ticketId = QStringLiteral("ticket-1");
            break;
        case LineState::Ready:
            c.preparationStatus = QStringLiteral("ready");
            c.ticketId = QStringLiteral("ticket-1");
            c.readyAt = at(12, 20);
            break;
        case LineState::Served:
            c.preparationStatus = QStringLiteral("served");
            c.ticketId = QStringLiteral("ticket-1");
            break;
        case LineState::Cancelled:
            c.preparationStatus = QStringLiteral("cancelled");
            c.cancelReason = QStringLiteral("Client parti");
            break;
        case LineState::Billed:  // billed while still pending
            c.saleId = QStringLiteral("sale-1");
            c.saleItemId = QStringLiteral("sale-item-1");
            break;
        // The preparation status stays "pending" and there is no sale, so whatever refuses a
        // change to such a line can come from the room charge alone.
        case LineState::Charged:
            c.hotelChargeId = QStringLiteral("charge-1");
            break;
        }
        m_database->restaurantOrderItems().insert(c);
        return c.id.value();
    }

    RestaurantReservationsCompanion booking(std::optional<QString> tableId, const QDateTime& start, qint64 minutes = 120,
                                            const QString& status = QStringLiteral("booked"))
    {
        // With the default 120 minutes, a booking at 19:00 holds its table until 21:00; most
        // overlap cases are worked out from that slot. Duration and status are written explicitly,
        // so a test that wants the column defaults must build its companion itself.
        RestaurantReservationsCompanion c = RestaurantReservationsCompanion::insert(
            newId(), m_establishmentId, QStringLiteral("Famille Mballa"), start, m_userId);
        c.tableId = std::move(tableId);
        c.durationMinutes = minutes;
        c.status = status;
        return c;
    }

    QString addBooking(const RestaurantReservationsCompanion& c)
    {
        // The companion is taken ready-made, so callers can first set fields such as covers or
        // deletedAt. A rule that refuses the row lets its error out of here, which is why tests
        // expecting a refusal wrap the call in refusalOf.
        m_database->restaurantReservations().insert(c);
        return c.id.value();
    }

    // --- Hotel rows ---

    QString addRoom()
    {
        const QString id = newId();
        // Rooms share the number "101" just as dining tables share "12". Calling this again gives
        // another room as far as the overlap rule is concerned, because reservations name the id.
        m_database->hotelRooms().insert(
            HotelRoomsCompanion::insert(id, m_establishmentId, QStringLiteral("101"), QStringLiteral("Double"), 25000));
        return id;
    }

    HotelReservationsCompanion reservation(const QString& roomId, const char* checkIn, const char* checkOut,
                                           const QString& status = QStringLiteral("confirmed"))
    {
        // Rate and amount fit the usual stay from the 10th to the 12th: two nights at 25000 make
        // 50000. They are not recomputed for other days, so a case with a longer or shorter stay
        // keeps an amount of 50000 unless it sets its own.
        HotelReservationsCompanion c = HotelReservationsCompanion::insert(
            newId(), m_establishmentId, QStringLiteral("RES-2025-P01-000001"), QStringLiteral("customer-1"), roomId,
            QString::fromLatin1(checkIn), QString::fromLatin1(checkOut), 25000, 50000, m_userId);
        c.status = status;
        return c;
    }

    QString addReservation(const HotelReservationsCompanion& c)
    {
        m_database->hotelReservations().insert(c);
        return c.id.value();
    }

    QString addStay(const QString& status = QStringLiteral("in_house"))
    {
        // Each stay gets a new room and a new reservation. Several stays in one test therefore
        // meet neither the rule against shared nights nor the one that allows a reservation a
        // single stay.
        HotelStaysCompanion c = HotelStaysCompanion::insert(newId(), m_establishmentId,
                                                            addReservation(reservation(addRoom(), "2025-03-10", "2025-03-12")),
                                                            at(14, 0), m_userId);
        // A closed stay is inserted with its check-out time and sale already in place, because
        // those columns can no longer be written once the status is "checked_out". Any status
        // other than this one is not applied, and the row is then left to the column's default.
        if (status == QStringLiteral("checked_out")) {
            c.status = status;
            c.actualCheckOut = at(11, 0);
            c.saleId = QStringLiteral("sale-1");
        }
        m_database->hotelStays().insert(c);
        return c.id.value();
    }

    HotelChargesCompanion charge(qint64 quantity = 2000, qint64 unitPrice = 1500)
    {
        // The stay and the product are ids that name nothing, so this row can only be inserted
        // while reference checks are off. The default is two units, 2000 thousandths, at 1500
        // each.
        return HotelChargesCompanion::insert(newId(), QStringLiteral("stay-1"), QStringLiteral("product-minibar"),
                                             QStringLiteral("Minibar"), quantity, unitPrice, at(22, 0), m_userId);
    }

    HotelDepositsCompanion deposit(qint64 amount = 20000, const QString& status = QStringLiteral("held"))
    {
        HotelDepositsCompanion c = HotelDepositsCompanion::insert(newId(), QStringLiteral("reservation-1"),
                                                                  QStringLiteral("payment-1"), amount, m_userId);
        // The columns that go with the status are filled at the same time: a sale for a deposit
        // that was applied or retained, a second payment for a refunded one. A held deposit has
        // neither, so writing its stored sale again writes null.
        c.status = status;
        if (status == QStringLiteral("applied") || status == QStringLiteral("retained"))
            c.saleId = QStringLiteral("sale-1");
        if (status == QStringLiteral("refunded"))
            c.refundPaymentId = QStringLiteral("payment-2");
        return c;
    }

    HotelSeasonsCompanion season(const char* startDay, const char* endDay, qint64 price = 30000)
    {
        // No room type is given, so the season is not bound to one; the test of the defaults reads
        // the type back as null. The days are passed as text because the column holds text, not a
        // moment.
        return HotelSeasonsCompanion::insert(newId(), m_establishmentId, QStringLiteral("Haute saison"),
                                             QString::fromLatin1(startDay), QString::fromLatin1(endDay), price);
    }

    HotelRoomMovesCompanion move(const QString& fromRoom, const QString& toRoom)
    {
        // The reservation and the day are fixed, and only the two rooms vary. When reference
        // checks matter, a test builds the move itself with ids of real rows, since
        // "reservation-1" does not exist.
        return HotelRoomMovesCompanion::insert(newId(), QStringLiteral("reservation-1"), fromRoom, toRoom,
                                               QStringLiteral("2025-03-11"), m_userId);
    }

    // Both ids name rows of the database opened by SetUp. The upgrade tests at the end delete that
    // file, so they use literal ids instead and must not rely on these two.
    QString m_establishmentId;
    QString m_userId;
};

// --- Restaurant orders and their lines ---------------------------------------------------------

TEST_F(RestaurantHotelRulesTest, DiningTableHoldsAtMostOneOpenOrder)
{
    const auto& orders = m_database->restaurantOrders();
    const QString tableA = addDiningTable();
    const QString tableB = addDiningTable();
    // The starting point holds one open order on each table and a billed one beside the open order
    // of table A. That the billed order goes in at all already shows that orders which are not
    // open take no place on the table.
    const QString firstOnA = addOrder(tableA);
    const QString openOnB = addOrder(tableB);
    const QString billedOnA = addOrder(tableA, QStringLiteral("billed"));

    // Unlike most case lists here, these steps share their rows and run in order. A refused step
    // must leave the rows alone, and an accepted one changes what the next step finds, so steps
    // cannot be reordered or dropped without working out the final counts again.
    struct Step {
        const char* label;
        std::function<void()> write;
        bool accepted;
    };
    // The upserted order carries a new id and so collides on the table and not on its own key; the
    // write is expected to fail rather than replace the open order it meets. The last refused step
    // shows that reopening a billed order by its status alone is caught like an insert.
    const Step steps[] = {
        { "a second open order inserted on the table", [&] { orders.insert(order(tableA)); }, false },
        { "a pulled open order upserted onto the table", [&] { orders.upsert(order(tableA)); }, false },
        { "an open order moved onto the table",
          [&] { orders.update(RestaurantOrdersCompanion { .tableId = tableA }, QStringLiteral("id = ?"), { openOnB }); },
          false },
        { "a billed order of the table reopened",
          [&] { orders.update(RestaurantOrdersCompanion { .status = QStringLiteral("open") }, QStringLiteral("id = ?"), { billedOnA }); },
          false },
        { "any number of open takeaway orders",
          [&] {
              // Two takeaways go in within one step, so that the second meets the first. An SQLite
              // unique index does not treat two nulls as equal, and orders without a table
              // therefore never collide.
              orders.insert(order(std::nullopt));
              orders.insert(order(std::nullopt));
          },
          true },
        { "an open order moved to takeaway",
          [&] { orders.update(RestaurantOrdersCompanion { .tableId = std::nullopt }, QStringLiteral("id = ?"), { openOnB }); },
          true },
        { "a new open order once the first one is billed",
          [&] {
              // Billing has to come first. With the two statements swapped, the insert would find
              // the first order still open on table A and be refused.
              orders.update(RestaurantOrdersCompanion { .status = QStringLiteral("billed") }, QStringLiteral("id = ?"), { firstOnA });
              orders.insert(order(tableA));
          },
          true },
    };
    for (const Step& step : steps) {
        const QString failure = refusalOf(step.write);
        if (step.accepted) {
            EXPECT_EQ(failure.toStdString(), "") << step.label;
        } else {
            EXPECT_TRUE(isUniqueFailure(failure)) << step.label << ": " << failure.toStdString();
        }
    }
    // The one open order left on table A is the one inserted by the last step, since the first is
    // now billed. A refused insert that had left its row behind would raise this count.
    EXPECT_EQ(orders.select(QStringLiteral("table_id = ? AND status = 'open'"), { tableA }).size(), 1u);
    EXPECT_EQ(orders.findById(openOnB)->tableId, std::nullopt);
    // Two of the three come from the takeaway step, and the third is the order of table B, whose
    // table was cleared. A second open order on table A cannot hide here, as this query looks at
    // orders without a table.
    EXPECT_EQ(orders.select(QStringLiteral("table_id IS NULL AND status = 'open'")).size(), 3u);
}

TEST_F(RestaurantHotelRulesTest, NewLinesAndChargesNeedAPositiveQuantityAndAPriceNotBelowZero)
{
    struct Target {
        const char* table;
        // Giving both tables the same call shape lets one list of cases run over order lines and
        // hotel charges, whose companions are different types.
        std::function<QString(qint64 quantity, qint64 unitPrice)> insert;  // the new row's id
    };
    const QString orderId = addOrder(std::nullopt);
    const Target targets[] = {
        { "restaurant_order_items",
          [&](qint64 quantity, qint64 unitPrice) {
              const RestaurantOrderItemsCompanion c = line(orderId, quantity, unitPrice);
              m_database->restaurantOrderItems().insert(c);
              return c.id.value();
          } },
        { "hotel_charges",
          [&](qint64 quantity, qint64 unitPrice) {
              const HotelChargesCompanion c = charge(quantity, unitPrice);
              m_database->hotelCharges().insert(c);
              return c.id.value();
          } },
    };
    struct Case {
        qint64 quantity;
        qint64 unitPrice;
        bool accepted;
    };
    // The values sit on both sides of each limit: quantity 1 passes and 0 does not, price 0 passes
    // and -1 does not. Each refused case breaks a single condition, so an accepted one points
    // straight at the condition that was lost.
    const Case cases[] = {
        { 1, 0, true },          // a thousandth of a unit, free
        { 1000, 2500, true },
        { 0, 2500, false },
        { -1000, 2500, false },
        { 1000, -1, false },
    };
    for (const Target& target : targets) {
        for (const Case& c : cases) {
            QString id;
            const QString failure = refusalOf([&] { id = target.insert(c.quantity, c.unitPrice); });
            EXPECT_EQ(failure.toStdString(), c.accepted ? "" : lineValues.toStdString())
                << target.table << " quantity " << c.quantity << " price " << c.unitPrice;
        }
        // Of the five cases two are accepted, so two rows must remain, which also proves that the
        // refused inserts stored nothing. The count holds because both tables are empty when the
        // loop starts; the rows added further down must stay below it.
        EXPECT_EQ(m_database->customSelect(QStringLiteral("SELECT id FROM %1").arg(QLatin1String(target.table))).size(), 2u)
            << target.table;
    }

    // Insert only: the database refuses no later change of an open line's or charge's quantity.
    const QString pendingLine = addLine(LineState::Pending);
    // The line has to be pending: once it is sent or billed, naming the quantity at all is refused
    // by the freeze rule, and this check would then fail for another reason.
    expectUpdate(m_database->restaurantOrderItems(), pendingLine, { .quantity = 0 }, {}, "pending line set to 0");
    const HotelChargesCompanion openCharge = charge();
    m_database->hotelCharges().insert(openCharge);
    expectUpdate(m_database->hotelCharges(), openCharge.id.value(), { .quantity = 0, .unitPrice = -5 }, {},
                 "open charge set to 0 at -5");
}

// Product, quantity, price and tax stay as they were once the line left "pending" or was billed,
// even when the update writes the stored value again.
TEST_F(RestaurantHotelRulesTest, LineDetailsFreezeOnceSentToTheKitchenOrBilled)
{
    struct State {
        const char* label;
        LineState state;
        bool frozen;
    };
    // A line billed while still pending is refused with the text about the kitchen, not with the
    // one about billing. The columns changed here are those of the freeze rule, and that rule
    // answers with one text whether the status or the sale caused it; lineBilled is kept for
    // changes of the sale and for cancelling.
    const State states[] = {
        { "pending", LineState::Pending, false },     { "sent", LineState::Sent, true },
        { "ready", LineState::Ready, true },          { "served", LineState::Served, true },
        { "cancelled", LineState::Cancelled, true },  { "billed while pending", LineState::Billed, true },
    };
    struct Change {
        const char* label;
        // The function gets the stored row so that it can write a stored value back. The two
        // "same" changes prove that the rule looks at which columns the update names and not at
        // whether their values differ.
        std::function<RestaurantOrderItemsCompanion(const RestaurantOrderItem&)> make;
    };
    const Change changes[] = {
        { "same quantity", [](const RestaurantOrderItem& r) { return RestaurantOrderItemsCompanion { .quantity = r.quantity }; } },
        { "one more portion",
          [](const RestaurantOrderItem& r) { return RestaurantOrderItemsCompanion { .quantity = r.quantity + 1000 }; } },
        { "another product",
          [](const RestaurantOrderItem&) { return RestaurantOrderItemsCompanion { .productId = QStringLiteral("product-poulet") }; } },
        { "another price", [](const RestaurantOrderItem&) { return RestaurantOrderItemsCompanion { .unitPrice = 3000 }; } },
        { "same tax rate", [](const RestaurantOrderItem& r) { return RestaurantOrderItemsCompanion { .taxRateBp = r.taxRateBp }; } },
    };
    const auto& items = m_database->restaurantOrderItems();
    for (const State& state : states) {
        for (const Change& change : changes) {
            // Each of the 30 pairs of state and change has a line of its own. A pending line
            // accepts the changes, so one reused for the next change would no longer hold the
            // values its state began with.
            const QString id = addLine(state.state);
            expectUpdate(items, id, change.make(*items.findById(id)), state.frozen ? lineFrozen : QString(),
                         std::string(state.label) + ", " + change.label);
        }
    }

    // A line sent on two tickets by two computers apart takes the dish as sent on the ticket
    // that stands, only together with that ticket.
    struct Move {
        const char* label;
        LineState state;
        RestaurantOrderItemsCompanion change;
        bool accepted;
    };
    // With a line on ticket-1, a quantity of 2000 passes together with ticket-2, but not with
    // ticket-1 again and not with the ticket cleared. The ticket must really change, to one that
    // exists in the row afterwards. A sale closes this way out: the billed line has no ticket
    // before the update, and giving it one does not help.
    const Move moves[] = {
        { "sent, onto another ticket with more portions", LineState::Sent,
          { .quantity = 2000, .ticketId = std::optional<QString>(QStringLiteral("ticket-2")) }, true },
        { "ready, onto another ticket at another price", LineState::Ready,
          { .unitPrice = 3000, .ticketId = std::optional<QString>(QStringLiteral("ticket-2")) }, true },
        { "sent, off its ticket with more portions", LineState::Sent,
          { .quantity = 2000, .ticketId = std::optional<QString>() }, false },
        { "sent, same ticket with more portions", LineState::Sent,
          { .quantity = 2000, .ticketId = std::optional<QString>(QStringLiteral("ticket-1")) }, false },
        { "billed, onto a ticket with more portions", LineState::Billed,
          { .quantity = 2000, .ticketId = std::optional<QString>(QStringLiteral("ticket-2")) }, false },
    };
    // The line is created while the arguments are being built, so each move starts from a line
    // just inserted in its own state. The label alone is enough here, because it already names
    // that state.
    for (const Move& move : moves)
        expectUpdate(items, addLine(move.state), move.change, move.accepted ? QString() : lineFrozen, move.label);
}

TEST_F(RestaurantHotelRulesTest, BilledLinesKeepTheirSaleAndRoomChargedLinesTheirCharge)
{
    struct Case {
        const char* label;
        LineState state;
        RestaurantOrderItemsCompanion change;
        QString expected;
    };
    // The sale and the room charge are compared by value: writing the stored one again passes,
    // while another value or null is refused. This differs from the frozen details, where naming
    // the column is enough. The two also shut each other out, since a billed line cannot be
    // charged to a room nor a charged one billed, and both attempts answer with the text about the
    // room.
    const Case cases[] = {
        // The kitchen's progress names none of the frozen columns.
        { "pending line sent on a ticket", LineState::Pending,
          { .preparationStatus = QStringLiteral("sent"), .ticketId = QStringLiteral("ticket-1") }, {} },
        { "sent line marked ready", LineState::Sent, { .preparationStatus = QStringLiteral("ready"), .readyAt = at(12, 30) }, {} },
        { "ready line served", LineState::Ready, { .preparationStatus = QStringLiteral("served") }, {} },
        { "pending line billed", LineState::Pending,
          { .saleId = QStringLiteral("sale-1"), .saleItemId = QStringLiteral("sale-item-1") }, {} },
        { "pending line charged to a room", LineState::Pending, { .hotelChargeId = QStringLiteral("charge-1") }, {} },
        { "sent line cancelled", LineState::Sent,
          { .preparationStatus = QStringLiteral("cancelled"), .cancelReason = QStringLiteral("Rupture") }, {} },

        { "billed line given another sale", LineState::Billed, { .saleId = QStringLiteral("sale-2") }, lineBilled },
        { "billed line losing its sale", LineState::Billed, { .saleId = std::nullopt }, lineBilled },
        { "billed line cancelled", LineState::Billed, { .preparationStatus = QStringLiteral("cancelled") }, lineBilled },
        { "billed line given its own sale again", LineState::Billed, { .saleId = QStringLiteral("sale-1") }, {} },
        { "billed line marked ready", LineState::Billed, { .preparationStatus = QStringLiteral("ready") }, {} },
        { "billed line served", LineState::Billed, { .preparationStatus = QStringLiteral("served") }, {} },
        { "billed line charged to a room", LineState::Billed, { .hotelChargeId = QStringLiteral("charge-1") }, lineOnRoom },

        { "charged line cancelled", LineState::Charged, { .preparationStatus = QStringLiteral("cancelled") }, lineOnRoom },
        { "charged line billed", LineState::Charged,
          { .saleId = QStringLiteral("sale-1"), .saleItemId = QStringLiteral("sale-item-1") }, lineOnRoom },
        { "charged line moved to another charge", LineState::Charged, { .hotelChargeId = QStringLiteral("charge-2") }, lineOnRoom },
        { "charged line losing its charge", LineState::Charged, { .hotelChargeId = std::nullopt }, lineOnRoom },
        { "charged line given its own charge again", LineState::Charged, { .hotelChargeId = QStringLiteral("charge-1") }, {} },
        { "charged line marked ready", LineState::Charged, { .preparationStatus = QStringLiteral("ready") }, {} },
        { "charged line served", LineState::Charged, { .preparationStatus = QStringLiteral("served") }, {} },
    };
    // Each case starts from a fresh line in the given state, so a line billed or cancelled by one
    // case cannot decide the result of the next.
    for (const Case& c : cases)
        expectUpdate(m_database->restaurantOrderItems(), addLine(c.state), c.change, c.expected, c.label);
}

// --- Recipes -------------------------------------------------------------------------------

TEST_F(RestaurantHotelRulesTest, OneRecipeRowPerDishForTheLifeOfTheFile)
{
    const auto& recipes = m_database->restaurantRecipes();
    RestaurantRecipesCompanion first = RestaurantRecipesCompanion::insert(newId(), QStringLiteral("product-ndole"));
    // The deletion mark is set before the insert, so the dish has no live recipe at any point in
    // this test. The refusal that follows can then come only from the unique index counting
    // withdrawn rows, and the second dish shows that the index is on the product alone.
    first.deletedAt = at(9, 0);  // withdrawn
    recipes.insert(first);

    const QString again = refusalOf([&] { recipes.insert(RestaurantRecipesCompanion::insert(newId(), QStringLiteral("product-ndole"))); });
    EXPECT_TRUE(isUniqueFailure(again)) << again.toStdString();
    EXPECT_EQ(refusalOf([&] { recipes.insert(RestaurantRecipesCompanion::insert(newId(), QStringLiteral("product-poulet"))); }), QString());

    // The ingredient list is the writer's to check: twice the same ingredient, zero or a negative
    // quantity all pass the database.
    const auto& items = m_database->restaurantRecipeItems();
    // 250 stands twice on purpose: its second insert is the repeated ingredient. All four rows
    // name the same recipe and the same product, and the count of 4 after the loop confirms that
    // none of them replaced another.
    for (qint64 quantity : { 250, 250, 0, -5 }) {
        EXPECT_EQ(refusalOf([&] {
                      items.insert(RestaurantRecipeItemsCompanion::insert(newId(), first.id.value(),
                                                                          QStringLiteral("product-feuilles"), quantity));
                  }),
                  QString())
            << quantity;
    }
    EXPECT_EQ(items.select(QStringLiteral("recipe_id = ?"), { first.id.value() }).size(), 4u);
}

// --- Table bookings --------------------------------------------------------------------------

TEST_F(RestaurantHotelRulesTest, NewBookingNeedsGuestsAndAQuarterOfAnHour)
{
    struct Case {
        qint64 covers;
        qint64 minutes;
        bool accepted;
    };
    // 14 and 15 minutes sit on both sides of the limit for the duration, 0 and 1 for the guests.
    // Each refused case breaks one of the two conditions and keeps the other, so neither check can
    // stand in for a missing one.
    const Case cases[] = { { 0, 120, false }, { 1, 14, false }, { -2, 120, false }, { 1, 15, true }, { 8, 240, true } };
    for (const Case& c : cases) {
        // All five bookings start at the same moment. They are made without a table so that the
        // overlap rule stays out of it and the refusals come from the values alone.
        RestaurantReservationsCompanion row = booking(std::nullopt, at(19, 0), c.minutes);
        row.covers = c.covers;
        EXPECT_EQ(refusalOf([&] { addBooking(row); }).toStdString(), c.accepted ? "" : bookingValues.toStdString())
            << c.covers << " covers for " << c.minutes << " minutes";
        // The id was fixed when the companion was built, so the row can be looked up even though
        // the insert failed and returned nothing.
        EXPECT_EQ(rowCount("restaurant_reservations", row.id.value()), c.accepted ? 1 : 0);
    }

    // Insert only: an update is not checked.
    const QString id = addBooking(booking(std::nullopt, at(20, 0)));
    expectUpdate(m_database->restaurantReservations(), id, { .covers = 0, .durationMinutes = 5 }, {}, "covers set to 0");
}

// A booked row on a table from 19:00 (+01:00) for 120 minutes, against new bookings.
TEST_F(RestaurantHotelRulesTest, BookedSlotsOfOneTableMayNotOverlapOnInsert)
{
    // Where the new booking goes, seen from the table that holds the 19:00 booking. NoTable writes
    // null, which stands for a booking that has not been given a table yet.
    enum class Where { SameTable, OtherTable, NoTable };
    struct Case {
        const char* label;
        QDateTime start;
        qint64 minutes;
        Where where;
        const char* status;
        bool refused;
    };
    // A slot includes its start and excludes its end. 17:00 plus 120 minutes is 19:00 and only
    // touches the held slot, while 121 minutes reaches 19:01 and is refused; at the other side
    // 21:00 passes and 20:59 does not. A candidate written as "seated" is not checked at all,
    // since the rule concerns booked rows.
    const Case cases[] = {
        { "starting when it ends, for long", at(21, 0), 300, Where::SameTable, "booked", false },
        { "starting a minute before it ends", at(20, 59), 120, Where::SameTable, "booked", true },
        { "ending when it starts", at(17, 0), 120, Where::SameTable, "booked", false },
        { "ending a minute after it starts", at(17, 1), 120, Where::SameTable, "booked", true },
        { "from 17:00 for 121 minutes", at(17, 0), 121, Where::SameTable, "booked", true },
        { "inside it", at(19, 30), 15, Where::SameTable, "booked", true },
        { "around it", at(18, 0), 240, Where::SameTable, "booked", true },
        { "the same start", at(19, 0), 120, Where::SameTable, "booked", true },
        { "the same start on another table", at(19, 0), 120, Where::OtherTable, "booked", false },
        { "the same start without a table", at(19, 0), 120, Where::NoTable, "booked", false },
        { "the same start, already seated", at(19, 0), 120, Where::SameTable, "seated", false },
        // Starts written at another offset are compared as instants.
        { "the same instant in UTC", utcAt(18, 0), 120, Where::SameTable, "booked", true },
        { "the same instant at +02:00", at(20, 0, 2), 120, Where::SameTable, "booked", true },
        { "its end instant in UTC", utcAt(20, 0), 120, Where::SameTable, "booked", false },
        { "a minute before its end in UTC", utcAt(19, 59), 120, Where::SameTable, "booked", true },
    };
    for (const Case& c : cases) {
        // A new table for each case keeps the cases apart. On a shared table, an accepted
        // candidate such as the one from 21:00 for 300 minutes would block slots that later cases
        // expect to be free.
        const QString table = addDiningTable();
        addBooking(booking(table, at(19, 0)));
        // This stays empty in the NoTable case, which neither branch below handles, and the
        // candidate is then written with a null table.
        std::optional<QString> where;
        if (c.where == Where::SameTable)
            where = table;
        else if (c.where == Where::OtherTable)
            where = addDiningTable();
        const RestaurantReservationsCompanion candidate = booking(where, c.start, c.minutes, QString::fromLatin1(c.status));
        EXPECT_EQ(refusalOf([&] { addBooking(candidate); }).toStdString(), c.refused ? tableOverlap.toStdString() : "")
            << c.label;
        // The row count is checked along with the message, so that a refusal which still stored
        // the booking, or an insert that silently stored nothing, does not go unnoticed.
        EXPECT_EQ(rowCount("restaurant_reservations", candidate.id.value()), c.refused ? 0 : 1) << c.label;
    }

    // The starts reach the rule as the data layer's own writer stores them.
    const SqlRows stored = m_database->customSelect(QStringLiteral("SELECT DISTINCT reserved_at FROM restaurant_reservations "
                                                                   "WHERE julianday(reserved_at) = julianday(?)"),
                                                    { DateTimeCodec::toSql(at(19, 0)) });
    ASSERT_EQ(stored.size(), 1u);
    // The exact form matters beyond this check: milliseconds, then a space, then the offset. The
    // upgrade tests below insert moments in raw SQL in the same form, so a change of the writer's
    // format has to be carried over to them.
    EXPECT_EQ(stored[0].value(QStringLiteral("reserved_at")).toString(), QStringLiteral("2025-03-14T19:00:00.000 +01:00"));
}

// Only a live booked row blocks its table's slot: a seated party takes no part (the bookings
// screen asks about it while its order is open).
TEST_F(RestaurantHotelRulesTest, OnlyBookedLiveRowsBlockATable)
{
    // Only the existing row varies, in its status and its deletion mark. The new booking is the
    // same in each case, so the difference in outcome comes from what already stands on the table.
    struct Case {
        const char* label;
        const char* status;
        bool deleted;
        bool blocks;
    };
    const Case cases[] = {
        { "booked", "booked", false, true },        { "seated", "seated", false, false },
        { "cancelled", "cancelled", false, false }, { "no-show", "no_show", false, false },
        { "booked but withdrawn", "booked", true, false },
    };
    for (const Case& c : cases) {
        const QString table = addDiningTable();
        RestaurantReservationsCompanion existing = booking(table, at(19, 0), 120, QString::fromLatin1(c.status));
        if (c.deleted)
            existing.deletedAt = at(10, 0);
        addBooking(existing);
        // From 20:00 for 120 minutes, the new booking shares the hour before 21:00 with the
        // existing one. The times overlap in all five cases, which leaves the status and the
        // deletion mark to decide.
        EXPECT_EQ(refusalOf([&] { addBooking(booking(table, at(20, 0))); }).toStdString(), c.blocks ? tableOverlap.toStdString() : "")
            << c.label;
    }
}

// On update the test runs again on the row's new values whenever the table, start, duration or
// status is named, even with its stored value; a row never conflicts with itself.
TEST_F(RestaurantHotelRulesTest, BookedSlotsOfOneTableMayNotOverlapOnUpdate)
{
    enum class Where { SameTable, OtherTable, NoTable };
    struct Case {
        const char* label;
        QDateTime start;
        qint64 minutes;
        Where where;
        bool storedOverlap;  // the row already overlaps the 19:00 booking (written while that one was withdrawn)
        // The change is a function of the table because the table is created inside the loop; a
        // ready-made companion could not name it.
        std::function<RestaurantReservationsCompanion(const QString& table)> change;
        bool refused;
    };
    using C = RestaurantReservationsCompanion;
    // The start moved to 20:00 falls inside the 19:00 to 21:00 slot, and 17:00 lengthened to 121
    // minutes ends at 19:01. Seating guests at the booked table passes although it names the
    // table, since the row's new status is no longer "booked". Cancelling an overlapping row
    // passes for the same reason, which keeps a way out of a stored overlap, and a change of notes
    // names no column of the rule.
    const Case cases[] = {
        { "start moved into the slot", at(21, 0), 120, Where::SameTable, false,
          [](const QString&) { return C { .reservedAt = at(20, 0) }; }, true },
        { "lengthened into the slot", at(17, 0), 120, Where::SameTable, false,
          [](const QString&) { return C { .durationMinutes = 121 }; }, true },
        { "moved onto the table", at(19, 30), 60, Where::OtherTable, false,
          [](const QString& table) { return C { .tableId = table }; }, true },
        { "given the table on arrival", at(19, 30), 60, Where::NoTable, false,
          [](const QString& table) { return C { .tableId = table }; }, true },
        { "its own values written again", at(21, 0), 120, Where::SameTable, false,
          [](const QString& table) {
              return C { .tableId = table, .reservedAt = at(21, 0), .durationMinutes = 120, .status = QStringLiteral("booked") };
          },
          false },
        { "start moved to the slot's end", at(22, 0), 120, Where::SameTable, false,
          [](const QString&) { return C { .reservedAt = at(21, 0) }; }, false },
        { "guests seated at the booked table", at(19, 0), 120, Where::NoTable, false,
          [](const QString& table) { return C { .tableId = table, .status = QStringLiteral("seated") }; }, false },
        { "stored overlap, duration written unchanged", at(19, 30), 60, Where::SameTable, true,
          [](const QString&) { return C { .durationMinutes = 60 }; }, true },
        { "stored overlap, notes changed", at(19, 30), 60, Where::SameTable, true,
          [](const QString&) { return C { .notes = QStringLiteral("Anniversaire") }; }, false },
        { "stored overlap, cancelled", at(19, 30), 60, Where::SameTable, true,
          [](const QString&) { return C { .status = QStringLiteral("cancelled") }; }, false },
    };
    for (const Case& c : cases) {
        const QString table = addDiningTable();
        // For a stored overlap, the 19:00 booking is inserted already withdrawn. A withdrawn row
        // does not block its table, so the second booking can then be written onto the same slot.
        RestaurantReservationsCompanion existing = booking(table, at(19, 0));
        if (c.storedOverlap)
            existing.deletedAt = at(10, 0);
        const QString existingId = addBooking(existing);
        std::optional<QString> where;
        if (c.where == Where::SameTable)
            where = table;
        else if (c.where == Where::OtherTable)
            where = addDiningTable();
        // This insert is not wrapped in refusalOf, so it has to be accepted. That holds because
        // the second booking is clear of the slot, on another table, without a table, or written
        // while the first one is withdrawn.
        const QString id = addBooking(booking(where, c.start, c.minutes));
        // The order makes the overlap possible: insert the second booking first, then bring the
        // first one back. Afterwards two live booked rows share the table, 19:00 to 21:00 and
        // 19:30 to 20:30, and the update under test starts from there.
        if (c.storedOverlap) {
            // Restoring a row names none of the rule's columns.
            expectUpdate(m_database->restaurantReservations(), existingId, { .deletedAt = std::nullopt }, {},
                         std::string(c.label) + ": restoring the 19:00 booking");
        }
        expectUpdate(m_database->restaurantReservations(), id, c.change(table), c.refused ? tableOverlap : QString(), c.label);
    }
}

TEST_F(RestaurantHotelRulesTest, ClosedBookingKeepsItsStatus)
{
    // The two loops try all 16 pairs. A booked row may take any status; from the other three only
    // the row's own status is accepted, so a closed booking can be written again unchanged but
    // cannot be reopened.
    const char* statuses[] = { "booked", "seated", "cancelled", "no_show" };
    for (const char* from : statuses) {
        for (const char* to : statuses) {
            // There is no table, so going to or staying at "booked" cannot meet the overlap rule,
            // and all 16 rows can share one start.
            const QString id = addBooking(booking(std::nullopt, at(19, 0), 120, QString::fromLatin1(from)));
            // The names are plain character pointers, and comparing those directly would compare
            // addresses. Wrapping one side in QByteArray compares the text.
            const bool closed = QByteArray(from) != "booked";
            const bool changes = QByteArray(from) != QByteArray(to);
            expectUpdate(m_database->restaurantReservations(), id, { .status = QString::fromLatin1(to) },
                         closed && changes ? bookingClosed : QString(), std::string(from) + " to " + to);
        }
    }
    // Only the status is frozen.
    const QString seated = addBooking(booking(std::nullopt, at(19, 0), 120, QStringLiteral("seated")));
    expectUpdate(m_database->restaurantReservations(), seated,
                 { .covers = 6, .notes = QStringLiteral("Table du fond"), .cancelReason = QStringLiteral("—") }, {},
                 "seated booking's notes and covers");
}

// --- Hotel reservations and stays --------------------------------------------------------------

TEST_F(RestaurantHotelRulesTest, ReservationNeedsADepartureAfterTheArrival)
{
    struct InsertCase {
        const char* checkIn;
        const char* checkOut;
        qint64 nightlyRate;
        qint64 expectedAmount;
        bool accepted;
    };
    // The first row holds the lowest accepted values: a single night, rate 0 and amount 0. The
    // second crosses the end of a month, where the day number falls from 31 to 1 although the date
    // moves on. The refused rows break one condition each: equal days, reversed days, a negative
    // rate, a negative amount.
    const InsertCase inserts[] = {
        { "2025-03-10", "2025-03-11", 0, 0, true },
        { "2025-03-31", "2025-04-01", 25000, 25000, true },
        { "2025-03-10", "2025-03-10", 25000, 0, false },
        { "2025-03-10", "2025-03-09", 25000, 0, false },
        { "2025-03-10", "2025-03-12", -1, 0, false },
        { "2025-03-10", "2025-03-12", 25000, -1, false },
    };
    for (const InsertCase& c : inserts) {
        // A new room for each case, as several of them cover the same nights and would otherwise
        // be refused for the overlap with another text.
        HotelReservationsCompanion row = reservation(addRoom(), c.checkIn, c.checkOut);
        row.nightlyRate = c.nightlyRate;
        row.expectedAmount = c.expectedAmount;
        EXPECT_EQ(refusalOf([&] { addReservation(row); }).toStdString(), c.accepted ? "" : reservationValues.toStdString())
            << c.checkIn << " to " << c.checkOut << " at " << c.nightlyRate << " for " << c.expectedAmount;
        EXPECT_EQ(rowCount("hotel_reservations", row.id.value()), c.accepted ? 1 : 0);
    }

    // From 2025-03-10 to 2025-03-12; an update checks the days only.
    struct UpdateCase {
        const char* label;
        HotelReservationsCompanion change;
        QString expected;
    };
    // When an update names one of the days, it is checked against the stored other day: a
    // departure set to the 10th meets the stored arrival on the 10th and is refused. When it names
    // both, the two new days are compared with each other. The last case shows that the limits on
    // rate and amount hold on insert alone.
    const UpdateCase updates[] = {
        { "departure on the arrival day", { .checkOut = QStringLiteral("2025-03-10") }, reservationDates },
        { "arrival on the departure day", { .checkIn = QStringLiteral("2025-03-12") }, reservationDates },
        { "arrival after the departure", { .checkIn = QStringLiteral("2025-03-13") }, reservationDates },
        { "both days moved the wrong way round",
          { .checkIn = QStringLiteral("2025-04-02"), .checkOut = QStringLiteral("2025-04-01") }, reservationDates },
        { "one night shorter", { .checkOut = QStringLiteral("2025-03-11") }, {} },
        { "both days moved", { .checkIn = QStringLiteral("2025-04-01"), .checkOut = QStringLiteral("2025-04-03") }, {} },
        { "days written unchanged", { .checkIn = QStringLiteral("2025-03-10"), .checkOut = QStringLiteral("2025-03-12") }, {} },
        { "negative rate and amount", { .nightlyRate = -1, .expectedAmount = -1 }, {} },
    };
    for (const UpdateCase& c : updates) {
        // Each change is applied to its own new reservation in its own room, so the accepted moves
        // to other days neither add up nor run into each other.
        expectUpdate(m_database->hotelReservations(), addReservation(reservation(addRoom(), "2025-03-10", "2025-03-12")),
                     c.change, c.expected, c.label);
    }
}

// A confirmed reservation of a room from 2025-03-10 to 2025-03-12 (nights of the 10th and 11th),
// against new reservations of the same room.
TEST_F(RestaurantHotelRulesTest, LiveReservationsOfOneRoomMayNotShareANightOnInsert)
{
    // The first fields describe the reservation already in the room, the later ones the new
    // arrival. sameRoom puts the new one in that room or in a room of its own.
    struct Case {
        const char* label;
        const char* existingStatus;
        bool existingDeleted;
        const char* checkIn;
        const char* checkOut;
        const char* status;
        bool sameRoom;
        bool refused;
    };
    // The departure day is not a night of the stay. From the 11th to the 13th takes the nights of
    // the 11th and 12th and shares the 11th with the stored reservation, while an arrival on the
    // 12th shares none. "confirmed" and "checked_in" hold the room, whichever side they are on;
    // the other three statuses leave it free.
    const Case cases[] = {
        { "arriving on its departure day", "confirmed", false, "2025-03-12", "2025-03-14", "confirmed", true, false },
        { "leaving on its arrival day", "confirmed", false, "2025-03-08", "2025-03-10", "confirmed", true, false },
        { "sharing its last night", "confirmed", false, "2025-03-11", "2025-03-13", "confirmed", true, true },
        { "sharing its first night", "confirmed", false, "2025-03-09", "2025-03-11", "confirmed", true, true },
        { "the same nights", "confirmed", false, "2025-03-10", "2025-03-12", "confirmed", true, true },
        { "around it", "confirmed", false, "2025-03-01", "2025-03-31", "confirmed", true, true },
        { "arriving in house", "confirmed", false, "2025-03-11", "2025-03-12", "checked_in", true, true },
        { "the same nights in another room", "confirmed", false, "2025-03-10", "2025-03-12", "confirmed", false, false },
        { "written already cancelled", "confirmed", false, "2025-03-10", "2025-03-12", "cancelled", true, false },
        { "written already checked out", "confirmed", false, "2025-03-10", "2025-03-12", "checked_out", true, false },
        { "a guest in house", "checked_in", false, "2025-03-11", "2025-03-13", "confirmed", true, true },
        { "a guest who left", "checked_out", false, "2025-03-11", "2025-03-13", "confirmed", true, false },
        { "a cancelled reservation", "cancelled", false, "2025-03-11", "2025-03-13", "confirmed", true, false },
        { "a no-show", "no_show", false, "2025-03-11", "2025-03-13", "confirmed", true, false },
        { "a withdrawn reservation", "confirmed", true, "2025-03-11", "2025-03-13", "confirmed", true, false },
    };
    for (const Case& c : cases) {
        // Each case gets its own room, so reservations accepted earlier on these same days do not
        // block later cases.
        const QString room = addRoom();
        HotelReservationsCompanion existing = reservation(room, "2025-03-10", "2025-03-12", QString::fromLatin1(c.existingStatus));
        if (c.existingDeleted)
            existing.deletedAt = at(9, 0);
        addReservation(existing);
        const HotelReservationsCompanion candidate =
            reservation(c.sameRoom ? room : addRoom(), c.checkIn, c.checkOut, QString::fromLatin1(c.status));
        EXPECT_EQ(refusalOf([&] { addReservation(candidate); }).toStdString(), c.refused ? roomOverlap.toStdString() : "")
            << c.label;
        // The id comes from the companion, so the check works for refused rows too: none stored
        // after a refusal, exactly one otherwise.
        EXPECT_EQ(rowCount("hotel_reservations", candidate.id.value()), c.refused ? 0 : 1) << c.label;
    }

    // A withdrawn row of its own is still tested while its status is live.
    const QString room = addRoom();
    addReservation(reservation(room, "2025-03-10", "2025-03-12"));
    // Compare with the last case above: a stored reservation that is withdrawn no longer blocks
    // the room, but the deletion mark on the incoming row does not excuse that row. Its status is
    // "confirmed" and it shares the night of the 11th, so it is refused.
    HotelReservationsCompanion withdrawn = reservation(room, "2025-03-11", "2025-03-13");
    withdrawn.deletedAt = at(9, 0);
    EXPECT_EQ(refusalOf([&] { addReservation(withdrawn); }), roomOverlap);
}

TEST_F(RestaurantHotelRulesTest, LiveReservationsOfOneRoomMayNotShareANightOnUpdate)
{
    struct Case {
        const char* label;
        bool sameRoom;
        const char* checkIn;
        const char* checkOut;
        const char* status;
        bool storedOverlap;  // written while the 10th-to-12th reservation was withdrawn
        // The room is passed in because each case creates its own. Changes that do not move the
        // reservation into that room ignore the argument.
        std::function<HotelReservationsCompanion(const QString& room)> change;
        bool refused;
    };
    using C = HotelReservationsCompanion;
    // An arrival moved from the 12th to the 11th gains a night that the stored reservation holds.
    // With an overlap already stored, naming the status or a day runs the check again, so a
    // check-in is refused even though the days do not change. Cancelling passes because the new
    // status no longer holds the room, and notes are not looked at.
    const Case cases[] = {
        { "guest in house moved into the room", false, "2025-03-11", "2025-03-13", "checked_in", false,
          [](const QString& room) { return C { .roomId = room }; }, true },
        { "arrival moved a day earlier", true, "2025-03-12", "2025-03-14", "confirmed", false,
          [](const QString&) { return C { .checkIn = QStringLiteral("2025-03-11") }; }, true },
        { "moved into the room", false, "2025-03-11", "2025-03-13", "confirmed", false,
          [](const QString& room) { return C { .roomId = room }; }, true },
        { "its own values written again", true, "2025-03-12", "2025-03-14", "confirmed", false,
          [](const QString& room) {
              return C { .roomId = room, .checkIn = QStringLiteral("2025-03-12"), .checkOut = QStringLiteral("2025-03-14"),
                         .status = QStringLiteral("confirmed") };
          },
          false },
        { "stay lengthened away from it", true, "2025-03-12", "2025-03-14", "confirmed", false,
          [](const QString&) { return C { .checkOut = QStringLiteral("2025-03-20") }; }, false },
        { "stored overlap, guest checked in", true, "2025-03-11", "2025-03-13", "confirmed", true,
          [](const QString&) { return C { .status = QStringLiteral("checked_in") }; }, true },
        { "stored overlap, departure written unchanged", true, "2025-03-11", "2025-03-13", "confirmed", true,
          [](const QString&) { return C { .checkOut = QStringLiteral("2025-03-13") }; }, true },
        { "stored overlap, notes changed", true, "2025-03-11", "2025-03-13", "confirmed", true,
          [](const QString&) { return C { .notes = QStringLiteral("Lit bébé") }; }, false },
        { "stored overlap, cancelled", true, "2025-03-11", "2025-03-13", "confirmed", true,
          [](const QString&) { return C { .status = QStringLiteral("cancelled") }; }, false },
    };
    for (const Case& c : cases) {
        const QString room = addRoom();
        // The reservation is inserted withdrawn when the case needs a stored overlap, which lets
        // the second one take the night of the 11th. Writing both as live rows would be refused at
        // the second insert.
        HotelReservationsCompanion existing = reservation(room, "2025-03-10", "2025-03-12");
        if (c.storedOverlap)
            existing.deletedAt = at(9, 0);
        const QString existingId = addReservation(existing);
        // This second reservation must go in without a refusal. It is in another room, on nights
        // that are free, or written while the first one does not count.
        const QString id = addReservation(reservation(c.sameRoom ? room : addRoom(), c.checkIn, c.checkOut, QString::fromLatin1(c.status)));
        if (c.storedOverlap) {
            // The restore names the deletion mark alone, and the overlap rule does not run for
            // that column. It is therefore accepted, although both reservations now hold the night
            // of the 11th.
            expectUpdate(m_database->hotelReservations(), existingId, { .deletedAt = std::nullopt }, {},
                         std::string(c.label) + ": restoring the 10th-to-12th reservation");
        }
        expectUpdate(m_database->hotelReservations(), id, c.change(room), c.refused ? roomOverlap : QString(), c.label);
    }
}

TEST_F(RestaurantHotelRulesTest, ClosedReservationKeepsItsStatus)
{
    const char* statuses[] = { "confirmed", "checked_in", "checked_out", "cancelled", "no_show" };
    for (const char* from : statuses) {
        // Three of the five statuses are final. "confirmed" and "checked_in" may change into each
        // other and into any final status, so of the 25 pairs only the moves from a final status
        // to a different one are refused.
        const bool closed = QByteArray(from) == "checked_out" || QByteArray(from) == "cancelled" || QByteArray(from) == "no_show";
        for (const char* to : statuses) {
            // Alone in its room, so that no overlap stands in the way.
            const QString id = addReservation(reservation(addRoom(), "2025-03-10", "2025-03-12", QString::fromLatin1(from)));
            expectUpdate(m_database->hotelReservations(), id, { .status = QString::fromLatin1(to) },
                         closed && QByteArray(from) != QByteArray(to) ? reservationClosed : QString(),
                         std::string(from) + " to " + to);
        }
    }
    // The other columns of a closed reservation stay writable under the date rule.
    const QString left = addReservation(reservation(addRoom(), "2025-03-10", "2025-03-12", QStringLiteral("checked_out")));
    // The departure moves from the 12th to the 11th, still after the arrival on the 10th, so the
    // date check passes. It does apply to closed reservations: a departure on the 10th would be
    // refused here as anywhere else.
    expectUpdate(m_database->hotelReservations(), left,
                 { .checkOut = QStringLiteral("2025-03-11"), .expectedAmount = 25000, .notes = QStringLiteral("Départ anticipé") }, {},
                 "checked-out reservation's departure and notes");
}

TEST_F(RestaurantHotelRulesTest, CheckedOutStayIsClosedAndAReservationHasOneStay)
{
    using C = HotelStaysCompanion;
    struct Case {
        const char* label;
        const char* status;
        std::function<C(const HotelStay&)> change;
        QString expected;
    };
    // The stay rule is stricter than the one for reservations: on a closed stay even the stored
    // status is refused when it is written again. It goes by the status before the update, which
    // is why a check-out can name the status, the time and the sale at once and still pass. The
    // deletion mark, the synchronisation status and the user stay writable.
    const Case cases[] = {
        { "check-out of a guest in house", "in_house",
          [](const HotelStay&) {
              return C { .actualCheckOut = at(11, 0), .status = QStringLiteral("checked_out"), .saleId = QStringLiteral("sale-1") };
          },
          {} },
        { "status written again", "checked_out", [](const HotelStay& s) { return C { .status = s.status }; }, stayClosed },
        { "check-in time written again", "checked_out",
          [](const HotelStay& s) { return C { .actualCheckIn = s.actualCheckIn }; }, stayClosed },
        { "check-out time cleared", "checked_out", [](const HotelStay&) { return C { .actualCheckOut = std::nullopt }; }, stayClosed },
        { "sale written again", "checked_out", [](const HotelStay& s) { return C { .saleId = s.saleId }; }, stayClosed },
        { "another reservation", "checked_out",
          [](const HotelStay&) { return C { .reservationId = QStringLiteral("reservation-2") }; }, stayClosed },
        { "withdrawn", "checked_out", [](const HotelStay&) { return C { .deletedAt = at(12, 0) }; }, {} },
        { "marked as synchronised", "checked_out", [](const HotelStay&) { return C { .syncStatus = QStringLiteral("synced") }; }, {} },
        { "another check-in user", "checked_out", [](const HotelStay&) { return C { .userId = QStringLiteral("user-2") }; }, {} },
    };
    const auto& stays = m_database->hotelStays();
    for (const Case& c : cases) {
        // A new stay for each case, since the first case closes its stay and the one marked as
        // withdrawn keeps that mark. The change receives the row as stored, which the "written
        // again" cases copy from.
        const QString id = addStay(QString::fromLatin1(c.status));
        expectUpdate(stays, id, c.change(*stays.findById(id)), c.expected, c.label);
    }

    // One stay per reservation, a withdrawn stay counted.
    const QString firstId = addStay();
    // The row is copied to keep its reservation id, which addStay does not return. The second stay
    // below names that same reservation.
    const HotelStay first = *stays.findById(firstId);
    expectUpdate(stays, firstId, { .deletedAt = at(12, 0) }, {}, "first stay withdrawn");
    // The user, the time and the id of the second stay are all valid, and the first stay is
    // already withdrawn. The reservation id is the one thing the two rows share, so the unique
    // failure has to come from it.
    const QString second = refusalOf([&] {
        stays.insert(C::insert(newId(), m_establishmentId, first.reservationId, at(15, 0), m_userId));
    });
    EXPECT_TRUE(isUniqueFailure(second)) << second.toStdString();
}

// --- Charges and deposits ------------------------------------------------------------------------

TEST_F(RestaurantHotelRulesTest, BilledOrCancelledChargeIsFrozen)
{
    using C = HotelChargesCompanion;
    struct Change {
        const char* label;
        std::function<C(const HotelCharge&)> make;
        bool guarded;
    };
    // A guarded column is refused as soon as it is named, even with its stored value. The
    // free-text reason and the sale line are not guarded by themselves; they are stopped only when
    // they travel with the cancellation time or the sale. An open charge accepts the whole list,
    // billing and cancelling included.
    const Change changes[] = {
        { "product written again", [](const HotelCharge& r) { return C { .productId = r.productId }; }, true },
        { "quantity written again", [](const HotelCharge& r) { return C { .quantity = r.quantity }; }, true },
        { "another price", [](const HotelCharge&) { return C { .unitPrice = 1 }; }, true },
        { "tax rate written again", [](const HotelCharge& r) { return C { .taxRateBp = r.taxRateBp }; }, true },
        { "billed", [](const HotelCharge&) { return C { .saleId = QStringLiteral("sale-2"), .saleItemId = QStringLiteral("sale-item-2") }; }, true },
        { "sale written again", [](const HotelCharge& r) { return C { .saleId = r.saleId }; }, true },
        { "cancelled", [](const HotelCharge&) { return C { .cancelReason = QStringLiteral("Erreur"), .cancelledAt = at(23, 0) }; }, true },
        { "cancellation withdrawn", [](const HotelCharge&) { return C { .cancelledAt = std::nullopt }; }, true },
        { "description", [](const HotelCharge&) { return C { .description = QStringLiteral("Minibar (2 sodas)") }; }, false },
        { "cancel reason", [](const HotelCharge&) { return C { .cancelReason = QStringLiteral("Offert") }; }, false },
        { "sale line", [](const HotelCharge&) { return C { .saleItemId = QStringLiteral("sale-item-9") }; }, false },
        { "withdrawn", [](const HotelCharge&) { return C { .deletedAt = at(23, 30) }; }, false },
        { "marked as synchronised", [](const HotelCharge&) { return C { .syncStatus = QStringLiteral("synced") }; }, false },
    };
    struct State {
        const char* label;
        std::function<void(C&)> apply;
        bool frozen;
    };
    // Either mark closes a charge: a sale or a cancellation time. The two are tried separately, so
    // a rule that looked at only one of them would fail half of the frozen cases.
    const State states[] = {
        { "open", [](C&) {}, false },
        { "billed", [](C& c) { c.saleId = QStringLiteral("sale-1"); c.saleItemId = QStringLiteral("sale-item-1"); }, true },
        { "cancelled", [](C& c) { c.cancelReason = QStringLiteral("Erreur"); c.cancelledAt = at(22, 30); }, true },
    };
    const auto& charges = m_database->hotelCharges();
    for (const State& state : states) {
        // A new charge for each pair of state and change, 39 in all. On an open charge the
        // "billed" and "cancelled" changes succeed, and a reused row would then be frozen for the
        // changes that follow.
        for (const Change& change : changes) {
            C row = charge();
            row.taxRateBp = 1925;
            // The state is applied to the companion before its insert. Reaching it by an update
            // would use the very rule that the loop is about to test.
            state.apply(row);
            charges.insert(row);
            const QString id = row.id.value();
            expectUpdate(charges, id, change.make(*charges.findById(id)), state.frozen && change.guarded ? chargeFrozen : QString(),
                         std::string(state.label) + " charge, " + change.label);
        }
    }
}

TEST_F(RestaurantHotelRulesTest, DepositIsPositiveAndFrozenOnceNoLongerHeld)
{
    for (qint64 amount : { 0, -1, -20000 }) {
        const HotelDepositsCompanion row = deposit(amount);
        EXPECT_EQ(refusalOf([&] { m_database->hotelDeposits().insert(row); }), depositAmount) << amount;
        EXPECT_EQ(rowCount("hotel_deposits", row.id.value()), 0) << amount;
    }
    // 1 is the smallest amount accepted, right next to the refused 0. insertReturning gives back
    // the stored row, so the status is checked as it stands in the table.
    const HotelDeposit smallest = m_database->hotelDeposits().insertReturning(deposit(1));
    EXPECT_EQ(smallest.status, QStringLiteral("held"));

    using C = HotelDepositsCompanion;
    struct Change {
        const char* label;
        std::function<C(const HotelDeposit&)> make;
        bool guarded;
    };
    // Once a deposit is no longer held, its status, amount, payment, sale and refund are refused
    // even when written with their stored values, which also blocks the way back to "held". For a
    // held deposit the same list passes, including the amount changed to 15000.
    const Change changes[] = {
        { "applied at check-out with a part given back",
          [](const HotelDeposit&) {
              return C { .status = QStringLiteral("applied"), .saleId = QStringLiteral("sale-3"), .refundPaymentId = QStringLiteral("payment-3") };
          },
          true },
        { "set back to held", [](const HotelDeposit&) { return C { .status = QStringLiteral("held") }; }, true },
        { "status written again", [](const HotelDeposit& r) { return C { .status = r.status }; }, true },
        { "amount written again", [](const HotelDeposit& r) { return C { .amount = r.amount }; }, true },
        { "another amount", [](const HotelDeposit&) { return C { .amount = 15000 }; }, true },
        { "payment written again", [](const HotelDeposit& r) { return C { .paymentId = r.paymentId }; }, true },
        { "sale written again", [](const HotelDeposit& r) { return C { .saleId = r.saleId }; }, true },
        { "refund written again", [](const HotelDeposit& r) { return C { .refundPaymentId = r.refundPaymentId }; }, true },
        { "another user", [](const HotelDeposit&) { return C { .userId = QStringLiteral("user-2") }; }, false },
        { "withdrawn", [](const HotelDeposit&) { return C { .deletedAt = at(12, 0) }; }, false },
        { "marked as synchronised", [](const HotelDeposit&) { return C { .syncStatus = QStringLiteral("synced") }; }, false },
    };
    // Deposits that are not held are written so from their insert on: final from the start.
    const char* statuses[] = { "held", "applied", "refunded", "retained" };
    const auto& deposits = m_database->hotelDeposits();
    for (const char* status : statuses) {
        for (const Change& change : changes) {
            // Each pair has its own deposit, as a held one that accepts the first change becomes
            // applied and would refuse the next.
            const C row = deposit(20000, QString::fromLatin1(status));
            deposits.insert(row);
            const QString id = row.id.value();
            // Finality comes from the status stored before the update. A held deposit can
            // therefore go to "applied" in one write that also names the sale and the returned
            // payment.
            const bool isFinal = QByteArray(status) != "held";
            expectUpdate(deposits, id, change.make(*deposits.findById(id)), isFinal && change.guarded ? depositFinal : QString(),
                         std::string(status) + " deposit, " + change.label);
        }
    }
}

// --- Seasons and room moves ----------------------------------------------------------------------

TEST_F(RestaurantHotelRulesTest, SeasonEndsNoEarlierThanItStartsAndCostsNothingNegative)
{
    struct InsertCase {
        const char* startDay;
        const char* endDay;
        qint64 price;
        bool accepted;
    };
    // Both ends are included, so a season may start and end on the same day, while an end one day
    // before the start is refused. The rows stay in the table between cases, and the last one
    // needs that: it lies inside the season stored by the second case and is accepted all the
    // same.
    const InsertCase inserts[] = {
        { "2025-07-01", "2025-07-01", 30000, true },  // one night
        { "2025-07-01", "2025-08-31", 0, true },
        { "2025-07-01", "2025-06-30", 30000, false },
        { "2025-07-01", "2025-08-31", -1, false },
        // Overlapping seasons of one type are the pricing's concern, not the table's.
        { "2025-07-15", "2025-08-15", 32000, true },
    };
    for (const InsertCase& c : inserts) {
        const HotelSeasonsCompanion row = season(c.startDay, c.endDay, c.price);
        EXPECT_EQ(refusalOf([&] { m_database->hotelSeasons().insert(row); }).toStdString(), c.accepted ? "" : seasonInvalid.toStdString())
            << c.startDay << " to " << c.endDay << " at " << c.price;
        EXPECT_EQ(rowCount("hotel_seasons", row.id.value()), c.accepted ? 1 : 0);
    }

    // A season from 2025-07-01 to 2025-07-31.
    using C = HotelSeasonsCompanion;
    struct UpdateCase {
        const char* label;
        C change;
        QString expected;
    };
    // An update that names one end is checked against the stored other end: a start on 1 August
    // falls after 31 July and is refused, a start on 31 July is not. The price keeps its lower
    // limit here, unlike the nightly rate of a reservation, which is checked on insert alone.
    const UpdateCase updates[] = {
        { "start moved after the stored end", { .startDay = QStringLiteral("2025-08-01") }, seasonInvalid },
        { "end moved before the stored start", { .endDay = QStringLiteral("2025-06-30") }, seasonInvalid },
        { "negative price", { .pricePerNight = -1 }, seasonInvalid },
        { "start moved onto the end", { .startDay = QStringLiteral("2025-07-31") }, {} },
        { "free nights", { .pricePerNight = 0 }, {} },
        { "renamed for one room type", { .name = QStringLiteral("Vacances"), .roomType = QStringLiteral("Suite") }, {} },
        { "switched off", { .isActive = false }, {} },
    };
    for (const UpdateCase& c : updates) {
        // Each change gets a season of its own, so that a start moved onto the last day does not
        // narrow the range for the cases after it.
        const C row = season("2025-07-01", "2025-07-31");
        m_database->hotelSeasons().insert(row);
        expectUpdate(m_database->hotelSeasons(), row.id.value(), c.change, c.expected, c.label);
    }
}

// A move's own seven columns never change, even to their stored values; the synchronised-row
// columns stay writable, so that the synchronisation can mark a move as sent.
TEST_F(RestaurantHotelRulesTest, RoomMoveNeverChangesButStaysSynchronisable)
{
    using C = HotelRoomMovesCompanion;
    struct Case {
        const char* label;
        std::function<C(const HotelRoomMove&)> change;
        QString expected;
    };
    // Most of the refused cases write the stored value back, which shows that naming the column is
    // enough. The bookkeeping case names the change time, the version and the synchronisation
    // status together, the combination that must pass for a later mark such as the deletion to be
    // recorded.
    const Case cases[] = {
        { "reservation", [](const HotelRoomMove& r) { return C { .reservationId = r.reservationId }; }, moveImmutable },
        { "room left", [](const HotelRoomMove& r) { return C { .fromRoomId = r.fromRoomId }; }, moveImmutable },
        { "room taken", [](const HotelRoomMove&) { return C { .toRoomId = QStringLiteral("room-3") }; }, moveImmutable },
        { "day", [](const HotelRoomMove& r) { return C { .effectiveDay = r.effectiveDay }; }, moveImmutable },
        { "rate kept", [](const HotelRoomMove& r) { return C { .keepRate = r.keepRate }; }, moveImmutable },
        { "rate after", [](const HotelRoomMove&) { return C { .rateAfter = 18000 }; }, moveImmutable },
        { "user", [](const HotelRoomMove& r) { return C { .userId = r.userId }; }, moveImmutable },
        { "marked as synchronised", [](const HotelRoomMove&) { return C { .syncStatus = QStringLiteral("synced") }; }, {} },
        { "tracked write bookkeeping",
          [](const HotelRoomMove& r) { return C { .updatedAt = at(13, 0), .version = r.version + 1, .syncStatus = QStringLiteral("pending") }; },
          {} },
        { "withdrawn", [](const HotelRoomMove&) { return C { .deletedAt = at(13, 0) }; }, {} },
    };
    const auto& moves = m_database->hotelRoomMoves();
    for (const Case& c : cases) {
        C row = move(QStringLiteral("room-1"), QStringLiteral("room-2"));
        // Rate and flag are set away from the defaults, which are true and null. Writing the
        // stored flag again therefore writes false, a value that the column would not have had by
        // itself.
        row.keepRate = false;
        row.rateAfter = 20000;
        moves.insert(row);
        const QString id = row.id.value();
        expectUpdate(moves, id, c.change(*moves.findById(id)), c.expected, c.label);
    }

    // The table ties neither the rooms nor the rate to each other.
    C sameRoom = move(QStringLiteral("room-1"), QStringLiteral("room-1"));
    sameRoom.keepRate = true;
    sameRoom.rateAfter = 15000;
    EXPECT_EQ(refusalOf([&] { moves.insert(sameRoom); }), QString());
}

// --- Across the tables -----------------------------------------------------------------------------

TEST_F(RestaurantHotelRulesTest, ProtectedRowsAreNeverDeleted)
{
    // One room serves two reservations of the same nights in the list below. The second is written
    // as "checked_out", a status that the overlap rule does not test, so it goes in beside the
    // confirmed one.
    const QString room = addRoom();
    struct Case {
        const char* table;
        QString id;
        QString expected;  // empty: no rule of the table refuses it
    };
    // These rows are built ahead of the list because there is no helper that inserts one and
    // returns its id. Several name ids that do not exist, such as "recipe-1", so while reference
    // checks are off a refusal can come only from a rule of the table itself.
    const auto recipe = RestaurantRecipesCompanion::insert(newId(), QStringLiteral("product-ndole"));
    m_database->restaurantRecipes().insert(recipe);
    const auto recipeItem = RestaurantRecipeItemsCompanion::insert(newId(), QStringLiteral("recipe-1"), QStringLiteral("product-sel"), 5);
    m_database->restaurantRecipeItems().insert(recipeItem);
    const auto ticket = RestaurantKitchenTicketsCompanion::insert(newId(), QStringLiteral("order-1"), 1, m_userId, at(12, 5));
    m_database->restaurantKitchenTickets().insert(ticket);
    const auto moveRow = move(QStringLiteral("room-1"), QStringLiteral("room-2"));
    m_database->hotelRoomMoves().insert(moveRow);
    const auto seasonRow = season("2025-07-01", "2025-07-31");
    m_database->hotelSeasons().insert(seasonRow);
    const auto openCharge = charge();
    m_database->hotelCharges().insert(openCharge);
    auto billedCharge = charge();
    billedCharge.saleId = QStringLiteral("sale-1");
    m_database->hotelCharges().insert(billedCharge);
    const auto heldDeposit = deposit();
    m_database->hotelDeposits().insert(heldDeposit);
    const auto appliedDeposit = deposit(20000, QStringLiteral("applied"));
    m_database->hotelDeposits().insert(appliedDeposit);

    // Protected tables appear in more than one state where they have states, because the ban on
    // deletion does not depend on whether the row is open, billed or closed. The entries with an
    // empty text make sure that the ban was not spread to tables that should allow it.
    const Case cases[] = {
        { "restaurant_orders", addOrder(std::nullopt), orderNoDelete },
        { "restaurant_orders", addOrder(std::nullopt, QStringLiteral("billed")), orderNoDelete },
        { "restaurant_orders", addOrder(std::nullopt, QStringLiteral("cancelled")), orderNoDelete },
        { "restaurant_order_items", addLine(LineState::Pending), lineNoDelete },
        { "restaurant_order_items", addLine(LineState::Cancelled), lineNoDelete },
        { "restaurant_reservations", addBooking(booking(std::nullopt, at(19, 0))), bookingNoDelete },
        { "restaurant_reservations", addBooking(booking(std::nullopt, at(19, 0), 120, QStringLiteral("cancelled"))), bookingNoDelete },
        { "hotel_reservations", addReservation(reservation(room, "2025-03-10", "2025-03-12")), reservationNoDelete },
        { "hotel_reservations", addReservation(reservation(room, "2025-03-10", "2025-03-12", QStringLiteral("checked_out"))),
          reservationNoDelete },
        { "hotel_stays", addStay(), stayNoDelete },
        { "hotel_stays", addStay(QStringLiteral("checked_out")), stayNoDelete },
        { "hotel_charges", openCharge.id.value(), chargeNoDelete },
        { "hotel_charges", billedCharge.id.value(), chargeNoDelete },
        { "hotel_deposits", heldDeposit.id.value(), depositNoDelete },
        { "hotel_deposits", appliedDeposit.id.value(), depositNoDelete },
        { "hotel_room_moves", moveRow.id.value(), moveNoDelete },
        // Tables without a deletion rule of their own.
        { "restaurant_tables", addDiningTable(), {} },
        { "restaurant_kitchen_tickets", ticket.id.value(), {} },
        { "restaurant_recipes", recipe.id.value(), {} },
        { "restaurant_recipe_items", recipeItem.id.value(), {} },
        { "hotel_rooms", addRoom(), {} },
        { "hotel_seasons", seasonRow.id.value(), {} },
    };
    for (const Case& c : cases) {
        // The deletion is a raw statement, so it reaches the trigger directly. The table name is
        // put into the text and the id is bound, as in rowCount.
        const QString failure = refusalOf([&] {
            m_database->customStatement(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QLatin1String(c.table)), { c.id });
        });
        EXPECT_EQ(failure.toStdString(), c.expected.toStdString()) << c.table;
        // This counts rows and not just messages: a protected row must still be there, and an
        // unprotected one must really be gone. The second half matters because a DELETE that
        // matches nothing raises no error.
        EXPECT_EQ(rowCount(c.table, c.id), c.expected.isEmpty() ? 0 : 1) << c.table;
    }
}

// With references enforced, rows that others name stay; the room charge of an order line is a
// plain id that names nothing.
TEST_F(RestaurantHotelRulesTest, ReferencesKeepTheRowsThatOthersName)
{
    // Each kind of row comes as a pair where possible, one that is named by another row and one
    // that is not. The free ones show that it is the reference that keeps a row, not its table.
    const QString namedTable = addDiningTable();
    const QString freeTable = addDiningTable();
    const QString orderId = addOrder(namedTable);
    const auto ticket = RestaurantKitchenTicketsCompanion::insert(newId(), orderId, 1, m_userId, at(12, 5));
    m_database->restaurantKitchenTickets().insert(ticket);
    RestaurantOrderItemsCompanion sentLine = line(orderId);
    sentLine.preparationStatus = QStringLiteral("sent");
    sentLine.ticketId = ticket.id.value();
    m_database->restaurantOrderItems().insert(sentLine);
    // The product ids of the two recipes name no row. They can be stored because enforcement is
    // still off at this point, and they are not checked when it is switched on.
    const auto recipe = RestaurantRecipesCompanion::insert(newId(), QStringLiteral("product-ndole"));
    m_database->restaurantRecipes().insert(recipe);
    const auto recipeItem = RestaurantRecipeItemsCompanion::insert(newId(), recipe.id.value(), QStringLiteral("product-sel"), 5);
    m_database->restaurantRecipeItems().insert(recipeItem);
    const auto bareRecipe = RestaurantRecipesCompanion::insert(newId(), QStringLiteral("product-poulet"));
    m_database->restaurantRecipes().insert(bareRecipe);
    const QString reservedRoom = addRoom();
    const QString reservationId = addReservation(reservation(reservedRoom, "2025-03-10", "2025-03-12"));
    const QString leftRoom = addRoom();
    const QString takenRoom = addRoom();
    const auto moveRow = HotelRoomMovesCompanion::insert(newId(), reservationId, leftRoom, takenRoom,
                                                         QStringLiteral("2025-03-11"), m_userId);
    m_database->hotelRoomMoves().insert(moveRow);
    const QString freeRoom = addRoom();

    // Enforcement starts once all rows are in place. From here on, SQLite checks the references
    // touched by each statement: the rows that name a deleted one, and the new ids written by an
    // update.
    setForeignKeys(true);
    struct Case {
        const char* table;
        QString id;
        bool named;
    };
    // The order of the recipe entries matters. The recipe is refused while its item names it, then
    // the item is deleted, and the same recipe can then go. Only tables without a deletion trigger
    // are listed, so that a refusal can come from nothing but the reference.
    const Case cases[] = {
        { "restaurant_tables", namedTable, true },
        { "restaurant_tables", freeTable, false },
        { "restaurant_kitchen_tickets", ticket.id.value(), true },
        { "restaurant_recipes", recipe.id.value(), true },
        { "restaurant_recipe_items", recipeItem.id.value(), false },
        { "restaurant_recipes", recipe.id.value(), false },  // once its item is gone
        { "restaurant_recipes", bareRecipe.id.value(), false },
        { "hotel_rooms", reservedRoom, true },
        { "hotel_rooms", leftRoom, true },
        { "hotel_rooms", takenRoom, true },
        { "hotel_rooms", freeRoom, false },
    };
    for (const Case& c : cases) {
        const QString failure = refusalOf([&] {
            m_database->customStatement(QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(QLatin1String(c.table)), { c.id });
        });
        if (c.named) {
            // The message does not name the reference, so the case relies on the set-up: the table
            // is named by the order, the ticket by the sent line, and the rooms by the reservation
            // and by both ends of the move.
            EXPECT_TRUE(isReferenceFailure(failure)) << c.table << ": " << failure.toStdString();
        } else {
            EXPECT_EQ(failure.toStdString(), "") << c.table;
        }
        EXPECT_EQ(rowCount(c.table, c.id), c.named ? 1 : 0) << c.table;
    }

    const auto& items = m_database->restaurantOrderItems();
    // The line is already sent, but the room charge is not one of its frozen columns. With
    // enforcement on, an id that names nothing still goes in, which shows that this column carries
    // no reference.
    expectUpdate(items, sentLine.id.value(), { .hotelChargeId = QStringLiteral("no-such-charge") }, {}, "charge id naming nothing");
    // The counterpart on the same row: the ticket column does carry a reference. Moving to another
    // ticket is allowed to a sent line by itself, so the unknown id is what makes the update fail.
    const QString unknownTicket = refusalOf([&] {
        items.update({ .ticketId = QStringLiteral("no-such-ticket") }, QStringLiteral("id = ?"), { sentLine.id.value() });
    });
    EXPECT_TRUE(isReferenceFailure(unknownTicket)) << unknownTicket.toStdString();
}

TEST_F(RestaurantHotelRulesTest, InsertsWithOnlyTheRequiredColumnsReadTheDefaults)
{
    // insertReturning hands back the row after the insert, so the values below are those the table
    // filled in. The companion's insert function takes the required columns as arguments; whatever
    // it does not ask for is left out of the statement.
    const RestaurantTable table =
        m_database->restaurantTables().insertReturning(RestaurantTablesCompanion::insert(newId(), m_establishmentId, QStringLiteral("T1")));
    EXPECT_EQ(table.capacity, 4);
    EXPECT_EQ(table.zone, std::nullopt);
    EXPECT_EQ(table.status, QStringLiteral("active"));
    EXPECT_EQ(table.sortOrder, 0);
    // A new row starts at version 1 and waits as "pending". The slot rules depend on that starting
    // status, since they check the writes of this computer and pass those marked as "synced".
    EXPECT_EQ(table.version, 1);
    EXPECT_EQ(table.syncStatus, QStringLiteral("pending"));

    // Built directly and not through order(), which writes the table and the status itself. With
    // the helper, the two checks on those columns would read back what the test had written.
    const RestaurantOrder opened = m_database->restaurantOrders().insertReturning(
        RestaurantOrdersCompanion::insert(newId(), m_establishmentId, QStringLiteral("CMD-2025-P01-000007"), m_userId, at(12, 0)));
    EXPECT_EQ(opened.status, QStringLiteral("open"));
    EXPECT_EQ(opened.covers, 1);
    // The moment is compared with the one passed in, so this line covers writing and reading a
    // date and time with its offset and not a default.
    EXPECT_EQ(opened.openedAt, at(12, 0));
    EXPECT_EQ(opened.tableId, std::nullopt);
    EXPECT_EQ(opened.closedAt, std::nullopt);

    const RestaurantOrderItem item = m_database->restaurantOrderItems().insertReturning(line(opened.id));
    EXPECT_EQ(item.taxRateBp, 0);
    EXPECT_EQ(item.preparationStatus, QStringLiteral("pending"));
    EXPECT_EQ(item.ticketId, std::nullopt);
    EXPECT_EQ(item.hotelChargeId, std::nullopt);

    const RestaurantRecipe recipe =
        m_database->restaurantRecipes().insertReturning(RestaurantRecipesCompanion::insert(newId(), QStringLiteral("product-ndole")));
    EXPECT_EQ(recipe.instructions, std::nullopt);
    EXPECT_EQ(recipe.preparationTime, std::nullopt);

    // booking() is avoided for the same reason as order(): it always sets the table, the duration
    // and the status. Here the 120 minutes and "booked" come from the table.
    const RestaurantReservation booked = m_database->restaurantReservations().insertReturning(
        RestaurantReservationsCompanion::insert(newId(), m_establishmentId, QStringLiteral("M. Eto'o"), at(19, 0), m_userId));
    EXPECT_EQ(booked.covers, 2);
    EXPECT_EQ(booked.durationMinutes, 120);
    EXPECT_EQ(booked.status, QStringLiteral("booked"));
    EXPECT_EQ(booked.tableId, std::nullopt);
    EXPECT_EQ(booked.reservedAt, at(19, 0));

    const HotelRoom room = m_database->hotelRooms().insertReturning(
        HotelRoomsCompanion::insert(newId(), m_establishmentId, QStringLiteral("101"), QStringLiteral("Double"), 25000));
    EXPECT_EQ(room.capacity, 2);
    EXPECT_EQ(room.status, QStringLiteral("clean"));
    EXPECT_EQ(room.floor, std::nullopt);

    const HotelReservation stayPlan = m_database->hotelReservations().insertReturning(reservation(room.id, "2025-03-10", "2025-03-12"));
    EXPECT_EQ(stayPlan.adults, 1);
    EXPECT_EQ(stayPlan.children, 0);
    EXPECT_EQ(stayPlan.ratePlan, QStringLiteral("fixed"));
    EXPECT_EQ(stayPlan.status, QStringLiteral("confirmed"));
    EXPECT_EQ(stayPlan.cancelledAt, std::nullopt);

    const HotelStay stay = m_database->hotelStays().insertReturning(
        HotelStaysCompanion::insert(newId(), m_establishmentId, stayPlan.id, at(14, 0), m_userId));
    EXPECT_EQ(stay.status, QStringLiteral("in_house"));
    EXPECT_EQ(stay.actualCheckOut, std::nullopt);

    const HotelCharge extra = m_database->hotelCharges().insertReturning(charge());
    EXPECT_EQ(extra.taxRateBp, 0);
    EXPECT_EQ(extra.saleId, std::nullopt);
    EXPECT_EQ(extra.chargeDate, at(22, 0));

    // deposit() would write the status, so the companion is made by hand. The reservation is the
    // one inserted above; the payment remains an id that names nothing.
    const HotelDeposit advance = m_database->hotelDeposits().insertReturning(
        HotelDepositsCompanion::insert(newId(), stayPlan.id, QStringLiteral("payment-1"), 10000, m_userId));
    EXPECT_EQ(advance.status, QStringLiteral("held"));

    const HotelSeason high = m_database->hotelSeasons().insertReturning(season("2025-07-01", "2025-08-31"));
    EXPECT_TRUE(high.isActive);
    EXPECT_EQ(high.roomType, std::nullopt);

    // The flag for keeping the rate defaults to true and the new rate to null, so a move that says
    // nothing about money leaves the price as it was. Naming one room twice is accepted by the
    // table.
    const HotelRoomMove moved = m_database->hotelRoomMoves().insertReturning(move(room.id, room.id));
    EXPECT_TRUE(moved.keepRate);
    EXPECT_EQ(moved.rateAfter, std::nullopt);
}

TEST_F(RestaurantHotelRulesTest, TableAndRoomNumbersHoldOneToTwentyCharacters)
{
    struct Case {
        int length;
        bool valid;
    };
    // Each limit is tried from both sides: 0 and 1 characters, 20 and 21. The four lengths run
    // through inserts and updates of both tables, as the bounds must hold for a renamed row as
    // much as for a new one.
    const Case cases[] = { { 0, false }, { 1, true }, { 20, true }, { 21, false } };
    for (const Case& c : cases) {
        const QString number(c.length, u'7');
        // Only InvalidDataError counts as a rejection. Any other error passes through and fails
        // the test, so a number refused by something else, such as a unique index, cannot be
        // mistaken for the length check. refusalOf is not used because the type of the error is
        // what matters here, not its text.
        const auto rejected = [](const std::function<void()>& write) {
            try {
                write();
            } catch (const InvalidDataError&) {
                return true;
            }
            return false;
        };
        // The table and the room get a valid number first, so that the two updates have a row to
        // rename. New ones are made for each length, and the accepted renames do not build on one
        // another.
        const QString tableId = addDiningTable();
        const QString roomId = addRoom();
        EXPECT_EQ(rejected([&] {
                      m_database->restaurantTables().insert(RestaurantTablesCompanion::insert(newId(), m_establishmentId, number));
                  }),
                  !c.valid)
            << "new dining table, " << c.length;
        EXPECT_EQ(rejected([&] {
                      m_database->restaurantTables().update({ .tableNumber = number }, QStringLiteral("id = ?"), { tableId });
                  }),
                  !c.valid)
            << "renamed dining table, " << c.length;
        EXPECT_EQ(rejected([&] {
                      m_database->hotelRooms().insert(
                          HotelRoomsCompanion::insert(newId(), m_establishmentId, number, QStringLiteral("Simple"), 15000));
                  }),
                  !c.valid)
            << "new room, " << c.length;
        EXPECT_EQ(rejected([&] { m_database->hotelRooms().update({ .roomNumber = number }, QStringLiteral("id = ?"), { roomId }); }),
                  !c.valid)
            << "renamed room, " << c.length;
    }
    // The stored rows are also checked in SQL, over everything the loop inserted or renamed. This
    // would reveal a write that was reported as rejected after it had reached the table.
    EXPECT_EQ(m_database->restaurantTables().select(QStringLiteral("length(table_number) NOT BETWEEN 1 AND 20")).size(), 0u);
    EXPECT_EQ(m_database->hotelRooms().select(QStringLiteral("length(room_number) NOT BETWEEN 1 AND 20")).size(), 0u);
}

// Upgrade step 8 adds the room charge of order lines and the rate plan of reservations to files
// whose tables predate it; the rows already there read null and "fixed".
TEST_F(RestaurantHotelRulesTest, StepEightAddsItsColumnsToOlderTables)
{
    struct Case {
        int version;
        bool hasRestaurant;
        bool hasHotel;
    };
    // At step 4 the order lines exist but the hotel tables do not, so the reservation part is
    // skipped there. Step 5 has both, and step 7 is the last one before the columns arrive, so the
    // upgrade is tried over a long, a middle and the shortest distance.
    const Case cases[] = { { 4, true, false }, { 5, true, true }, { 7, true, true } };
    for (const Case& c : cases) {
        // The database opened by SetUp, or by the previous round, must be closed before its file
        // is deleted. Otherwise the old connection could keep the file in use while the next one
        // is being created at the same path.
        m_database.reset();
        QFile::remove(databasePath());
        {
            // The older file is made in a block of its own, so that this connection is closed
            // before openDatabase opens the same path. It uses the same key, since the upgraded
            // file must be readable by the normal opening.
            DatabaseConnection old([this] { return databasePath(); }, QString::fromLatin1(key));
            SchemaMigration::createAsOf(old, c.version);
            // The column names are joined into one string and searched, to make sure that the
            // older table really lacks the column. If createAsOf already added it, the rest of the
            // test would pass without any upgrade taking place.
            const QString lineColumns = old.select(QStringLiteral("SELECT group_concat(name) AS names FROM pragma_table_info('restaurant_order_items')"))
                                            .at(0)
                                            .value(QStringLiteral("names"))
                                            .toString();
            EXPECT_FALSE(lineColumns.contains(QStringLiteral("hotel_charge_id"))) << c.version;
            // The row is written in raw SQL that names only columns of that step. The generated
            // classes know the column added later, so they do not fit a table of this age.
            old.execute(QStringLiteral("INSERT INTO restaurant_order_items (id, order_id, product_id, product_name_snapshot, "
                                       "quantity, unit_price) VALUES ('old-line', 'order-1', 'product-1', 'Ndolé', 1000, 2500)"));
            if (c.hasHotel) {
                old.execute(QStringLiteral("INSERT INTO hotel_reservations (id, establishment_id, reservation_number, customer_id, "
                                           "room_id, check_in, check_out, nightly_rate, expected_amount, user_id) VALUES "
                                           "('old-reservation', 'est-1', 'RES-1', 'customer-1', 'room-1', '2025-03-10', "
                                           "'2025-03-12', 25000, 50000, 'user-1')"));
            }
        }
        // Opening brings the file up to date, and the checks after this line read the old row
        // through the current classes. That works only if the step has added the column and kept
        // the row.
        m_database = openDatabase();
        const std::optional<RestaurantOrderItem> oldLine = m_database->restaurantOrderItems().findById(QStringLiteral("old-line"));
        ASSERT_TRUE(oldLine.has_value()) << c.version;
        EXPECT_EQ(oldLine->hotelChargeId, std::nullopt) << c.version;
        // The rule on room charges came with the column.
        expectUpdate(m_database->restaurantOrderItems(), oldLine->id, { .hotelChargeId = QStringLiteral("charge-1") }, {},
                     "old line charged to a room");
        // This relies on the update just before it, which gave the line its room charge. Clearing
        // it is then refused, so the trigger that protects a charged line is in place on upgraded
        // files as well.
        expectUpdate(m_database->restaurantOrderItems(), oldLine->id, { .hotelChargeId = std::nullopt }, lineOnRoom,
                     "old line's room charge cleared");
        if (c.hasHotel) {
            const std::optional<HotelReservation> old = m_database->hotelReservations().findById(QStringLiteral("old-reservation"));
            ASSERT_TRUE(old.has_value()) << c.version;
            EXPECT_EQ(old->ratePlan, QStringLiteral("fixed")) << c.version;
        }
    }
}

// A file of step 14, upgraded (step 15 gave seated parties their slots, step 17 takes them back):
// a booking over a seated party goes in, one over a booked booking is refused, and the rows
// already stored stay as they were.
TEST_F(RestaurantHotelRulesTest, AnUpgradedFileLetsABookingOverASeatedParty)
{
    m_database.reset();
    QFile::remove(databasePath());
    {
        DatabaseConnection old([this] { return databasePath(); }, QString::fromLatin1(key));
        SchemaMigration::createAsOf(old, 14);
        // Two parties share table-1: one seated from 19:00 to 21:00, one booked from 20:00 to
        // 21:00. Step 14 accepts the pair, and the upgrade then has to carry it through steps that
        // change the rule in between.
        old.execute(QStringLiteral("INSERT INTO restaurant_reservations (id, establishment_id, table_id, customer_name, reserved_at, "
                                   "duration_minutes, status, user_id) VALUES "
                                   "('seated-1', 'est-1', 'table-1', 'Mme Ngo', '2025-03-14T19:00:00.000 +01:00', 120, 'seated', 'user-1'), "
                                   "('over-1', 'est-1', 'table-1', 'M. Eto', '2025-03-14T20:00:00.000 +01:00', 60, 'booked', 'user-1')"));
    }
    m_database = openDatabase();
    // Reopening gave a new connection, so the choice made in SetUp no longer applies. The inserts
    // below name an establishment, a table and a user that do not exist in this file.
    setForeignKeys(false);
    // Both rows must have survived the upgrade even though they overlap. A step that copied them
    // through a table with the slot rule active could lose or refuse the second.
    EXPECT_EQ(m_database->customSelect(QStringLiteral("SELECT id FROM restaurant_reservations")).size(), 2u);
    // Neither the status nor the synchronisation status is named, so the new rows take the
    // defaults "booked" and "pending" and the rule applies to them. The parameter called at hides
    // the fixture's function of that name and holds the moment as text.
    const auto add = [&](const QString& id, const char* at) {
        m_database->customStatement(QStringLiteral("INSERT INTO restaurant_reservations (id, establishment_id, table_id, customer_name, "
                                                   "reserved_at, duration_minutes, user_id) VALUES (?, 'est-1', 'table-1', 'M. Abega', ?, 60, 'user-1')"),
                                    { id, QString::fromLatin1(at) });
    };
    // From 18:30 to 19:30 the booking meets only the seated party, which no longer holds the slot,
    // so it goes in. The next one, from 20:30 to 21:30, meets the booking of 20:00 to 21:00 and is
    // refused. The last starts at 21:00, exactly when both stored parties end.
    EXPECT_EQ(refusalOf([&] { add(QStringLiteral("new-1"), "2025-03-14T18:30:00.000 +01:00"); }).toStdString(), "");
    EXPECT_EQ(refusalOf([&] { add(QStringLiteral("new-2"), "2025-03-14T20:30:00.000 +01:00"); }).toStdString(), tableOverlap.toStdString());
    EXPECT_EQ(refusalOf([&] { add(QStringLiteral("new-3"), "2025-03-14T21:00:00.000 +01:00"); }).toStdString(), "");
}

// From upgrade step 16 the slot rules of tables, rooms and salon staff check the writes of this
// computer only: a booking the synchronisation writes (as "synced") is kept beside the one it
// meets, and moved there again; a write of this computer ("pending") is refused as before, even
// of that pulled booking, unless it moves it off the slot.
TEST_F(RestaurantHotelRulesTest, StepSixteenKeepsAPulledBookingBesideTheOneHeldHere)
{
    struct Kind {
        const char* label;
        const char* insert;  // ?1 id, ?2 sync status, then the kind's own values
        // The values are bound from ?3 onwards, in the order of the statement: one moment for a
        // table or a staff member, two days for a room. held and meeting fill the same statement,
        // so the two rows differ in their slot alone.
        SqlParams held;
        SqlParams meeting;
        const char* movesAway;  // the assignments that take the meeting row off the slot
        const char* movesBack;
        QString refusal;
    };
    // Each meeting row overlaps its held row. At the table, 20:00 to 22:00 meets 19:00 to 21:00,
    // moves away to 21:00 and comes back at 20:30. In the room, 11 to 13 meets 10 to 12, is cut to
    // the night of the 12th, then stretched to start on the 9th. In the salon, 10:30 meets 10:00
    // to 11:00, moves to 11:00 and returns at 10:45.
    const Kind kinds[] = {
        { "a table for one slot",
          "INSERT INTO restaurant_reservations (id, sync_status, establishment_id, table_id, customer_name, reserved_at, "
          "duration_minutes, user_id) VALUES (?1, ?2, 'est-1', 'table-1', 'M. Eto', ?3, 120, 'user-1')",
          { QStringLiteral("2025-03-14T19:00:00.000 +01:00") },
          { QStringLiteral("2025-03-14T20:00:00.000 +01:00") },
          "reserved_at = '2025-03-14T21:00:00.000 +01:00'",
          "reserved_at = '2025-03-14T20:30:00.000 +01:00'",
          tableOverlap },
        { "a room for one night",
          "INSERT INTO hotel_reservations (id, sync_status, establishment_id, reservation_number, customer_id, room_id, check_in, "
          "check_out, nightly_rate, expected_amount, user_id) VALUES (?1, ?2, 'est-1', 'RES-1', 'customer-1', 'room-1', ?3, ?4, "
          "25000, 50000, 'user-1')",
          { QStringLiteral("2025-03-10"), QStringLiteral("2025-03-12") },
          { QStringLiteral("2025-03-11"), QStringLiteral("2025-03-13") },
          "check_in = '2025-03-12'",
          "check_in = '2025-03-09'",
          roomOverlap },
        { "a salon staff member for one slot",
          "INSERT INTO beauty_appointments (id, sync_status, establishment_id, reference, customer_name, staff_id, start_at, "
          "duration_minutes, user_id) VALUES (?1, ?2, 'est-1', 'RDV-1', 'Mme Ngo', 'staff-1', ?3, 60, 'user-1')",
          { QStringLiteral("2025-03-14T10:00:00.000 +01:00") },
          { QStringLiteral("2025-03-14T10:30:00.000 +01:00") },
          "start_at = '2025-03-14T11:00:00.000 +01:00'",
          "start_at = '2025-03-14T10:45:00.000 +01:00'",
          QStringLiteral("staff_overlap: cet employé a déjà un rendez-vous sur ce créneau.") },
    };
    // The id and the synchronisation status must come first, to match ?1 and ?2. The row's own
    // values follow, however many its kind needs.
    const auto params = [](const char* id, const char* status, const SqlParams& values) {
        SqlParams all { QString::fromLatin1(id), QString::fromLatin1(status) };
        all.append(values);
        return all;
    };
    m_database.reset();
    QFile::remove(databasePath());
    {
        DatabaseConnection old([this] { return databasePath(); }, QString::fromLatin1(key));
        SchemaMigration::createAsOf(old, 15);
        for (const Kind& kind : kinds) {
            // The held row is written before the upgrade, so the rule on the upgraded file is
            // tried against a row that was already stored. It is not wrapped in refusalOf, as it
            // has to go in.
            old.execute(QString::fromLatin1(kind.insert), params("held", "pending", kind.held));
            // At step 15 the status "synced" makes no difference yet. As the row is refused, only
            // the held one is in the file when it is upgraded, and the count at the end of the
            // test is not disturbed.
            EXPECT_EQ(refusalOf([&] { old.execute(QString::fromLatin1(kind.insert), params("early", "synced", kind.meeting)); }),
                      kind.refusal)
                << kind.label << ": before the step, a pulled booking is refused too";
        }
    }
    m_database = openDatabase();
    setForeignKeys(false);
    // The statements go straight to the connection, so that the synchronisation status in the row
    // is exactly the one the test gives. The rule decides by that column, and each step below
    // depends on it.
    DatabaseConnection& db = m_database->connection();
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.label);
        const QString insert = QString::fromLatin1(kind.insert);
        // The statements begin with INSERT INTO and the table name, separated by single spaces, so
        // the third word, at index 2, is the table. An insert text written in another way would
        // break the UPDATE and count built from it.
        const QString table = insert.section(u' ', 2, 2);
        // The two inserts carry the same slot and differ only in id and status. "pending" is
        // refused and "synced" is kept, so the status alone makes the difference. The refused one
        // comes first, while the held row is the only row it can meet.
        EXPECT_EQ(refusalOf([&] { db.execute(insert, params("local", "pending", kind.meeting)); }), kind.refusal);
        EXPECT_EQ(refusalOf([&] { db.execute(insert, params("pulled", "synced", kind.meeting)); }), QString());
        // The text is put together from the assignments, so each step can name the status it
        // writes. The updates all act on the pulled row and build on one another, so their order
        // must stay as it is.
        const auto update = [&](const QString& assignments) {
            return refusalOf([&] { db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE id = 'pulled'").arg(table, assignments)); });
        };
        // The status is assigned to itself: nothing changes in the slot, but the column is named,
        // which is enough to run the rule. With "pending" written alongside, the row counts as a
        // write of this computer and still overlaps the held one.
        EXPECT_EQ(update(QStringLiteral("status = status, sync_status = 'pending'")), kind.refusal)
            << "written here on its slot";
        EXPECT_EQ(update(QString::fromLatin1(kind.movesAway) + QStringLiteral(", sync_status = 'pending'")), QString())
            << "moved off the slot here";
        // The refusal leaves the row where the previous update put it, off the slot. The next
        // update makes the same move with "synced" and passes, so again only the status of the
        // write decides.
        EXPECT_EQ(update(QString::fromLatin1(kind.movesBack) + QStringLiteral(", sync_status = 'pending'")), kind.refusal)
            << "moved back here";
        EXPECT_EQ(update(QString::fromLatin1(kind.movesBack) + QStringLiteral(", sync_status = 'synced'")), QString())
            << "moved back by the synchronisation";
        // Both rows are still stored, and the last update put the pulled one back over the held
        // one. The synchronisation thus removed neither of the two, and the overlap stays visible
        // to whoever has to settle it.
        EXPECT_EQ(db.selectValue(QStringLiteral("SELECT count(*) FROM %1 WHERE id IN ('held', 'pulled')").arg(table)).toInt(), 2);
    }
}

} // namespace
