// Rooms and housekeeping: the room checks, unique numbers, the status rules with their rights,
// the board's occupancies and the customers offered to a reservation.

#include "hotel_test.h"

#include "core/database/app_settings.h"
#include "features/catalog/data/product_offer_sql.h"

#include "core/database/watched_query.h"

#include "support/wait.h"

// Exercises the hotel service on its rooms, from creation and renaming through housekeeping to the
// board and the customer list. Rooms 101, 102 and 201 come from the fixture, and today is
// 2026-06-19 until a test moves it. Statuses are changed through the service when its rules are
// under test, and directly in the tables when a test needs just the resulting state. Where an
// action is refused, a snapshot taken beforehand shows that it wrote nothing.
class HotelRooms : public HotelTest
{
};

TEST_F(HotelRooms, ANightIsMadeAtTheColumnDefaultsAndIsTheHotelsOwn)
{
    // This computer's default rate is its own setting: the hotel's products never read it.
    AppSettings(*m_database).write(QStringLiteral("default_tax_rate_bp"), QStringLiteral("1925"), m_shop);
    // The call is made inside a transaction opened by the caller, as part of a larger unit of work
    // would be.
    const Product night = m_database->transaction([&] { return m_service->nightProduct(m_session, QStringLiteral("Standard")); });
    // Stays 0 although the setting written just above holds 1925, which shows that the setting was
    // not read.
    EXPECT_EQ(night.taxRateBp, 0);
    EXPECT_EQ(night.productType, QStringLiteral("service"));
    EXPECT_FALSE(night.isStockable);
    // The product itself carries no price; what a night costs is worked out on the reservation.
    EXPECT_EQ(night.salePrice, 0);
    // The night is billed by the stay alone: the shop's till does not offer it.
    EXPECT_FALSE(productOffered(*m_database, ProductList::shopTill, night.id));
}

// Each row of the table puts right the fault refused in the row before, so the messages appear in
// the order of the checks.
TEST_F(HotelRooms, CreateRefusesBadValuesInOrderAndStoresTrimmedValues)
{
    struct Case {
        const char* number;
        const char* type;
        int capacity;
        qint64 price;
        const char* refusal;
    };
    // The second number has 21 characters once its outer blanks are cut, one more than allowed.
    // The last row is valid in itself, with capacity 1 and price 0, and fails because the fixture
    // already has a room 101.
    const Case cases[] = {
        { "  ", "", 0, -1, "Le numéro de chambre est obligatoire." },
        { " Suite présidentielle2 ", "", 0, -1, "Le numéro de chambre ne doit pas dépasser 20 caractères." },
        { "12", " ", 0, -1, "Le type de chambre est obligatoire." },
        { "12", "Double", 0, -1, "La capacité doit être d'au moins une personne." },
        { "12", "Double", 1, -1, "Le prix de la nuit ne peut pas être négatif." },
        { "101", "Double", 1, 0, "La chambre 101 existe déjà." },
    };
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases)
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] {
                      // The texts hold accented letters in UTF-8. Read as Latin-1, an é would
                      // become two characters, which would upset both the length check and the
                      // comparison of messages.
                      m_service->createRoom(m_session, c.capacity, std::nullopt, QString::fromUtf8(c.number), c.price,
                                            QString::fromUtf8(c.type));
                  }),
                  QString::fromUtf8(c.refusal))
            << c.refusal;
    EXPECT_EQ(snapshot(), before);

    // Uses the lowest accepted values, one person and a price of 0, with blanks around the texts
    // to show that they are trimmed before storing.
    const HotelRoom created =
        m_service->createRoom(m_session, 1, QStringLiteral("  "), QStringLiteral(" 12 "), 0, QStringLiteral(" Simple "));
    EXPECT_EQ(created.roomNumber, QStringLiteral("12"));
    EXPECT_EQ(created.roomType, QStringLiteral("Simple"));
    // A floor made of blanks is stored as no floor, not as an empty text.
    EXPECT_EQ(created.floor, std::nullopt);
    // The call does not give a status; a new room starts clean.
    EXPECT_EQ(created.status, QStringLiteral("clean"));
    EXPECT_EQ(created.pricePerNight, 0);
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'hotel_room' AND entity_id = ?"),
                    { created.id }),
              1);
    // A single entry in all, so the refused creations above left none.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'create' AND entity_type = 'hotel_room'")), 1);
    // Twenty characters once trimmed fit.
    EXPECT_EQ(m_service->createRoom(m_session, 1, std::nullopt, QStringLiteral("  Suite présidentielle  "), 0,
                                    QStringLiteral("Suite")).roomNumber,
              QStringLiteral("Suite présidentielle"));
}

// The number is compared after trimming, within one shop, and with its capitals.
TEST_F(HotelRooms, NumbersAreUniquePerShopAndCaseSensitive)
{
    const HotelRoom suite =
        m_service->createRoom(m_session, 2, std::nullopt, QStringLiteral("Suite B"), 50000, QStringLiteral("Suite"));
    // Another case is another number, and another shop has its own numbers.
    EXPECT_NO_THROW(m_service->createRoom(m_session, 2, std::nullopt, QStringLiteral("suite b"), 50000,
                                          QStringLiteral("Suite")));
    EXPECT_NO_THROW(m_service->createRoom(inOtherShop(), 2, std::nullopt, QStringLiteral("Suite B"), 50000,
                                          QStringLiteral("Suite")));
    // A room keeps its own number; a withdrawn room keeps it too.
    EXPECT_NO_THROW(m_service->updateRoom(m_session, suite.id, 3, QStringLiteral("1"), QStringLiteral("vue"),
                                          QStringLiteral("Suite B"), 55000, QStringLiteral("Suite")));
    // Withdraws room 102 first, so that the refusal below concerns a number held by a room no
    // longer on sale.
    m_service->setRoomStatus(m_session, m_102, QStringLiteral("inactive"));
    // The blanks around 102 do not get it past the check for an existing number.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] {
                  m_service->updateRoom(m_session, suite.id, 3, std::nullopt, std::nullopt, QStringLiteral(" 102 "),
                                        55000, QStringLiteral("Suite"));
              }),
              QStringLiteral("La chambre 102 existe déjà."));
    // The refused change carried neither floor nor notes. Finding 1 and vue still in place shows
    // that it did not touch the row.
    const HotelRoom stored = roomRow(suite.id);
    EXPECT_EQ(stored.capacity, 3);
    EXPECT_EQ(stored.floor, QStringLiteral("1"));
    EXPECT_EQ(stored.notes, QStringLiteral("vue"));
    // Changing a room's details leaves its housekeeping status alone.
    EXPECT_EQ(stored.status, QStringLiteral("clean"));
}

// A room of another shop is treated like an id that does not exist: both end in a state error.
TEST_F(HotelRooms, AnotherShopsRoomIsUnknownAndNothingIsWritten)
{
    // Created directly in the other shop, so that its id is real and the shop is the one thing
    // that does not fit.
    const QString foreign = addRoom(QStringLiteral("901"), QStringLiteral("Double"), 20000, 2, std::nullopt,
                                    QStringLiteral("clean"), inOtherShop().establishment.id);
    const DatabaseSnapshot before = snapshot();
    EXPECT_TRUE(isStateError([&] {
        m_service->updateRoom(m_session, foreign, 2, std::nullopt, std::nullopt, QStringLiteral("901"), 1,
                              QStringLiteral("Double"));
    }));
    EXPECT_TRUE(isStateError([&] { m_service->setRoomStatus(m_session, foreign, QStringLiteral("dirty")); }));
    // An id that was just made and belongs to no room gives the same result as the foreign one.
    EXPECT_TRUE(isStateError([&] { m_service->setRoomStatus(m_session, newId(), QStringLiteral("dirty")); }));
    EXPECT_EQ(snapshot(), before);
}

// Housekeeping statuses ask for hotel.validate, and taking a room out of service or off sale asks
// for hotel.update. Neither right covers the other.
TEST_F(HotelRooms, StatusNeedsTheRightOfItsKind)
{
    // Both sessions hold a single right, so an accepted change can be put down to that right.
    const AppSession updater = withRights({ QStringLiteral("hotel.update") });
    const AppSession validator = withRights({ QStringLiteral("hotel.validate") });
    struct Case {
        const char* status;
        bool byUpdater;
        bool byValidator;
    };
    // The two flags are opposite in each row, so each status is tried once with the right it needs
    // and once without.
    const Case cases[] = {
        { "clean", false, true },
        { "dirty", false, true },
        { "maintenance", true, false },
        { "inactive", true, false },
    };
    for (const Case& c : cases) {
        const QString status = QString::fromLatin1(c.status);
        SCOPED_TRACE(c.status);
        // No refusal gives an empty text, so isEmpty() tells whether the change was accepted and
        // can be compared with the flag.
        EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                      [&] { m_service->setRoomStatus(updater, m_101, status); })
                      .isEmpty(),
                  c.byUpdater);
        EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                      [&] { m_service->setRoomStatus(validator, m_101, status); })
                      .isEmpty(),
                  c.byValidator);
    }
    // An unknown status is refused before any right is asked.
    EXPECT_EQ(businessRefusalOf<ValidationException>(
                  [&] { m_service->setRoomStatus(withRights({}), m_101, QStringLiteral("propre")); }),
              QStringLiteral("État de chambre inconnu."));
}

// A guest in house prevents both maintenance and withdrawal, while reservations to come prevent
// withdrawal alone.
TEST_F(HotelRooms, OutOfServiceIsRefusedWhileAGuestOrBookingsHoldTheRoom)
{
    addReservation(m_101, QStringLiteral("2026-06-18"), QStringLiteral("2026-06-21"), QStringLiteral("checked_in"));
    // Two confirmed reservations, one of them already past, and one cancelled that does not count.
    addReservation(m_102, QStringLiteral("2026-06-01"), QStringLiteral("2026-06-03"));
    addReservation(m_102, QStringLiteral("2026-07-01"), QStringLiteral("2026-07-03"));
    addReservation(m_102, QStringLiteral("2026-08-01"), QStringLiteral("2026-08-03"), QStringLiteral("cancelled"));
    // Taken with the reservations in place and before any status change, so it covers the three
    // refusals.
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->setRoomStatus(m_session, m_101, QStringLiteral("inactive")); }),
              QStringLiteral("La chambre 101 est occupée."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->setRoomStatus(m_session, m_101, QStringLiteral("maintenance")); }),
              QStringLiteral("La chambre 101 est occupée."));
    // The count is 2: the June and July reservations are confirmed, even though the June one is
    // past, and the cancelled one of August is left out.
    EXPECT_EQ(businessRefusalOf([&] { m_service->setRoomStatus(m_session, m_102, QStringLiteral("inactive")); }),
              QStringLiteral("La chambre 102 a 2 réservation(s) à venir : déplacez-les avant de la retirer."));
    EXPECT_EQ(snapshot(), before);

    // Accepted in spite of the two reservations that prevented the withdrawal just before.
    m_service->setRoomStatus(m_session, m_102, QStringLiteral("maintenance"));
    // A room may be marked dirty with its guest in it, since this does not take it out of service.
    m_service->setRoomStatus(m_session, m_101, QStringLiteral("dirty"));
    EXPECT_EQ(roomRow(m_102).status, QStringLiteral("maintenance"));
    EXPECT_EQ(roomRow(m_101).status, QStringLiteral("dirty"));
    // The entry keeps the status before and after the change, here from clean to maintenance.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'room_status' AND entity_id = ? AND "
                                                                 "old_values LIKE '%clean%' AND new_values LIKE '%maintenance%'"),
                    { m_102 }),
              1);
}

// Compares the two room lists: the one for selling drops withdrawn rooms, the watched one keeps
// them.
TEST_F(HotelRooms, WithdrawnRoomsLeaveTheSellableListAndComeBackClean)
{
    m_service->setRoomStatus(m_session, m_201, QStringLiteral("inactive"));
    m_service->setRoomStatus(m_session, m_102, QStringLiteral("maintenance"));
    // Keeps the order of the rooms, so the comparisons below check the sorting by number too.
    const auto numbers = [](const std::vector<HotelRoom>& rooms) {
        QStringList list;
        for (const HotelRoom& room : rooms)
            list << room.roomNumber;
        return list;
    };
    // Room 102 is still listed although it is in maintenance. Being free over given dates is a
    // separate question, answered by availableRooms().
    EXPECT_EQ(numbers(m_service->rooms(m_shop)), QStringList({ QStringLiteral("101"), QStringLiteral("102") }));
    std::unique_ptr<WatchedQuery> all(m_service->watchRooms(m_shop, nullptr));
    EXPECT_EQ(numbers(HotelService::roomsOf(*all)),
              QStringList({ QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("201") }));
    // Setting another status is what brings a withdrawn room back; there is no separate step for
    // it.
    m_service->setRoomStatus(m_session, m_201, QStringLiteral("clean"));
    EXPECT_EQ(numbers(m_service->rooms(m_shop)).size(), 3);
}

// One room is prepared for each occupancy, and the board must list them by number.
TEST_F(HotelRooms, TheBoardShowsEachOccupancyOfToday)
{
    // Today is 2026-06-19.
    const QString r103 = addRoom(QStringLiteral("103"), QStringLiteral("Double"), 20000);
    const QString r104 = addRoom(QStringLiteral("104"), QStringLiteral("Double"), 20000);
    const QString withdrawn = addRoom(QStringLiteral("105"), QStringLiteral("Double"), 20000, 2, std::nullopt,
                                      QStringLiteral("inactive"));
    // Puts the room in maintenance directly, to check later that its occupancy is still worked out
    // from reservations alone.
    m_database->customStatement(QStringLiteral("UPDATE hotel_rooms SET status = 'maintenance' WHERE id = ?"), { m_201 });
    // Arrives today, so arriving. The next three are guests in house told apart by their
    // departure: the 22nd is occupied, the 19th departing and the 18th overdue.
    addReservation(m_101, QStringLiteral("2026-06-19"), QStringLiteral("2026-06-21"), QStringLiteral("confirmed"), m_abel);
    addReservation(m_102, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-22"), QStringLiteral("checked_in"));
    addReservation(r103, QStringLiteral("2026-06-16"), QStringLiteral("2026-06-19"), QStringLiteral("checked_in"));
    addReservation(r104, QStringLiteral("2026-06-15"), QStringLiteral("2026-06-18"), QStringLiteral("checked_in"));
    // Tomorrow's arrival and a withdrawn room's guest stay off the board.
    addReservation(m_201, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22"));
    addReservation(withdrawn, QStringLiteral("2026-06-18"), QStringLiteral("2026-06-20"), QStringLiteral("checked_in"));

    const std::vector<RoomBoardEntry> board = m_service->boardOf(m_shop);
    // Read once and handed to each entry, because the occupancy is worked out from the dates of
    // the entry and the day given.
    const QString today = m_service->today();
    // Stops the test on a wrong size. The loop below uses the board's index in the array of five
    // expected values, and a longer board would read past its end.
    ASSERT_EQ(board.size(), 5U);
    const std::pair<QString, RoomOccupancy> expected[] = {
        { QStringLiteral("101"), RoomOccupancy::arriving }, { QStringLiteral("102"), RoomOccupancy::occupied },
        { QStringLiteral("103"), RoomOccupancy::departing }, { QStringLiteral("104"), RoomOccupancy::overdue },
        { QStringLiteral("201"), RoomOccupancy::free },
    };
    for (std::size_t i = 0; i < board.size(); ++i) {
        EXPECT_EQ(board[i].room.roomNumber, expected[i].first);
        EXPECT_EQ(board[i].occupancy(today), expected[i].second) << expected[i].first.toStdString();
    }
    // The guest expected and the guest in house are separate values, so a room can name either
    // one.
    EXPECT_EQ(board[0].arrivalGuest, QStringLiteral("ABEL Martin"));
    EXPECT_EQ(board[1].inHouseGuest, QStringLiteral("Chantal Ngo"));
    // The booking of room 201 starts tomorrow, so the entry has no arrival for today.
    EXPECT_EQ(board[4].arrival, std::nullopt);
    // The occupancy does not depend on housekeeping: the room in maintenance is free.
    EXPECT_EQ(board[4].room.status, QStringLiteral("maintenance"));
}

// Checks two things apart: that the watched board runs again after writes, and that the occupancy
// depends on the day it is asked for.
TEST_F(HotelRooms, TheBoardFollowsTheTablesAndTheDay)
{
    std::unique_ptr<WatchedQuery> board(m_service->watchBoard(m_shop, nullptr));
    // Noted before the writes, so that a later run can be told from the first.
    const int runs = board->runs();
    addReservation(m_101, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22"));
    m_service->setRoomStatus(m_session, m_102, QStringLiteral("dirty"));
    // Asks for more runs than before and not for an exact number, as the two writes may lead to
    // one new run or to several.
    EXPECT_TRUE(waitUntil([&] { return board->runs() > runs; }));
    // Tomorrow's reservation leaves the room free today. boardOf() reads the tables at this moment
    // and does not use the watched query.
    EXPECT_EQ(m_service->boardOf(m_shop)[0].occupancy(m_service->today()), RoomOccupancy::free);
    // A day later the same rows give an arrival.
    setToday(QStringLiteral("2026-06-20"));
    EXPECT_EQ(m_service->boardOf(m_shop)[0].occupancy(m_service->today()), RoomOccupancy::arriving);
}

// Customers are left out when they are deleted or belong to another shop, but not for being
// inactive.
TEST_F(HotelRooms, CustomersAreTheShopsLiveOnesByName)
{
    // Marked inactive below and still expected in the list, between the two customers of the
    // fixture.
    const QString inactive = addCustomer(QStringLiteral("Bruno Inactif"));
    m_database->customStatement(QStringLiteral("UPDATE customers SET is_active = 0 WHERE id = ?"), { inactive });
    // Soft-deleted through its deleted_at, which is what takes a customer off the list.
    const QString removed = addCustomer(QStringLiteral("Aline Supprimée"));
    m_database->customStatement(QStringLiteral("UPDATE customers SET deleted_at = created_at WHERE id = ?"), { removed });
    addCustomer(QStringLiteral("Ailleurs"), std::nullopt, inOtherShop().establishment.id);
    QStringList names;
    for (const Customer& customer : m_service->customers(m_shop))
        names << customer.fullName;
    // The names are compared in sequence, so this checks the sorting as well as who is in the
    // list.
    EXPECT_EQ(names, QStringList({ QStringLiteral("ABEL Martin"), QStringLiteral("Bruno Inactif"),
                                   QStringLiteral("Chantal Ngo") }));
}
