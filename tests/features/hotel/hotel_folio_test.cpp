// The folio of a reservation: the nights it counts before, during and after the stay, the tourist
// tax, the products its lines carry, which charges it bills, its frozen total after check-out,
// its deposits and balance, the SKU of a room type and the watched folio.

#include "hotel_stay_test.h"

#include "support/taken_back.h"

#include "features/sales/data/sales_service.h"

#include "core/database/watched_query.h"
#include "support/wait.h"

#include <QCoreApplication>

#include <algorithm>
#include <map>

namespace {

// Adds helpers that work on a folio already read: one rebuilds its sale lines, the other sums its
// nights. With them a test can check the lines and the total separately.
class HotelFolioTest : public HotelStayTest
{
protected:
    // The folio's lines as the folio builds them: products looked up, none created.
    std::vector<CartLine> linesOf(const StayFolio& folio)
    {
        // The folio lists every charge, but folioLines expects only those still to be billed, so
        // the cancelled and the already billed ones are filtered out first.
        std::vector<HotelCharge> open;
        std::copy_if(folio.charges.begin(), folio.charges.end(), std::back_inserter(open), isOpenCharge);
        // The tax is read at the time of the call, not taken from the folio, so a test must not
        // change it between reading the folio and building the lines. At 0 no product is looked up
        // and no tax line results.
        const qint64 tax = m_hotel->touristTax(m_shop);
        return m_hotel->folioLines(
            folio.view.reservation, folio.segments, open,
            [&](const QString& type) { return m_hotel->findNightProduct(m_shop, type); },
            tax > 0 ? m_hotel->findProduct(m_shop, QStringLiteral("TAXE-SEJOUR")) : std::nullopt, tax);
    }

    // A folio can hold several night segments, each with its own rate, so the nights have to be
    // added up.
    qint64 nightsOf(const StayFolio& folio)
    {
        qint64 nights = 0;
        for (const NightSegment& segment : folio.segments)
            nights += segment.nights;
        return nights;
    }
};

// Before the arrival the planned nights count; once in house, the nights up to today do, with a
// minimum of one. A stay planned for four nights shows 2 × 20000 on its third day, and one planned
// for two shows 3 × 50000 when the guest is a day late.
TEST_F(HotelFolioTest, CountsThePlannedNightsBeforeArrivalAndTheNightsUpToTodayInHouse)
{
    struct Case {
        QString room;
        QString arrival;
        QString departure;
        // Empty means the reservation is made but the guest is never checked in.
        std::optional<QString> today;  // checked in on arrival, then the clock moved to this day
        qint64 nights;
        qint64 rate;
    };
    // The cases share one database, so the two in room 101 use separate dates, and the days follow
    // one another down the table.
    const Case cases[] = {
        { m_room101, QStringLiteral("2026-06-12"), QStringLiteral("2026-06-15"), std::nullopt, 3, 20000 },  // not arrived
        { m_room101, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-23"), QStringLiteral("2026-06-20"), 1, 20000 },
        { m_room102, QStringLiteral("2026-07-01"), QStringLiteral("2026-07-05"), QStringLiteral("2026-07-03"), 2, 20000 },
        { m_room201, QStringLiteral("2026-07-10"), QStringLiteral("2026-07-12"), QStringLiteral("2026-07-13"), 3, 50000 },
    };
    for (const Case& c : cases) {
        QString id;
        if (c.today) {
            id = checkedIn(c.room, c.arrival, c.departure);
            setToday(*c.today);
        } else {
            id = reserve(c.room, c.arrival, c.departure);
        }
        const StayFolio read = folio(id);
        EXPECT_EQ(nightsOf(read), c.nights) << c.arrival.toStdString();
        EXPECT_EQ(read.total, c.nights * c.rate) << c.arrival.toStdString();
        // A stay exists only from the check-in on, so its presence must match the kind of case.
        EXPECT_EQ(read.stay.has_value(), c.today.has_value());
        EXPECT_EQ(read.segments.front().from, c.arrival);
        EXPECT_EQ(read.sale, std::nullopt);
        EXPECT_EQ(read.currentRate(), c.rate);
    }
}

// Cancelling before the arrival leaves no stay to count from, so the folio still shows the two
// planned nights at 50000.
TEST_F(HotelFolioTest, ACancelledReservationKeepsThePlannedFolio)
{
    const QString id = reserve(m_room201, QStringLiteral("2026-06-11"), QStringLiteral("2026-06-13"));
    m_hotel->cancelReservation(m_session, id, false, QStringLiteral("Empêchement"), false);
    const StayFolio read = folio(id);
    EXPECT_EQ(read.total, 100000);
    EXPECT_EQ(read.stay, std::nullopt);
    EXPECT_TRUE(read.charges.empty());
}

// The tax is adults × nights × amount, on one line of its own. It follows the nights counted so
// far, not those planned.
TEST_F(HotelFolioTest, TheTouristTaxAddsOneLineForTheAdultsAndNights)
{
    m_hotel->setTouristTax(m_session, 500);
    const QString id = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-13"),
                                 HotelRatePlan::standard, std::nullopt, 2);
    // Two of the three planned nights have passed: the nights make 40000 and the tax 2 × 2 × 500 =
    // 2000.
    setToday(QStringLiteral("2026-06-12"));

    StayFolio read = folio(id);
    EXPECT_EQ(read.touristTaxTotal, 2 * 500 * 2);
    EXPECT_EQ(read.total, 40000 + 2000);
    std::vector<CartLine> lines = linesOf(read);
    ASSERT_EQ(lines.size(), 2u);
    // No product yet for the nights or the tax: the lines carry none, the amounts are the same.
    EXPECT_EQ(lines[0], (CartLine { .productId = QString(),
                                    .name = QStringLiteral("Chambre 101 (Double) — du 10/06/2026 au 12/06/2026"),
                                    .quantity = 2000,
                                    .unitPrice = 20000 }));
    // The quantity is in thousandths: 2 adults × 2 nights = 4 units, stored as 4000, at 500 each.
    EXPECT_EQ(lines[1], (CartLine { .productId = QString(),
                                    .name = QStringLiteral("Taxe de séjour — 2 adulte(s) × 2 nuit(s)"),
                                    .quantity = 4000,
                                    .unitPrice = 500 }));

    // Found by their exact SKU whatever their names; the tax line never takes the product's rate.
    const QString night = addProduct(QStringLiteral("Hébergement double"), 0, 1000, QStringLiteral("NUIT-DOUBLE"));
    const QString tax = addProduct(QStringLiteral("Taxe"), 0, 1000, QStringLiteral("TAXE-SEJOUR"));
    // A lower-case twin with another rate: if SKUs were matched without regard to case, the line
    // could show 500 instead of 1000.
    addProduct(QStringLiteral("Autre"), 0, 500, QStringLiteral("nuit-double"));
    lines = linesOf(folio(id));
    EXPECT_EQ(lines[0].productId, night);
    EXPECT_EQ(lines[0].sku, std::optional<QString>(QStringLiteral("NUIT-DOUBLE")));
    EXPECT_EQ(lines[0].taxRateBp, 1000);
    EXPECT_EQ(lines[1].productId, tax);
    EXPECT_EQ(lines[1].taxRateBp, 0);
    // The night product now has a tax rate, yet the total has not moved from 42000.
    EXPECT_EQ(folio(id).total, 42000);

    // A deleted night product is not found.
    m_database->customStatement(QStringLiteral("UPDATE products SET deleted_at = updated_at WHERE id = ?"), { night });
    EXPECT_EQ(linesOf(folio(id))[0].productId, QString());

    // A tax of 0 removes the line altogether instead of leaving one worth nothing.
    m_hotel->setTouristTax(m_session, 0);
    read = folio(id);
    EXPECT_EQ(read.touristTaxTotal, 0);
    EXPECT_EQ(read.total, 40000);
    EXPECT_EQ(linesOf(read).size(), 1u);
}

// Four charges in three states: two open, one cancelled, one already on a sale. All four are
// listed, oldest first, but only the open ones count in the total and the lines.
TEST_F(HotelFolioTest, OnlyOpenChargesAreBilledAndAllAreListed)
{
    const QString id = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"));
    const QDateTime morning = m_database->hotelStays().select().front().actualCheckIn;
    const HotelCharge sodas = m_hotel->addCharge(m_session, id, m_soda, 2000, 1000);
    // The clock moves on between charges so that their order in time is certain.
    m_clock.fixAt(morning.addSecs(60));
    const HotelCharge cancelled = m_hotel->addCharge(m_session, id, m_soda, 1000, 1000);
    m_hotel->cancelCharge(m_session, cancelled.id, QStringLiteral("Erreur de saisie"));
    m_clock.fixAt(morning.addSecs(120));
    const HotelCharge billed = m_hotel->addCharge(m_session, id, m_laundry, 1000, 3000);
    // The charge needs the id of a real sale to count as billed. Checking the stay out would bill
    // everything, so a separate sale is made and tied to the charge by hand.
    const CheckoutResult other = SalesService(*m_database).checkout(
        m_session, { .lines = { { .productId = m_laundry, .name = QStringLiteral("Blanchisserie"), .quantity = 1000,
                                  .unitPrice = 3000 } },
                     .payments = { card(3000) } });
    m_database->customStatement(QStringLiteral("UPDATE hotel_charges SET sale_id = ? WHERE id = ?"),
                                { other.sale.id, billed.id });
    m_clock.fixAt(morning.addSecs(180));
    // Half a unit at 3 000.
    const HotelCharge half = m_hotel->addCharge(m_session, id, m_laundry, 500, 3000);

    const StayFolio read = folio(id);
    ASSERT_EQ(read.charges.size(), 4u);
    EXPECT_EQ(read.charges[0].id, sodas.id);
    EXPECT_EQ(read.charges[1].id, cancelled.id);
    EXPECT_EQ(read.charges[2].id, billed.id);
    EXPECT_EQ(read.charges[3].id, half.id);
    // One night at 20000, two sodas at 1000, and half a unit at 3000, which is 500 × 3000 / 1000 =
    // 1500. The cancelled 1000 and the billed 3000 are left out.
    EXPECT_EQ(read.total, 20000 + 2000 + 1500);
    const std::vector<CartLine> lines = linesOf(read);
    ASSERT_EQ(lines.size(), 3u);
    // Unlike the night and tax lines above, the soda's line has a tax rate and is marked for a
    // stock check.
    EXPECT_EQ(lines[1], (CartLine { .productId = m_soda,
                                    .name = QStringLiteral("Soda minibar"),
                                    .quantity = 2000,
                                    .unitPrice = 1000,
                                    .taxRateBp = 1800,
                                    .stockChecked = true }));
    EXPECT_EQ(lines[2].quantity, 500);
}

// Before the departure the total is computed; afterwards it is read from the sale. The test
// changes everything the computation would use and expects the billed amount to stay.
TEST_F(HotelFolioTest, AfterCheckOutTheTotalIsTheSalesWhateverChangesSince)
{
    const QString id = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"));
    m_hotel->addDeposit(m_session, id, 30000, m_cardMethod, QString());
    m_hotel->addDeposit(m_session, id, 20000, m_cardMethod, QString());
    setToday(QStringLiteral("2026-06-12"));
    StayFolio read = folio(id);
    EXPECT_EQ(read.total, 40000);
    EXPECT_EQ(read.heldDeposits(), 50000);
    // A negative balance is money owed to the guest: 40000 due less 50000 held.
    EXPECT_EQ(read.balance(), -10000);
    ASSERT_EQ(read.deposits.size(), 2u);
    EXPECT_EQ(read.deposits[0].deposit.amount, 30000);
    EXPECT_EQ(read.deposits[0].method.id, m_cardMethod);

    const CheckoutResult result = m_hotel->checkOut(m_session, id, {});
    // The new rate and the new tax would make 2 × 35000 + 2 × 700 = 71400 if the folio were
    // computed again, so a total of 40000 can only come from the sale.
    m_hotel->updateRoom(m_session, m_room101, 2, QStringLiteral("1"), std::nullopt, QStringLiteral("101"), 35000,
                        QStringLiteral("Double"));
    m_hotel->setTouristTax(m_session, 700);
    read = folio(id);
    EXPECT_EQ(read.sale->id, result.sale.id);
    EXPECT_EQ(read.total, 40000);
    EXPECT_EQ(read.stay->status, HotelStayStatus::checkedOut);
    // The nights are planned again from the rewritten departure, at today's prices.
    ASSERT_EQ(read.segments.size(), 1u);
    // The segments are still computed, so they show the new rate and no longer add up to the
    // total. After a check-out the amount must be read from the total, not from them.
    EXPECT_EQ(read.segments[0].nights, 2);
    EXPECT_EQ(read.segments[0].rate, 35000);
    // Applied deposits are no longer held.
    EXPECT_EQ(read.heldDeposits(), 0);
    // Applied as a whole, although only 10000 of its 20000 went into the bill.
    EXPECT_EQ(read.deposits[1].deposit.status, HotelDepositStatus::applied);
}

// Two stays billed at departure, the sale of one taken back: the reservation list gives the
// invoiced total of the stay whose sale stands alone.
TEST_F(HotelFolioTest, AStayWhoseSaleIsTakenBackIsListedAsNotInvoiced)
{
    const QString kept = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"));
    const QString yielding = reserve(m_room102, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"));
    m_hotel->checkIn(m_session, yielding);
    setToday(QStringLiteral("2026-06-12"));
    // Neither guest left a deposit, so the balance is the full 40000 and the card settles it.
    for (const QString& id : { kept, yielding })
        m_hotel->checkOut(m_session, id, { card(folio(id).balance()) });
    storeTakenBack(*m_database, *folio(yielding).stay->saleId);

    // No filter is set, so both reservations are listed. The query is created without a parent, so
    // the unique_ptr has to own it.
    std::unique_ptr<WatchedQuery> query(m_hotel->watchReservations(m_shop, std::nullopt, std::nullopt, std::nullopt, QString(), nullptr));
    std::map<QString, std::optional<qint64>> invoiced;
    for (const ReservationView& view : HotelService::reservationsOf(*query))
        invoiced[view.reservation.id] = view.invoiced;
    // The reservation whose sale was taken back stays in the list, with no invoiced amount at all,
    // neither 0 nor the old 40000.
    EXPECT_EQ(invoiced, (std::map<QString, std::optional<qint64>> { { kept, 40000 }, { yielding, std::nullopt } }));
}

TEST_F(HotelFolioTest, AnUnknownReservationHasNoFolio)
{
    // An unknown id gives an empty result, not an exception.
    EXPECT_EQ(m_hotel->folio(newId()), std::nullopt);
}

// Accented letters lose their accent, and each run of other characters becomes one dash, with none
// at either end. The ligature œ does not decompose into plain letters, so it acts as a separator.
// A type with no letter or digit falls back to CHAMBRE, so the SKU part is never empty.
TEST_F(HotelFolioTest, TheSkuOfARoomTypeIsItsPlainLettersAndDigits)
{
    const std::pair<QString, QString> cases[] = {
        { QStringLiteral("Suite Junior"), QStringLiteral("SUITE-JUNIOR") },
        { QStringLiteral("  Double (vue mer)  "), QStringLiteral("DOUBLE-VUE-MER") },
        { QStringLiteral("Supérieure"), QStringLiteral("SUPERIEURE") },
        { QStringLiteral("Économie Â-ï ô ü ç"), QStringLiteral("ECONOMIE-A-I-O-U-C") },
        { QStringLiteral("***"), QStringLiteral("CHAMBRE") },
        { QStringLiteral("Chambre n°5"), QStringLiteral("CHAMBRE-N-5") },
        { QStringLiteral("Œil-de-bœuf"), QStringLiteral("IL-DE-B-UF") },
    };
    for (const auto& [type, sku] : cases)
        EXPECT_EQ(HotelService::skuPart(type), sku) << type.toStdString();
}

// The query runs again when a table it watches is written to, so everything the folio shows must
// be among those tables. Each step changes one of them and waits for the new run.
TEST_F(HotelFolioTest, TheWatchedFolioFollowsWhatItIsBuiltFromAndShows)
{
    const QString id = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"));
    WatchedQuery* watched = m_hotel->watchFolio(id, nullptr);
    // Watched without a parent, so the query is owned here.
    std::unique_ptr<WatchedQuery> owner(watched);
    int runs = watched->runs();
    // Waits for one run more than the last known count, then takes the new count as its base, so
    // each check is tied to the change made just before it.
    const auto reRuns = [&] {
        const bool ran = waitUntil([&] { return watched->runs() == runs + 1; });
        runs = watched->runs();
        return ran;
    };
    m_hotel->addCharge(m_session, id, m_soda, 1000, 1000);
    EXPECT_TRUE(reRuns());
    EXPECT_EQ(folio(id).total, 21000);

    // The tourist tax, the guest's name and the deposits' methods are shown by the folio too.
    m_hotel->setTouristTax(m_session, 500);
    EXPECT_TRUE(reRuns());
    // One adult and one night so far add 500 to the 21000.
    EXPECT_EQ(folio(id).total, 21500);
    // The change is made in raw SQL and still has to trigger a new run.
    m_database->customStatement(QStringLiteral("UPDATE customers SET full_name = 'Abel Mbarga Jr' WHERE id = ?"),
                                { m_customer });
    EXPECT_TRUE(reRuns());
    EXPECT_EQ(folio(id).view.customer.fullName, QStringLiteral("Abel Mbarga Jr"));
    m_database->customStatement(QStringLiteral("UPDATE payment_methods SET name = 'Carte bancaire' WHERE id = ?"),
                                { m_cardMethod });
    EXPECT_TRUE(reRuns());
    // Sales, of which the check-out sale shows its state.
    SalesService(*m_database).checkout(
        m_session, { .lines = { { .productId = m_laundry, .name = QStringLiteral("Blanchisserie"), .quantity = 1000,
                                  .unitPrice = 3000 } },
                     .payments = { card(3000) } });
    // This sale has nothing to do with the stay: a write to the table is enough for a new run,
    // whichever row it concerns.
    EXPECT_TRUE(reRuns());

    // A product alone is not one of the folio's tables: no amount of the folio comes from it.
    addProduct(QStringLiteral("Jus"), 800);
    // There is no run to wait for here, so the event loop is emptied twice to let any pending
    // notification and the run it might cause come through before the count is compared.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(watched->runs(), runs);
}

} // namespace

namespace {

// What the desk shows of a stay before its departure (the list's amount, the folio's total) is
// what the departure bills: the nights with the tourist tax, then the charges.
TEST_F(HotelFolioTest, TheAmountShownBeforeTheDepartureIsTheAmountItBills)
{
    // The tax is 2000 for one adult over three nights, so 6000 on top of 60000 of nights.
    m_hotel->setTouristTax(m_session, 2000);
    const QString id = reserve(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-13"));
    // The reservation's own amount holds the nights only, so the caller passes the tax for the
    // list to add.
    EXPECT_EQ(HotelService::listedAmount(*m_hotel->reservationView(id), 2000), 60000 + 6000);
    EXPECT_EQ(folio(id).total, 66000);
    // The third argument is the price of all the nights, not a rate; only the tax is multiplied, 2
    // × 3 × 2000.
    EXPECT_EQ(HotelService::stayAmount(2, 3, 60000, 2000), 60000 + 12000);

    m_hotel->checkIn(m_session, id);
    m_hotel->addCharge(m_session, id, m_laundry, 1000, 3000);
    // On the planned day of departure the nights counted equal the nights planned, so only the
    // laundry's 3000 sets this folio apart from the 66000 above.
    setToday(QStringLiteral("2026-06-13"));
    EXPECT_EQ(folio(id).total, 69000);
    const CheckoutResult result = m_hotel->checkOut(m_session, id, { card(69000) });
    EXPECT_EQ(result.sale.totalAmount, 69000);
    // Billed, the list reads the sale, not the nights alone the reservation keeps.
    EXPECT_EQ(reservation(id).expectedAmount, 60000);
    // The tax is passed again but not added again: once there is a sale, its total is used as it
    // is, with the tax and the charges already in it.
    EXPECT_EQ(HotelService::listedAmount(*m_hotel->reservationView(id), 2000), 69000);
}

} // namespace
