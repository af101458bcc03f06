// Pictures of the front desk with data, in French and in English: the reception, the planning,
// the reservations list, the rates and season dialogs, the rooms dialog and the room form.

#include "hotel_desk_ui_test.h"

#include "features/hotel/presentation/dialogs/rates_dialog.h"
#include "features/hotel/presentation/dialogs/rooms_dialog.h"
#include "features/hotel/presentation/dialogs/season_dialog.h"
#include "features/hotel/presentation/pages/planning_page.h"
#include "features/hotel/presentation/pages/reception_page.h"
#include "features/hotel/presentation/pages/reservations_page.h"
#include "features/hotel/presentation/widgets/room_form.h"

#include "support/screenshots.h"

namespace {

// The test fills a small hotel with addHotel, then goes through the screens once per language and
// saves a picture of each. It asserts nothing about their content: the pictures are there to be
// looked at. The data is written once, before the loop, so both languages show the same hotel on
// 19 June 2026.
class HotelDeskScreenshotsTest : public HotelDeskUiTest
{
protected:
    void addHotel()
    {
        const QString abel = addCustomer(QStringLiteral("ABEL Martin"), QStringLiteral("690001122"));
        const QString chantal = addCustomer(QStringLiteral("Chantal Ngo"), QStringLiteral("677889900"));
        const QString paul = addCustomer(QStringLiteral("Paul Essomba"));
        const QString lea = addCustomer(QStringLiteral("Léa Fotso"));
        // The reservations below name a room by its place here: 0 to 2 are 101 to 103, 3 to 5 are
        // 201 to 203. A room inserted in the middle would shift them. The statuses vary so that
        // clean, dirty and maintenance rooms are all in the pictures.
        const QString rooms[] = {
            addRoom(QStringLiteral("101"), QStringLiteral("Double"), 20000, QStringLiteral("1")),
            addRoom(QStringLiteral("102"), QStringLiteral("Double"), 20000, QStringLiteral("1"), QStringLiteral("dirty")),
            addRoom(QStringLiteral("103"), QStringLiteral("Simple"), 15000, QStringLiteral("1"), QStringLiteral("clean"), 1),
            addRoom(QStringLiteral("201"), QStringLiteral("Suite"), 45000, QStringLiteral("2"), QStringLiteral("clean"), 4),
            addRoom(QStringLiteral("202"), QStringLiteral("Suite"), 45000, QStringLiteral("2"), QStringLiteral("maintenance"), 4),
            addRoom(QStringLiteral("203"), QStringLiteral("Double"), 22000, QStringLiteral("2")),
        };
        // Each amount is the nights times the room's price: three nights at 20 000 make 60 000
        // here. Room 101 has a departure and an arrival on the same day, 19 June: Abel's last day
        // is Chantal's first, which is allowed since the night of the 19th belongs to her alone.
        addReservation(rooms[0], abel, QStringLiteral("2026-06-16"), QStringLiteral("2026-06-19"), QStringLiteral("checked_in"), 60000);
        addReservation(rooms[0], chantal, QStringLiteral("2026-06-19"), QStringLiteral("2026-06-23"), QStringLiteral("confirmed"), 80000);
        addReservation(rooms[3], paul, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-24"), QStringLiteral("checked_in"), 315000);
        // This arrival was due on the 18th and is still only confirmed on the 19th, so the
        // pictures include a guest who is late.
        addReservation(rooms[5], lea, QStringLiteral("2026-06-18"), QStringLiteral("2026-06-20"), QStringLiteral("confirmed"), 44000);
        addReservation(rooms[2], abel, QStringLiteral("2026-06-12"), QStringLiteral("2026-06-18"), QStringLiteral("checked_out"), 90000);
        addReservation(rooms[1], lea, QStringLiteral("2026-06-22"), QStringLiteral("2026-06-27"), QStringLiteral("confirmed"), 100000);
        service().saveSeason(session(), std::nullopt, QStringLiteral("Haute saison"), std::nullopt, QStringLiteral("2026-07-01"),
                             QStringLiteral("2026-08-31"), 30000);
        // This season is for the suites only, while the one before names no room type. The
        // returned row is kept for its id, needed to switch the season off, so that the rates
        // dialog has both an active and an inactive one to show.
        const HotelSeason suites = service().saveSeason(session(), std::nullopt, QStringLiteral("Fêtes"), QStringLiteral("Suite"),
                                                        QStringLiteral("2026-12-20"), QStringLiteral("2027-01-02"), 60000);
        service().setSeasonActive(session(), suites.id, false);
        service().setTouristTax(session(), 500);
    }
};

TEST_F(HotelDeskScreenshotsTest, FrontDeskInBothLanguages)
{
    addHotel();
    for (const AppLanguage language : AppLanguages::all) {
        // The language is set before any screen is built, so that the texts made in the
        // constructors follow it. The fixture's TearDown puts French back for the tests that come
        // after.
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        saveScreenshot(showPage(new ReceptionPage(context())), QStringLiteral("hotel_reception") + suffix);
        saveScreenshot(showPage(new PlanningPage(context())), QStringLiteral("hotel_planning") + suffix);
        ReservationsPage* list = showPage(new ReservationsPage(context()));
        // The page opens on the active reservations; "all" adds the departed stay in room 103 to
        // the picture.
        list->chooseFilter(QStringLiteral("all"));
        saveScreenshot(list, QStringLiteral("hotel_reservations") + suffix);

        // The dialogs live on the stack and also have parents, so the order of declaration
        // matters: each comes after its parent and is destroyed before it. In the other order the
        // parent would try to delete a child that is not on the heap.
        RatesDialog rates(context(), m_window.get());
        rates.show();
        saveScreenshot(&rates, QStringLiteral("hotel_rates_dialog") + suffix);
        // front() needs at least one season, which addHotel provides. The dialog is pictured
        // twice, filled from an existing season and then, with std::nullopt, as it opens for a new
        // one.
        SeasonDialog season(context(), rates.seasons().front(), &rates);
        season.show();
        saveScreenshot(&season, QStringLiteral("hotel_season_dialog") + suffix);
        SeasonDialog newSeason(context(), std::nullopt, &rates);
        newSeason.show();
        saveScreenshot(&newSeason, QStringLiteral("hotel_new_season_dialog") + suffix);

        RoomsDialog rooms(context(), m_window.get());
        rooms.show();
        saveScreenshot(&rooms, QStringLiteral("hotel_rooms_dialog") + suffix);
        // The form gets the rooms already listed because its proposed type and its hint come from
        // them. The second form below is given the first of these rooms and so opens with that
        // room's values.
        RoomForm form(std::nullopt, rooms.rooms(), &session(), &rooms);
        form.show();
        saveScreenshot(&form, QStringLiteral("hotel_room_form") + suffix);
        RoomForm edit(rooms.rooms().front(), rooms.rooms(), &session(), &rooms);
        edit.show();
        saveScreenshot(&edit, QStringLiteral("hotel_room_edit_form") + suffix);
    }
}

} // namespace
