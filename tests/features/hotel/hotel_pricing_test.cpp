// The night plan: seasons by room type, negotiated rates, room moves replayed night by night;
// the seasons' overlap rule and the tourist tax setting.

#include "hotel_test.h"

#include "core/database/app_settings.h"
#include "core/database/watched_query.h"

namespace {

// One expected run of nights: the room's number, the first night, how many nights follow at the
// same price, and the price of one night.
struct Expected {
    QString room;
    const char* from;
    int nights;
    qint64 rate;
};

void expectSegments(const std::vector<NightSegment>& segments, const std::vector<Expected>& expected)
{
    // The sizes must match before both lists are read by index. A failure here leaves this helper,
    // but the calling test goes on.
    ASSERT_EQ(segments.size(), expected.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        // Adds the index of the run to a failure message, as the helper is called from many
        // places.
        SCOPED_TRACE(i);
        EXPECT_EQ(segments[i].room.roomNumber, expected[i].room);
        EXPECT_EQ(segments[i].from, QString::fromLatin1(expected[i].from));
        EXPECT_EQ(segments[i].nights, expected[i].nights);
        EXPECT_EQ(segments[i].rate, expected[i].rate);
    }
}

} // namespace

// Helpers that write stays and moves without going through the move operation, so that the night
// plan can be tested on chosen rows, including ones in an unusual order.
class HotelPricing : public HotelTest
{
protected:
    // A room move written raw, as the move operation leaves it.
    void addMove(const QString& reservationId, const QString& from, const QString& to, const QString& day, bool keepRate,
                 const std::optional<qint64>& rateAfter = std::nullopt, int secondsLater = 0)
    {
        HotelRoomMovesCompanion values =
            HotelRoomMovesCompanion::insert(newId(), reservationId, from, to, day, m_session.user.id);
        values.keepRate = keepRate;
        values.rateAfter = rateAfter;
        // Moves of the same day are told apart by their creation time. secondsLater sets that time
        // freely, whatever the order in which the rows are inserted.
        values.createdAt = m_now.addSecs(secondsLater);
        // Nothing but the move row is written. The reservation keeps its room, so a test that
        // needs the new one there must update it itself.
        m_database->hotelRoomMoves().insertReturning(values);
    }

    // A guest in house for five nights, from the 17th to the 22nd of June, under the given plan
    // and rate.
    HotelReservation staying(const QString& roomId, const QString& ratePlan, qint64 nightlyRate)
    {
        const QString id = addReservation(roomId, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-22"),
                                          QStringLiteral("checked_in"));
        m_database->customStatement(
            QStringLiteral("UPDATE hotel_reservations SET rate_plan = ?, nightly_rate = ? WHERE id = ?"),
            { ratePlan, nightlyRate, id });
        // The row is read again after the update, so that the returned reservation carries the
        // plan and rate just written.
        return reservationRow(id);
    }
};

TEST_F(HotelPricing, SeasonsOfTheRoomsTypeWinOverSeasonsOfEveryType)
{
    // The last day of a season is included: this one prices the nights of the 10th, 11th and 12th.
    // The Gala then covers the 11th alone, for doubles.
    addSeason(QStringLiteral("Festival"), std::nullopt, QStringLiteral("2026-07-10"), QStringLiteral("2026-07-12"), 25000);
    addSeason(QStringLiteral("Gala"), QStringLiteral("Double"), QStringLiteral("2026-07-11"), QStringLiteral("2026-07-11"),
              30000);
    // The departure day isn't slept, so the quote covers the five nights from the 9th to the 13th.
    const std::vector<NightSegment> quote =
        m_service->quote(m_shop, m_101, QStringLiteral("2026-07-09"), QStringLiteral("2026-07-14"));
    // Equal nights are joined only when they follow each other. The two nights at 25000 are split
    // by the Gala and stay separate runs.
    expectSegments(quote, { { QStringLiteral("101"), "2026-07-09", 1, 20000 },
                            { QStringLiteral("101"), "2026-07-10", 1, 25000 },
                            { QStringLiteral("101"), "2026-07-11", 1, 30000 },
                            { QStringLiteral("101"), "2026-07-12", 1, 25000 },
                            { QStringLiteral("101"), "2026-07-13", 1, 20000 } });
    // 20000 + 25000 + 30000 + 25000 + 20000.
    EXPECT_EQ(HotelService::sum(quote), 120000);
    // The end of a run is the day after its last night, here the departure day.
    EXPECT_EQ(quote.back().to(), QStringLiteral("2026-07-14"));
    // The suite takes the all-types season only.
    expectSegments(m_service->quote(m_shop, m_201, QStringLiteral("2026-07-10"), QStringLiteral("2026-07-12")),
                   { { QStringLiteral("201"), "2026-07-10", 2, 25000 } });

    // The same stay under a negotiated rate: one run of five nights.
    ReservationDraft fixed = draft(m_101, QStringLiteral("2026-07-09"), QStringLiteral("2026-07-14"));
    fixed.ratePlan = QStringLiteral("fixed");
    // The nights of this stay cross both seasons, and neither may change a negotiated rate: 5 x
    // 18000 = 90000.
    fixed.nightlyRate = 18000;
    const HotelReservation negotiated = m_service->createReservation(m_session, fixed);
    EXPECT_EQ(negotiated.expectedAmount, 90000);
    expectSegments(m_service->planFor(negotiated, 5), { { QStringLiteral("101"), "2026-07-09", 5, 18000 } });
    // A plan of no night still prices one.
    expectSegments(m_service->planFor(negotiated, 0), { { QStringLiteral("101"), "2026-07-09", 1, 18000 } });
}

TEST_F(HotelPricing, InactiveAndDeletedSeasonsPriceNothing)
{
    addSeason(QStringLiteral("Festival"), std::nullopt, QStringLiteral("2026-07-10"), QStringLiteral("2026-07-12"), 25000);
    const QString id = m_service->seasons(m_shop).front().id;
    m_service->setSeasonActive(m_session, id, false);
    // With the season off, both nights fall back to the room's own 20000 and form one run.
    expectSegments(m_service->quote(m_shop, m_101, QStringLiteral("2026-07-10"), QStringLiteral("2026-07-12")),
                   { { QStringLiteral("101"), "2026-07-10", 2, 20000 } });
    // The season is switched on again first. Otherwise the normal price below would be explained
    // by the inactive flag and say nothing about deletion.
    m_service->setSeasonActive(m_session, id, true);
    // A season is deleted by a date on its row, which stays in the table, so reading must filter
    // it out.
    m_database->customStatement(QStringLiteral("UPDATE hotel_seasons SET deleted_at = created_at WHERE id = ?"), { id });
    EXPECT_TRUE(m_service->seasons(m_shop).empty());
    EXPECT_EQ(HotelService::sum(m_service->quote(m_shop, m_101, QStringLiteral("2026-07-10"), QStringLiteral("2026-07-12"))),
              40000);
}

TEST_F(HotelPricing, MovesChangeTheRoomAndOnRequestTheRate)
{
    // A suite season from the move on shows which room's type prices the nights.
    addSeason(QStringLiteral("Suites"), QStringLiteral("Suite"), QStringLiteral("2026-06-01"), QStringLiteral("2026-06-30"),
              40000);
    struct Case {
        const char* name;
        QString ratePlan;
        bool keepRate;
        std::optional<qint64> rateAfter;
        std::vector<Expected> expected;
    };
    // The stored nightly rate is 17000 in all cases. The standard plan ignores it and prices room
    // 101 at 20000, while the fixed plan uses it. Without a kept or given rate, the suite costs
    // the season's 40000.
    const std::vector<Case> cases = {
        { "keep", QStringLiteral("standard"), true, std::nullopt,
          { { QStringLiteral("101"), "2026-06-17", 2, 20000 }, { QStringLiteral("201"), "2026-06-19", 3, 20000 } } },
        { "keep a negotiated rate", QStringLiteral("fixed"), true, std::nullopt,
          { { QStringLiteral("101"), "2026-06-17", 2, 17000 }, { QStringLiteral("201"), "2026-06-19", 3, 17000 } } },
        { "the new room's price", QStringLiteral("fixed"), false, std::nullopt,
          { { QStringLiteral("101"), "2026-06-17", 2, 17000 }, { QStringLiteral("201"), "2026-06-19", 3, 40000 } } },
        { "a rate after", QStringLiteral("fixed"), false, 15000,
          { { QStringLiteral("101"), "2026-06-17", 2, 17000 }, { QStringLiteral("201"), "2026-06-19", 3, 15000 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own reservation, so the moves of one don't show up in the plan of
        // another.
        const HotelReservation reservation = staying(m_101, c.ratePlan, 17000);
        // Moved on the third night; the reservation's room is now the suite.
        addMove(reservation.id, m_101, m_201, QStringLiteral("2026-06-19"), c.keepRate, c.rateAfter);
        // Puts the row in the state after departure: the reservation names the suite, and the
        // first two nights must still be found in room 101 through the move. The status also keeps
        // two of these stays from being in house at the same time.
        m_database->customStatement(QStringLiteral("UPDATE hotel_reservations SET room_id = ?, status = 'checked_out' "
                                                   "WHERE id = ?"),
                                    { m_201, reservation.id });
        expectSegments(m_service->planFor(reservationRow(reservation.id), 5), c.expected);
    }
}

TEST_F(HotelPricing, MovesOfOneDayApplyInTheirOrderAndARoomComingBackOpensARun)
{
    const HotelReservation reservation = staying(m_101, QStringLiteral("standard"), 20000);
    // On the 18th: first to 201 and, a second later, to 102. On the 20th back to 101.
    addMove(reservation.id, m_101, m_102, QStringLiteral("2026-06-18"), true, std::nullopt, 1);
    // Inserted second but created a second earlier, so it must be applied first. By insertion
    // order the guest would end the 18th in room 201. As it is, 201 holds no night and gets no
    // run.
    addMove(reservation.id, m_101, m_201, QStringLiteral("2026-06-18"), true, std::nullopt, 0);
    addMove(reservation.id, m_102, m_101, QStringLiteral("2026-06-20"), true, std::nullopt, 2);
    // One night on the 17th, two from the 18th, two from the 20th. Room 101 appears twice at the
    // same price, because runs in one room are not joined across another.
    expectSegments(m_service->planFor(reservation, 5), { { QStringLiteral("101"), "2026-06-17", 1, 20000 },
                                                         { QStringLiteral("102"), "2026-06-18", 2, 20000 },
                                                         { QStringLiteral("101"), "2026-06-20", 2, 20000 } });
    // The plan starts in the first move's former room, whatever the reservation's room now is.
    HotelReservation elsewhere = reservation;
    // Only this copy is changed. The stored row and its moves stay as they are.
    elsewhere.roomId = m_201;
    EXPECT_EQ(m_service->planFor(elsewhere, 1).front().room.id, m_101);
}

TEST_F(HotelPricing, ActiveSeasonsOfOneTypeMayNotShareADay)
{
    addSeason(QStringLiteral("Haute saison"), std::nullopt, QStringLiteral("2026-07-01"), QStringLiteral("2026-07-15"),
              25000);
    const QString refusal = QStringLiteral("Cette période recouvre la saison « Haute saison ».");
    // Tries to save a new season named "Autre" and returns the refusal's text, or an empty string
    // when it was saved. Accepted calls leave their season behind, so later checks depend on the
    // earlier ones.
    const auto save = [&](const std::optional<QString>& type, const char* start, const char* end) {
        return businessRefusalOf([&] {
            m_service->saveSeason(m_session, std::nullopt, QStringLiteral("Autre"), type, QString::fromLatin1(start),
                                  QString::fromLatin1(end), 1000);
        });
    };
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(save(std::nullopt, "2026-07-15", "2026-07-20"), refusal);  // one shared day
    EXPECT_EQ(save(QStringLiteral("  "), "2026-06-20", "2026-07-01"), refusal);  // a blank type is every type
    // The new period encloses the existing one: neither of its ends falls inside it, so comparing
    // the ends alone would miss the overlap.
    EXPECT_EQ(save(std::nullopt, "2026-06-20", "2026-08-01"), refusal);
    EXPECT_EQ(snapshot(), before);
    // Starts the day after the 15th, the last day of the other season, so no day is shared.
    EXPECT_EQ(save(std::nullopt, "2026-07-16", "2026-07-20"), QString());
    // The 15th is already in the season for all types, but a season for one type may lie over it.
    // That is how the more specific price can win.
    EXPECT_EQ(save(QStringLiteral("Double"), "2026-07-15", "2026-07-15"), QString());
    EXPECT_EQ(save(QStringLiteral("double"), "2026-07-10", "2026-07-20"), QString());  // types match exactly

    // An inactive season is never compared, until it is activated.
    const std::vector<HotelSeason> active = m_service->seasons(m_shop);
    // Relies on "Haute saison" coming first in the list. It was saved first and also has the
    // earliest start.
    const QString high = active.front().id;
    m_service->setSeasonActive(m_session, high, false);
    EXPECT_EQ(save(std::nullopt, "2026-07-01", "2026-07-10"), QString());
    // The clash is now with the season from the 1st to the 10th, saved while this one was off.
    // Activation has to repeat the check that saving made.
    EXPECT_EQ(businessRefusalOf([&] { m_service->setSeasonActive(m_session, high, true); }),
              QStringLiteral("Cette période recouvre la saison « Autre »."));
    // The refused activation must not leave the flag switched on.
    EXPECT_FALSE(m_database->hotelSeasons().findById(high)->isActive);
    // An edited season is compared with the active ones but not with itself.
    EXPECT_NO_THROW(m_service->saveSeason(m_session, high, QStringLiteral(" Haute "), std::nullopt,
                                          QStringLiteral("2026-07-11"), QStringLiteral("2026-07-15"), 26000));
    // The days from the 11th to the 15th fit between the two active seasons for all types, the 1st
    // to the 10th and the 16th to the 20th.
    const HotelSeason edited = *m_database->hotelSeasons().findById(high);
    EXPECT_EQ(edited.name, QStringLiteral("Haute"));
    // Editing a season doesn't switch it back on.
    EXPECT_FALSE(edited.isActive);
    // Switched off, it is saved over the days of the active "Autre"; switching it on still refuses.
    EXPECT_NO_THROW(m_service->saveSeason(m_session, high, QStringLiteral("Haute"), std::nullopt,
                                          QStringLiteral("2026-07-02"), QStringLiteral("2026-07-09"), 26000));
    EXPECT_EQ(m_database->hotelSeasons().findById(high)->startDay, QStringLiteral("2026-07-02"));
    EXPECT_EQ(businessRefusalOf([&] { m_service->setSeasonActive(m_session, high, true); }),
              QStringLiteral("Cette période recouvre la saison « Autre »."));
    EXPECT_FALSE(m_database->hotelSeasons().findById(high)->isActive);
}

TEST_F(HotelPricing, AnotherShopsSeasonIsUnknownAndNothingIsWritten)
{
    // Saved with the other shop's session, so the row exists and is valid there.
    const HotelSeason theirs =
        m_service->saveSeason(inOtherShop(), std::nullopt, QStringLiteral("Haute saison"), std::nullopt,
                              QStringLiteral("2026-07-01"), QStringLiteral("2026-07-15"), 25000);
    const DatabaseSnapshot before = snapshot();
    // The new values are valid in themselves. What fails is finding the season under this shop,
    // and that is a state error, not a message for the user.
    EXPECT_TRUE(isStateError([&] {
        m_service->saveSeason(m_session, theirs.id, QStringLiteral("Prise"), std::nullopt, QStringLiteral("2026-08-01"),
                              QStringLiteral("2026-08-02"), 1000);
    }));
    EXPECT_TRUE(isStateError([&] { m_service->setSeasonActive(m_session, theirs.id, false); }));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(HotelPricing, SeasonValuesAreCheckedFirst)
{
    struct Case {
        const char* name;
        const char* start;
        const char* end;
        qint64 price;
        const char* refusal;
    };
    // Each row repairs the fault that the row before was refused for and leaves the next one in,
    // which fixes the order of the checks: name, dates, order of the dates, price. The 30th of
    // February has a valid form but doesn't exist. In the last row start and end are equal, and
    // that is not what is refused.
    const Case cases[] = {
        { " ", "2026-02-30", "2026-01-01", -1, "Le nom de la saison est obligatoire." },
        { "Hiver", "2026-02-30", "2026-01-01", -1, "Dates invalides." },
        { "Hiver", "2026-03-01", "2026-02-28", -1, "La fin de saison précède son début." },
        { "Hiver", "2026-03-01", "2026-03-01", -1, "Prix invalide." },
    };
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases)
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] {
                      m_service->saveSeason(m_session, std::nullopt, QString::fromUtf8(c.name), std::nullopt,
                                            QString::fromLatin1(c.start), QString::fromLatin1(c.end), c.price);
                  }),
                  QString::fromUtf8(c.refusal));
    // The values are valid here, a price of 0 included, so the missing hotel.update right is the
    // sole reason for the refusal.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] {
                  m_service->saveSeason(withRights({ QStringLiteral("hotel.validate") }), std::nullopt,
                                        QStringLiteral("Hiver"), std::nullopt, QStringLiteral("2026-03-01"),
                                        QStringLiteral("2026-03-01"), 0);
              }),
              QStringLiteral("Action non autorisée (hotel.update)."));
    EXPECT_EQ(snapshot(), before);

    // Created with no parent, the query belongs to the unique_ptr, which deletes it at the end of
    // the test.
    std::unique_ptr<WatchedQuery> all(m_service->watchSeasons(m_shop, nullptr));
    // A season of a single day at a price of 0 is accepted, and blanks around the type are
    // removed.
    m_service->saveSeason(m_session, std::nullopt, QStringLiteral("Printemps"), QStringLiteral(" Suite "),
                          QStringLiteral("2026-04-01"), QStringLiteral("2026-04-01"), 0);
    // The query was opened before the season was saved, so it is refreshed before its rows are
    // read.
    all->refresh();
    const std::vector<HotelSeason> seasons = HotelService::seasonsOf(*all);
    // A single row also shows that none of the refused attempts above left a season behind.
    ASSERT_EQ(seasons.size(), 1U);
    EXPECT_EQ(seasons[0].roomType, QStringLiteral("Suite"));
    EXPECT_TRUE(seasons[0].isActive);
}

TEST_F(HotelPricing, TouristTaxReadsAWholeNumberAndIsWrittenWithItsRight)
{
    // Writes the setting as raw text, including values that setTouristTax could not have stored.
    AppSettings settings(*m_database);
    // Nothing has been stored yet, and a missing setting reads as no tax.
    EXPECT_EQ(m_service->touristTax(m_shop), 0);
    struct Case {
        const char* stored;
        qint64 read;
    };
    // Blanks around a number are accepted. Text that isn't a whole number reads as 0 and is not
    // cut short: "12.5" doesn't become 12. Keep "0" last, as the audit check below expects it as
    // the old amount.
    const Case cases[] = { { "500", 500 }, { " 750 ", 750 }, { "abc", 0 }, { "12.5", 0 }, { "", 0 }, { "0", 0 } };
    for (const Case& c : cases) {
        settings.write(QStringLiteral("hotel_tourist_tax"), QString::fromLatin1(c.stored), m_shop);
        EXPECT_EQ(m_service->touristTax(m_shop), c.read) << c.stored;
    }
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->setTouristTax(m_session, -1); }),
              QStringLiteral("Montant invalide."));
    // The tax is guarded by settings.update, so the right to update the hotel isn't enough.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_service->setTouristTax(withRights({ QStringLiteral("hotel.update") }), 100); }),
              QStringLiteral("Action non autorisée (settings.update)."));
    EXPECT_EQ(snapshot(), before);

    m_service->setTouristTax(m_session, 1000);
    EXPECT_EQ(m_service->touristTax(m_shop), 1000);
    // The amount is stored as text under the same key that the raw writes above used.
    EXPECT_EQ(settings.read(QStringLiteral("hotel_tourist_tax"), m_shop), QStringLiteral("1000"));
    // The old amount of 0 is the last value written by the loop. The JSON is matched as text, so
    // its exact form counts.
    EXPECT_EQ(count(QStringLiteral("audit_logs"),
                    QStringLiteral("action = 'tourist_tax' AND entity_type = 'establishment' AND entity_id = ? "
                                   "AND old_values = '{\"amount\":0}' AND new_values = '{\"amount\":1000}'"),
                    { m_shop }),
              1);
    // Each shop has its own.
    EXPECT_EQ(m_service->touristTax(inOtherShop().establishment.id), 0);
    // Changing the tax is audited under the establishment, but puts no establishment row in the
    // sync queue.
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'establishment'")), 0);
}
