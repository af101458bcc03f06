// The reservations list on the real hotel service: its columns, the status chips, the search,
// a row opening its reservation, a list that cannot be read, and a long list read a page at a
// time.

#include "hotel_desk_ui_test.h"

#include "features/hotel/presentation/pages/reservations_page.h"

#include "core/database/watched_query.h"
#include "support/screenshots.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/search_field.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QTableView>

namespace {

// Five reservations in five different statuses form the base data of each test. A test builds the
// page with showPage, drives it by a chip, a search or a fetch, then compares the ids or the texts
// of its rows, order included. The clock stands at 19 June 2026, so one guest is in the house and
// one is still to come.
class ReservationsListTest : public HotelDeskUiTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: it signs the administrator in and fills m_shop, which every
        // row added below is written with.
        HotelDeskUiTest::SetUp();
        const QString abel = addCustomer(QStringLiteral("ABEL Martin"), QStringLiteral("690001122"));
        const QString chantal = addCustomer(QStringLiteral("Chantal Ngo"), QStringLiteral("677889900"));
        const QString room101 = addRoom(QStringLiteral("101"));
        const QString room201 = addRoom(QStringLiteral("201"), QStringLiteral("Suite"), 45000);
        m_confirmed = addReservation(room201, abel, QStringLiteral("2026-06-25"), QStringLiteral("2026-06-28"), QStringLiteral("confirmed"), 135000);
        m_inHouse = addReservation(room101, chantal, QStringLiteral("2026-06-18"), QStringLiteral("2026-06-20"), QStringLiteral("checked_in"));
        m_left = addReservation(room101, abel, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"), QStringLiteral("checked_out"));
        m_cancelled = addReservation(room201, chantal, QStringLiteral("2026-06-01"), QStringLiteral("2026-06-03"), QStringLiteral("cancelled"));
        m_noShow = addReservation(room101, chantal, QStringLiteral("2026-05-01"), QStringLiteral("2026-05-02"), QStringLiteral("no_show"));
    }

    // The ids keep the order of the rows, so a comparison with a list of ids checks the sorting as
    // well as the choice of rows. Only the rows the page has read so far are there: for a long
    // list, call readEveryPage first.
    static QStringList idsOf(const ReservationsPage& page)
    {
        QStringList ids;
        for (const ReservationView& view : page.rows())
            ids << view.reservation.id;
        return ids;
    }

    // Every page read, as the view asks for them while it is scrolled to the end.
    static void readEveryPage(const ReservationsPage& page)
    {
        QAbstractItemModel* model = page.table()->model();
        // The empty braces are the root index, under which a table model holds its rows. No event
        // is processed in the loop, so it ends only if fetchMore adds its rows at once and
        // canFetchMore turns false after the last page.
        while (model->canFetchMore({}))
            model->fetchMore({});
    }

    void search(ReservationsPage* page, const QString& text)
    {
        // A text set by the program is searched at once.
        page->searchField()->setText(text);
    }

    // The ids, declared in the order of creation, RES-0001 to RES-0005. The arrival days go the
    // other way, from 25 June for m_confirmed back to 1 May for m_noShow, so a list sorted by
    // arrival is the exact reverse and cannot be mistaken for one in order of creation.
    QString m_confirmed, m_inHouse, m_left, m_cancelled, m_noShow;
};

TEST_F(ReservationsListTest, ShowsTheActiveReservationsFirstWithTheirColumns)
{
    ReservationsPage* page = showPage(new ReservationsPage(context()));
    EXPECT_EQ(page->filter(), QStringLiteral("active"));
    EXPECT_EQ(page->rowTexts(),
              (QStringList { QStringLiteral("RES-0002 | Chantal Ngo | 101 — Double | 18/06/2026 | 20/06/2026 | 2 | 40\u202F000\u00A0FCFA | En séjour"),
                             QStringLiteral("RES-0001 | ABEL Martin | 201 — Suite | 25/06/2026 | 28/06/2026 | 3 | 135\u202F000\u00A0FCFA | Confirmée") }));
    // Rows count from 0, so this opens the second line, the confirmed one. The fixture records
    // each location asked for in m_locations, and comparing the whole list also proves that only
    // one was asked for.
    page->openRow(1);
    EXPECT_EQ(m_locations, QStringList { QStringLiteral("/hotel/reservation/") + m_confirmed });
}

// The amount of a line is what the stay is billed: the nights with the tourist tax, or the sale
// once billed.
TEST_F(ReservationsListTest, TheAmountCarriesTheTouristTax)
{
    // The set-up has already written the reservations at 40 000 and 135 000, without tax, so the
    // amounts below show that the tax also counts for reservations made before it was set.
    service().setTouristTax(session(), 1000);
    ReservationsPage* page = showPage(new ReservationsPage(context()));
    // Two nights for one adult: 40 000 and 2 000 of tax; three nights: 135 000 and 3 000.
    EXPECT_EQ(page->rowTexts(),
              (QStringList { QStringLiteral("RES-0002 | Chantal Ngo | 101 — Double | 18/06/2026 | 20/06/2026 | 2 | 42\u202F000\u00A0FCFA | En séjour"),
                             QStringLiteral("RES-0001 | ABEL Martin | 201 — Suite | 25/06/2026 | 28/06/2026 | 3 | 138\u202F000\u00A0FCFA | Confirmée") }));
}

// At 1366 × 768 the numbers and the rooms are read whole; the customer takes what is left.
TEST_F(ReservationsListTest, AtTheSmallScreenNumbersAndRoomsHaveTheirRoom)
{
    const QString customer = addCustomer(QStringLiteral("Marie-Claire Ngo Mbakop Essomba"), QStringLiteral("699000111"));
    const QString family = addRoom(QStringLiteral("1204"), QStringLiteral("Suite familiale vue mer"), 90000);
    // Written directly, since addReservation makes its own short numbers and this test needs a
    // long one. The stay from 19 to 21 June is two nights at 90 000, which gives the 180 000
    // expected.
    HotelReservationsCompanion values = HotelReservationsCompanion::insert(
        newId(), m_shop, QStringLiteral("RES-2026-MMM-000123"), customer, family, QStringLiteral("2026-06-19"),
        QStringLiteral("2026-06-21"), 90000, 180000, session().user.id);
    db().hotelReservations().insertReturning(values);
    // The window takes its size before the page is built, and the events are processed before
    // measuring, so that the column widths read below are those of the laid-out page.
    m_window->resize(1366, 768);
    ReservationsPage* page = showPage(new ReservationsPage(context()));
    QCoreApplication::processEvents();
    QTableView* table = page->table();
    const QFontMetrics metrics(table->font());
    QAbstractItemModel* model = table->model();
    // Without a row the loop below would check nothing and the test would pass.
    ASSERT_GT(model->rowCount(), 0);
    // The model gives the full text even where the view would cut it short, so its width in the
    // table's font is what the column must hold, with 12 pixels to spare. Column 0 is the number
    // and column 2 the room.
    for (int row = 0; row < model->rowCount(); ++row)
        for (const int column : { 0, 2 }) {
            const QString text = model->index(row, column).data().toString();
            SCOPED_TRACE(text.toStdString());
            EXPECT_LE(metrics.horizontalAdvance(text) + 12, table->columnWidth(column));
        }
    // The customer column may not take half of the visible width, even with the long name added
    // above.
    EXPECT_LT(table->columnWidth(1), table->viewport()->width() / 2);
    saveScreenshot(page, QStringLiteral("hotel_reservations_1366.png"));
}

TEST_F(ReservationsListTest, EachChipListsItsStatuses)
{
    ReservationsPage* page = showPage(new ReservationsPage(context()));
    QStringList labels;
    for (const QPushButton* chip : page->filterChips())
        labels << chip->text();
    EXPECT_EQ(labels, (QStringList { QStringLiteral("En cours et à venir"), QStringLiteral("Confirmées"), QStringLiteral("En séjour"),
                                     QStringLiteral("Parties"), QStringLiteral("Annulées"), QStringLiteral("Non présentées"),
                                     QStringLiteral("Toutes") }));
    // The ids are given in order of arrival, earliest first. "active" comes last although the page
    // opens on it, so that returning to it from another chip is checked too.
    const struct {
        QString key;
        QStringList ids;
    } cases[] = {
        { QStringLiteral("confirmed"), { m_confirmed } },
        { QStringLiteral("checked_in"), { m_inHouse } },
        { QStringLiteral("checked_out"), { m_left } },
        { QStringLiteral("cancelled"), { m_cancelled } },
        { QStringLiteral("no_show"), { m_noShow } },
        { QStringLiteral("all"), { m_noShow, m_cancelled, m_left, m_inHouse, m_confirmed } },
        { QStringLiteral("active"), { m_inHouse, m_confirmed } },
    };
    for (const auto& item : cases) {
        page->chooseFilter(item.key);
        EXPECT_EQ(idsOf(*page), item.ids) << item.key.toStdString();
        // Exactly one chip may be checked, the one whose "filterKey" is the key just chosen; the
        // others must have let go.
        for (const QPushButton* chip : page->filterChips())
            EXPECT_EQ(chip->isChecked(), chip->property("filterKey").toString() == item.key);
    }
}

TEST_F(ReservationsListTest, SearchesNamePhoneNumberAndRoomAndIgnoresBlanks)
{
    ReservationsPage* page = showPage(new ReservationsPage(context()));
    // The page opens on the active reservations, where a search could not find those that are
    // over: "res-0003" is a departed stay and would give nothing.
    page->chooseFilter(QStringLiteral("all"));
    // In turn: a name whatever its case ("ab" finds ABEL), part of a phone number, a reservation
    // number in small letters, a room number, blanks alone, which bring back the whole list, and a
    // text found nowhere. Keep "zzz" last: the check of the empty state after the loop relies on
    // the list it leaves.
    const struct {
        QString text;
        QStringList ids;
    } cases[] = {
        { QStringLiteral("ab"), { m_left, m_confirmed } },
        { QStringLiteral("6778"), { m_noShow, m_cancelled, m_inHouse } },
        { QStringLiteral("res-0003"), { m_left } },
        { QStringLiteral("201"), { m_cancelled, m_confirmed } },
        { QStringLiteral("   "), { m_noShow, m_cancelled, m_left, m_inHouse, m_confirmed } },
        { QStringLiteral("zzz"), {} },
    };
    for (const auto& item : cases) {
        search(page, item.text);
        EXPECT_EQ(idsOf(*page), item.ids) << item.text.toStdString();
    }
    EXPECT_TRUE(page->list()->showsEmptyState());
}

// The page stays open throughout: it first shows its rows, then fails on a re-read, then recovers
// through its own chips and search without being rebuilt.
TEST_F(ReservationsListTest, AListThatCannotBeReadSaysSoAndItsFiltersStillWork)
{
    ReservationsPage* page = showPage(new ReservationsPage(context()));
    ASSERT_EQ(page->rows().size(), 2U);

    // With the rooms table under another name, the list's query can no longer run. Nothing is
    // asked of the page here: the customer added next is the change that makes it read again, and
    // the wait is needed because that does not happen at once.
    db().connection().execute(QStringLiteral("ALTER TABLE hotel_rooms RENAME TO hotel_rooms_elsewhere"));
    addCustomer(QStringLiteral("Nadia Eto"));
    ASSERT_TRUE(waitUntil([&] { return !page->list()->failureMessage().isEmpty(); }));
    EXPECT_TRUE(page->list()->failureMessage().startsWith(QStringLiteral("Erreur : "))) << page->list()->failureMessage().toStdString();

    db().connection().execute(QStringLiteral("ALTER TABLE hotel_rooms_elsewhere RENAME TO hotel_rooms"));
    // Once the table has its name back, choosing a chip must both clear the message and bring the
    // rows. Nadia Eto has no reservation, so the five ids are the same as before the failure.
    page->chooseFilter(QStringLiteral("all"));
    EXPECT_TRUE(page->list()->failureMessage().isEmpty());
    EXPECT_EQ(idsOf(*page), (QStringList { m_noShow, m_cancelled, m_left, m_inHouse, m_confirmed }));
    search(page, QStringLiteral("ab"));
    EXPECT_EQ(idsOf(*page), (QStringList { m_left, m_confirmed }));
}

// More reservations than a page, many sharing their arrival day and their room (cancelled ones
// may overlap): read page by page as the view asks, the lines are those of the whole list, in
// its order, each once, for every chip and for a search matching across the pages.
TEST_F(ReservationsListTest, ALongListReadInPagesIsTheWholeListInItsOrder)
{
    const QString zoe = addCustomer(QStringLiteral("Zoé Ekane"), QStringLiteral("655000111"));
    const QString paul = addCustomer(QStringLiteral("Paul Biya"), QStringLiteral("699000222"));
    const QStringList rooms { addRoom(QStringLiteral("301")), addRoom(QStringLiteral("302")), addRoom(QStringLiteral("105")) };
    db().transaction([&] {
        // With the five of the set-up this makes two full pages and 45 rows more, so the whole
        // list needs at least three reads. Nine reservations in a row share an arrival day (i /
        // 9), which leaves many ties for the sorting to settle the same way on each page.
        for (int i = 0; i < 2 * ReservationsPage::pageRows + 40; ++i) {
            const QString day = HotelDay::add(QStringLiteral("2026-07-01"), i / 9);
            // The confirmed ones (one night, each room on days apart) never overlap.
            const bool confirmed = i % 5 == 0;
            addReservation(rooms[i % 3], i % 4 == 0 ? zoe : paul, day, HotelDay::add(day, confirmed ? 1 : 1 + i % 2),
                           confirmed ? QStringLiteral("confirmed") : QStringLiteral("cancelled"));
        }
    });
    ReservationsPage* page = showPage(new ReservationsPage(context()));
    // The reference: the same filter and search asked of the service directly, without the page's
    // reading in steps. The unique_ptr owns the query, which ends with the call, so each call
    // reads the data as they are then.
    const auto whole = [&](const QString& key, const QString& text) {
        std::unique_ptr<WatchedQuery> query(service().watchReservations(
            m_shop, reservationStatusesFor(key), std::nullopt, std::nullopt, text, nullptr));
        QStringList ids;
        for (const ReservationView& view : HotelService::reservationsOf(*query))
            ids << view.reservation.id;
        return ids;
    };
    const struct {
        QString key;
        QString text;
    } cases[] = {
        { QStringLiteral("all"), {} },
        { QStringLiteral("cancelled"), {} },
        { QStringLiteral("all"), QStringLiteral("zoé") },
        { QStringLiteral("all"), QStringLiteral("30") },
        { QStringLiteral("active"), QStringLiteral("paul") },
    };
    for (const auto& item : cases) {
        page->chooseFilter(item.key);
        search(page, item.text);
        const QStringList expected = whole(item.key, item.text);
        const std::string label = (item.key + QLatin1Char('/') + item.text).toStdString();
        // An id twice in the reference would make the comparisons below meaningless, so the test
        // stops here if there is one.
        ASSERT_EQ(expected.size(), QSet<QString>(expected.begin(), expected.end()).size()) << label;
        // Before any scrolling only the first page may be read. mid() stops at the end of a
        // shorter list, so the check also holds for a case with less than a page of rows.
        EXPECT_EQ(idsOf(*page), expected.mid(0, ReservationsPage::pageRows)) << label;
        readEveryPage(*page);
        EXPECT_EQ(idsOf(*page), expected) << label;
        EXPECT_EQ(page->table()->model()->rowCount(), expected.size()) << label;
    }
    // A change re-reads the pages on view: the first reservation moved to a later arrival day
    // takes its place among the others.
    page->chooseFilter(QStringLiteral("all"));
    search(page, {});
    readEveryPage(*page);
    // m_noShow arrives on 1 May, before all the others, so it heads the list until the move. The
    // wait ends when another id is in front, and the comparison that follows then covers every
    // page already read.
    db().customStatement(QStringLiteral("UPDATE hotel_reservations SET check_in = '2026-07-10', check_out = '2026-07-11' "
                                        "WHERE id = ?"),
                         { m_noShow });
    ASSERT_TRUE(waitUntil([&] { return idsOf(*page).front() != m_noShow; }));
    EXPECT_EQ(idsOf(*page), whole(QStringLiteral("all"), {}));
}

TEST_F(ReservationsListTest, TheNewReservationButtonNeedsTheRightToBook)
{
    EXPECT_TRUE(showPage(new ReservationsPage(context()))->newButton());
    // The right is looked at when the page is built, so a second page is made after the session is
    // narrowed to viewing; it must have no button at all.
    narrowSessionTo({ QStringLiteral("hotel.view") });
    EXPECT_FALSE(showPage(new ReservationsPage(context()))->newButton());
}

} // namespace
