// The floor screen: cards by zone with their states, the subtitle, the takeaway chips, the
// 30 s redraw of elapsed times, opening a table by touch and keys, what a view-only user may do,
// and the screenshots.

#include "restaurant_ui_test.h"

#include "features/restaurant/presentation/pages/floor_page.h"
#include "features/restaurant/presentation/widgets/covers_dialog.h"
#include "features/restaurant/presentation/widgets/table_card.h"

#include "core/i18n/app_language.h"
#include "core/providers/navigation_requests.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QLabel>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Drives the floor page against the service and database of the fixture, under a clock the tests
// set by hand. A test typically writes orders, bookings or rights first, then shows the page and
// reads its cards, labels and dialogs back. SetUp adds T3 and T4 to the inherited T1 and T2, which
// gives two zones and one table without a zone. Opening a table ends in a navigation request,
// collected in m_asked, whose location carries the order id. Answers to dialogs and questions are
// registered before the action that brings them up.
class FloorPageTest : public RestaurantUiTest
{
protected:
    void SetUp() override
    {
        RestaurantUiTest::SetUp();
        // Six seats and one seat are chosen for the covers dialog, which starts at 2 for the first
        // and at 1 for the second.
        m_t3 = service().createTable(session(), QStringLiteral("T3"), 6, QStringLiteral("Terrasse")).id;
        m_t4 = service().createTable(session(), QStringLiteral("T4"), 1, std::nullopt).id;
        // The window is the connection's context object, so the lambda, which captures this, is
        // disconnected when the window is destroyed.
        QObject::connect(&context().navigation(), &NavigationRequests::requested, m_window.get(),
                         [this](const QString& location) { m_asked << location; });
    }

    void TearDown() override
    {
        // The language is global state and the screenshot test leaves it on English; without this
        // reset, later tests comparing French texts would fail.
        I18n::setCurrent(AppLanguage::fr);
        RestaurantUiTest::TearDown();
    }

    // Finds a card by table id among those the page shows now, or returns nullptr. Tests call it
    // again after a redraw rather than keeping the pointer.
    TableCard* card(FloorPage* page, const QString& tableId)
    {
        for (TableCard* shown : page->cards())
            if (shown->floorTable().table.id == tableId)
                return shown;
        return nullptr;
    }

    // T1 busy with one ready and one pending line; a booking of T2 tonight at 21:30.
    RestaurantOrder eveningFloor()
    {
        const RestaurantOrder order = service().openOrder(session(), 3, m_t1);
        const RestaurantOrderItem steak = service().addItem(session(), order.id, m_steak);
        service().sendToKitchen(session(), order.id);
        // The steak has to be sent before it is marked ready, and the soda is added only after the
        // sending, so it stays a pending line on the same order.
        service().markReady(session(), { steak.id });
        service().addItem(session(), order.id, m_soda);
        // The booking is on the date of the fixed clock, so T2 shows it as one of today whatever
        // day the tests run.
        service().createBooking(session(), { .customerName = QStringLiteral("Mme Ngo"), .covers = 2,
                                             .reservedAt = QDateTime(m_now.date(), QTime(21, 30)), .tableId = m_t2,
                                             .durationMinutes = 120 });
        return order;
    }

    QString m_t3;
    QString m_t4;
    QStringList m_asked;
};

TEST_F(FloorPageTest, CardsByZoneWithTheirStates)
{
    eveningFloor();
    auto* page = showPage(new FloorPage(context()));
    // Only T1 counts as occupied: the booking of T2 does not make it so, hence 1 of 4.
    EXPECT_EQ(page->subtitle(), QStringLiteral("1 table(s) occupée(s) sur 4"));
    EXPECT_EQ(page->zoneHeadings(), (QStringList { QStringLiteral("Salle"), QStringLiteral("Terrasse"), QStringLiteral("Sans zone") }));
    TableCard* busy = card(page, m_t1);
    ASSERT_NE(busy, nullptr);
    // The first line is the order's total, steak and soda together although the soda is not sent
    // yet; the second is the time since opening, zero here because the clock has not moved.
    EXPECT_EQ(busy->lines(), (QStringList { formatMoney(&session(), 6000), QStringLiteral("à l'instant") }));
    ASSERT_NE(busy->chip(), nullptr);
    EXPECT_EQ(busy->chip()->text(), QStringLiteral("Prêt"));  // ready wins over pending
    EXPECT_EQ(busy->chip()->toolTip(), QStringLiteral("1 plat(s) prêt(s) à servir"));
    EXPECT_EQ(card(page, m_t2)->lines(), QStringList { QStringLiteral("Réservée 21:30") });
    EXPECT_EQ(card(page, m_t3)->lines(), QStringList { QStringLiteral("Libre") });
    EXPECT_EQ(card(page, m_t3)->chip(), nullptr);
}

TEST_F(FloorPageTest, WithoutAnyZoneThereIsNoHeading)
{
    // T4 has no zone from SetUp, so clearing the other three leaves the whole floor without one.
    // The "Sans zone" heading then disappears too, as it only serves to set such tables apart from
    // zoned ones.
    for (const QString& id : { m_t1, m_t2, m_t3 })
        service().updateTable(session(), id, db().restaurantTables().findById(id)->tableNumber, 4, std::nullopt);
    auto* page = showPage(new FloorPage(context()));
    EXPECT_TRUE(page->zoneHeadings().isEmpty());
    EXPECT_EQ(page->cards().size(), 4);
}

TEST_F(FloorPageTest, TheRedrawMovesElapsedTimesOn)
{
    const RestaurantOrder order = service().openOrder(session(), 2, m_t1);
    service().addItem(session(), order.id, m_bread);
    // Opened second, so the takeaway gets number 000002, which its label shows below.
    service().openOrder(session(), 1, std::nullopt);
    // 59 s is the last second that still reads "à l'instant"; the step to 60 s further down turns
    // it into "1 min".
    m_clock.fixAt(m_now.addSecs(59));
    auto* page = showPage(new FloorPage(context()));
    EXPECT_EQ(page->redrawTimer()->interval(), 30'000);
    EXPECT_TRUE(page->redrawTimer()->isActive());
    EXPECT_EQ(card(page, m_t1)->lines().value(1), QStringLiteral("à l'instant"));
    // The bread was added but never sent, which is what this chip reports.
    EXPECT_EQ(card(page, m_t1)->chip()->text(), QStringLiteral("À envoyer"));
    EXPECT_EQ(page->takeawayLabels(), QStringList { QStringLiteral("000002  ·  à l'instant") });
    m_clock.fixAt(m_now.addSecs(60));
    // Called directly so that the test need not wait 30 s for the timer.
    page->redraw();
    EXPECT_EQ(card(page, m_t1)->lines().value(1), QStringLiteral("1 min"));
    // 65 minutes are 1 hour and 5 minutes, and the minutes are padded to two digits: "1 h 05".
    m_clock.fixAt(m_now.addSecs(65 * 60));
    page->redraw();
    EXPECT_EQ(card(page, m_t1)->lines().value(1), QStringLiteral("1 h 05"));
    EXPECT_EQ(page->takeawayLabels(), QStringList { QStringLiteral("000002  ·  1 h 05") });
}

TEST_F(FloorPageTest, AFreeTableOpensByTouchWithCoversTypedOnTheKeyboard)
{
    auto* page = showPage(new FloorPage(context()));
    answerNextDialog([](QWidget* dialog) {
        auto* covers = qobject_cast<CoversDialog*>(dialog);
        ASSERT_NE(covers, nullptr);
        EXPECT_EQ(covers->covers(), 2);  // a table of 6 starts at 2
        // The first digit replaces the preset 2 instead of being appended to it, so the count goes
        // 2, 4, then 5 with the plus key; 5 is what the order must hold.
        QTest::keyClick(covers, Qt::Key_4);
        QTest::keyClick(covers, Qt::Key_Plus);
        QTest::keyClick(covers, Qt::Key_Return);
    });
    tap(card(page, m_t3));
    ASSERT_TRUE(waitUntil([&] { return !m_asked.isEmpty(); }));
    const std::optional<RestaurantOrder> opened =
        db().restaurantOrders().selectOne(QStringLiteral("table_id = ? AND status = 'open'"), { m_t3 });
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->covers, 5);
    EXPECT_EQ(m_asked, QStringList { QStringLiteral("/restaurant/order/") + opened->id });

    // A table of one seat starts at 1; the minus button stops there.
    CoversDialog single(*db().restaurantTables().findById(m_t4), m_window.get());
    EXPECT_EQ(single.covers(), 1);
    EXPECT_FALSE(single.fewerButton()->isEnabled());
}

// A walk-in party at T2 (2 seats), booked tonight at 21:30: the dialog says so, and 5 covers are
// asked about: declined, the dialog stays open with its count and nothing is opened; confirmed,
// the table opens for 5.
TEST_F(FloorPageTest, TheCoversDialogSaysTheNextBookingAndAsksAboutTheSeats)
{
    // Supplies the T2 booking that the dialog is expected to announce.
    eveningFloor();
    auto* page = showPage(new FloorPage(context()));
    QString booking;
    QStringList asked;
    bool stayedOpen = false;
    int kept = 0;
    // An ASSERT inside this lambda leaves only the lambda, not the test. The values are therefore
    // carried out in locals and compared after the dialog has closed.
    answerNextDialog([&](QWidget* dialog) {
        auto* covers = qobject_cast<CoversDialog*>(dialog);
        ASSERT_NE(covers, nullptr);
        ASSERT_NE(covers->bookingLine(), nullptr);
        booking = covers->bookingLine()->text();
        QTest::keyClick(covers, Qt::Key_5);
        // The answer is armed before the click, since the question comes up while the click is
        // being handled.
        answerNextQuestion(false, &asked);
        QTest::mouseClick(covers->openButton(), Qt::LeftButton);
        stayedOpen = covers->isVisible();
        kept = covers->covers();
        // Counts orders of T2 in any status, so a declined question must not leave even a
        // cancelled one behind.
        EXPECT_EQ(count(QStringLiteral("restaurant_orders"), QStringLiteral("table_id = ?"), { m_t2 }), 0);
        answerNextQuestion(true, &asked);
        // Return takes the same path as the open button, question included. The same text is thus
        // collected twice, which shows that the earlier refusal is not remembered.
        QTest::keyClick(covers, Qt::Key_Return);
    });
    tap(card(page, m_t2));
    ASSERT_TRUE(waitUntil([&] { return !m_asked.isEmpty(); }));
    EXPECT_EQ(booking, QStringLiteral("Réservée à 21:30 : Mme Ngo, 2 couvert(s)."));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(kept, 5);
    const QString question = QStringLiteral("La table T2 compte 2 places : ouvrir pour 5 couverts ?");
    EXPECT_EQ(asked, (QStringList { question, question }));
    const std::optional<RestaurantOrder> opened =
        db().restaurantOrders().selectOne(QStringLiteral("table_id = ? AND status = 'open'"), { m_t2 });
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->covers, 5);

    // A table without a booking today says nothing of one.
    CoversDialog free(*db().restaurantTables().findById(m_t3), m_window.get());
    EXPECT_EQ(free.bookingLine(), nullptr);
}

TEST_F(FloorPageTest, ATableTakenMeanwhileIsRefusedAndOpensNothing)
{
    auto* page = showPage(new FloorPage(context()));
    // The optional holds its own copy of the table's state, taken while T2 was still free; the
    // order opened next does not alter it.
    const std::optional<FloorTable> stale = card(page, m_t2)->floorTable();
    service().openOrder(session(), 2, m_t2);
    answerNextDialog([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Return); });
    // Passing the outdated copy straight to open() gets past whatever the card shows by now, so
    // the refusal has to come at the moment of opening.
    page->open(stale);
    EXPECT_EQ(noticeText(), QStringLiteral("La table T2 a déjà une commande en cours."));
    EXPECT_TRUE(m_asked.isEmpty());
}

TEST_F(FloorPageTest, AViewOnlyUserOpensOnlyWhatIsOpen)
{
    const RestaurantOrder order = eveningFloor();
    // Narrowed only after eveningFloor(), whose orders and booking are written with the same
    // session and need more than the view right.
    narrowSessionTo({ QStringLiteral("restaurant.view") });
    auto* page = showPage(new FloorPage(context()));
    EXPECT_EQ(page->takeawayButton(), nullptr);
    tap(card(page, m_t2));
    // Lets queued events run first, so that a late dialog or request would be noticed by the
    // negative checks that follow.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_asked.isEmpty());
    EXPECT_EQ(count(QStringLiteral("restaurant_orders")), 1);
    tap(card(page, m_t1));
    ASSERT_TRUE(waitUntil([&] { return !m_asked.isEmpty(); }));
    EXPECT_EQ(m_asked, QStringList { QStringLiteral("/restaurant/order/") + order.id });
}

TEST_F(FloorPageTest, NoTablesShowTheEmptyStateAndNoTakeaways)
{
    for (const QString& id : { m_t1, m_t2, m_t3, m_t4 })
        service().setTableActive(session(), id, false);
    // This takeaway is open, yet no chip appears for it while the floor is in its empty state.
    service().openOrder(session(), 1, std::nullopt);
    auto* page = showPage(new FloorPage(context()));
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_TRUE(page->takeawayLabels().isEmpty());
    ASSERT_NE(page->takeawayButton(), nullptr);
    page->takeawayButton()->click();
    // The takeaway button still works without tables: one order opened above and one by the click
    // make 2.
    EXPECT_EQ(count(QStringLiteral("restaurant_orders"), QStringLiteral("status = 'open'")), 2);
}

TEST_F(FloorPageTest, FloorScreenshots)
{
    eveningFloor();
    service().openOrder(session(), 1, std::nullopt);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // The language is set before the page and the dialog are built, so both create their texts
        // in it.
        I18n::setCurrent(language);
        auto* page = showPage(new FloorPage(context()));
        saveScreenshot(page, language == AppLanguage::fr ? QStringLiteral("floor_fr.png") : QStringLiteral("floor_en.png"));
        CoversDialog dialog(*db().restaurantTables().findById(m_t3), m_window.get());
        dialog.show();
        saveScreenshot(&dialog, language == AppLanguage::fr ? QStringLiteral("covers_dialog_fr.png") : QStringLiteral("covers_dialog_en.png"));
    }
}

} // namespace
