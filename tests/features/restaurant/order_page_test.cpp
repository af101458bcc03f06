// The order screen: an order taken from the floor to the bill by keyboard and touch only (the
// ticket received by a loopback printer, the line ticked ready on the kitchen screen, two
// bills), the menu's search and chips, what each right shows, the order menu, and the
// screenshots.

#include "printer_listener.h"
#include "restaurant_ui_test.h"

#include "features/restaurant/presentation/pages/floor_page.h"
#include "features/restaurant/presentation/pages/kitchen_page.h"
#include "features/restaurant/presentation/pages/order_page.h"
#include "features/restaurant/presentation/widgets/covers_dialog.h"
#include "features/restaurant/presentation/widgets/menu_tile.h"
#include "features/restaurant/presentation/widgets/order_ticket.h"
#include "features/restaurant/presentation/widgets/pointer_guard.h"
#include "features/restaurant/presentation/widgets/split_dialog.h"
#include "features/restaurant/presentation/widgets/table_card.h"
#include "features/restaurant/presentation/widgets/ticket_card.h"
#include "features/restaurant/presentation/widgets/transfer_dialog.h"

#include "features/printing/data/receipt_printer_service.h"
#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "core/i18n/app_language.h"
#include "core/providers/navigation_requests.h"
#include "shared/widgets/session_money.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointingDevice>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the real pages by key presses, taps and clicks, then checks both what the widgets show
// and what reached the database. Navigation requests are collected in m_asked, so a test reads the
// order id from a location and shows the next page itself. The answer to a dialog is registered
// before the action that opens it, and an answer that leads to a second dialog registers the next
// one from inside itself. Where the screen follows a write, the check polls with waitUntil instead
// of reading at once.
class OrderPageTest : public RestaurantUiTest
{
protected:
    void SetUp() override
    {
        // The base goes first: the categories, the context and the window used below come from it.
        RestaurantUiTest::SetUp();
        // A second dish in the grill category, which the chip test relies on when it expects two
        // tiles there.
        m_stew = addProduct(QStringLiteral("Ragoût de bœuf"), 4500, m_grill);
        addProduct(QStringLiteral("Eau offerte"), 0, m_drinks);  // no price: never on the menu
        // The window is the connection's context object, so the lambda that writes to m_asked is
        // disconnected when the window is destroyed.
        QObject::connect(&context().navigation(), &NavigationRequests::requested, m_window.get(),
                         [this](const QString& location) { m_asked << location; });
    }

    void TearDown() override
    {
        // The language is global state. The screenshot test ends in English, and the other tests
        // compare French sentences.
        I18n::setCurrent(AppLanguage::fr);
        // A failed assertion can leave a dialog open. Each one still visible is rejected here,
        // before the base takes the window down.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                dialog->reject();
        RestaurantUiTest::TearDown();
    }

    // Looks a dish up by name, since its index changes with the search and the category. A null
    // result means the dish is not among the tiles shown at that moment.
    MenuTile* tile(OrderPage* page, const QString& name)
    {
        for (MenuTile* shown : page->tiles())
            if (shown->product().name == name)
                return shown;
        return nullptr;
    }

    // Settles the whole amount by card. An ASSERT that fails here returns from this helper only,
    // so the calling test goes on and fails on its own later checks.
    static void payByCard(QWidget* dialog, qint64 amount)
    {
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        ASSERT_NE(payment, nullptr);
        // Empties each payment field first, so the card amount is the only one entered whatever
        // the dialog was filled with when it opened.
        for (QLineEdit* field : payment->findChildren<QLineEdit*>())
            if (field->objectName().startsWith(QStringLiteral("paymentField_")))
                field->clear();
        QLineEdit* card = payment->findChild<QLineEdit*>(QStringLiteral("paymentField_card"));
        ASSERT_NE(card, nullptr);
        card->setFocus();
        QTest::keyClicks(card, QString::number(amount));
        // Return in the field is what confirms the payment; no button is pressed.
        QTest::keyClick(card, Qt::Key_Return);
    }

    // Closes the sale details left visible after a payment, so the next step works on the order
    // page again.
    static void closeSaleDetails()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* detail = qobject_cast<SaleDetailDialog*>(top); detail && detail->isVisible())
                detail->close();
    }

    QString m_stew;
    // Locations asked for, oldest first. Taking one out with takeFirst leaves the list ready for a
    // later exact comparison.
    QStringList m_asked;
};

TEST_F(OrderPageTest, AnOrderFromTheFloorToTheBillByKeyboardAndTouch)
{
    // The listener is created before the settings because its port goes into them.
    PrinterListener kitchenPrinter;
    PrinterConfig kitchen;
    kitchen.connection = PrinterConnection::network;
    kitchen.host = QStringLiteral("127.0.0.1");
    kitchen.port = kitchenPrinter.port();
    // Saved under the kitchen role before an order is sent, so the send finds this listener as its
    // printer.
    context().service<ReceiptPrinterService>().save(session(), kitchen, PrinterRole::kitchen);

    // The floor: a free table touched, the covers typed.
    auto* floor = showPage(new FloorPage(context()));
    TableCard* t1 = nullptr;
    // The card is found by table id, so the test depends neither on the order of the cards nor on
    // their labels.
    for (TableCard* card : floor->cards())
        if (card->floorTable().table.id == m_t1)
            t1 = card;
    ASSERT_NE(t1, nullptr);
    // The digit is sent to the dialog itself, not to a field in it, so this also checks that the
    // covers can be typed without a prior focus. The 3 comes back in the order page's subtitle.
    answerNextDialog([](QWidget* dialog) {
        ASSERT_NE(qobject_cast<CoversDialog*>(dialog), nullptr);
        QTest::keyClick(dialog, Qt::Key_3);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    tap(t1);
    ASSERT_TRUE(waitUntil([&] { return !m_asked.isEmpty(); }));
    ASSERT_EQ(m_asked.size(), 1);
    // The order id is what follows the last slash of the location. Taking the entry out leaves
    // m_asked empty, which the check on the return to the floor needs at the end.
    const QString orderId = m_asked.takeFirst().section(QLatin1Char('/'), -1);

    // The order: a search typed, tiles touched, a note by long press.
    auto* page = showPage(new OrderPage(context(), orderId));
    EXPECT_EQ(page->title(), QStringLiteral("Table T1"));
    EXPECT_EQ(page->subtitle(), QStringLiteral("CMD-2026-P01-000001 — 3 couvert(s) — servi par Awa Diallo"));
    page->searchField()->setFocus();
    QTest::keyClicks(page->searchField(), QStringLiteral("ste"));
    ASSERT_EQ(page->tiles().size(), 1);
    // Two taps on the same dish without a note give one line, not two: its quantity grows from
    // 1000 to 2000.
    tap(page->tiles()[0]);
    tap(page->tiles()[0]);
    // The search is emptied by keyboard, which brings back the dishes that "ste" had filtered out,
    // the soda among them.
    QTest::keyClick(page->searchField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(page->searchField(), Qt::Key_Backspace);
    ASSERT_NE(tile(page, QStringLiteral("Soda")), nullptr);
    tap(tile(page, QStringLiteral("Soda")));
    answerNextDialog([](QWidget* prompt) {
        QLineEdit* field = prompt->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, QStringLiteral("bien cuit"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    ASSERT_NE(tile(page, QStringLiteral("Ragoût de bœuf")), nullptr);
    // Held 50 past the long-press threshold, so the tile opens the note prompt instead of adding a
    // plain line.
    tap(tile(page, QStringLiteral("Ragoût de bœuf")), MenuTile::longPress + 50);
    // Three lines are expected for four units: steak 2 × 5000, soda 1000 and stew 4500, which is
    // 15500 in all.
    ASSERT_TRUE(waitUntil([&] { return service().orderDetail(orderId)->items.size() == 3; }));
    OrderDetail detail = *service().orderDetail(orderId);
    ASSERT_EQ(detail.items.size(), 3u);
    // Quantities are in thousandths, so 2000 is two steaks.
    EXPECT_EQ(detail.items[0].quantity, 2000);
    EXPECT_EQ(detail.items[2].kitchenNote, std::optional<QString>(QStringLiteral("bien cuit")));
    ASSERT_TRUE(waitUntil([&] { return page->ticket()->lineIds().size() == 3; }));
    // The button counts lines waiting to be sent, not units: 3 here, although the order holds four
    // units.
    EXPECT_EQ(page->ticket()->sendButton()->text(), QStringLiteral("Envoyer en cuisine (3)"));

    // Sent to the kitchen: the ticket reaches the printer, the notice offers a reprint.
    press(page->ticket()->sendButton());
    const std::vector<QByteArray> jobs = kitchenPrinter.jobs();
    ASSERT_EQ(jobs.size(), 1u);
    // The ticket prints units, so the stored 2000 comes out as 2.
    EXPECT_TRUE(transcript(jobs[0]).contains(QStringLiteral("2 x Steak frites")));
    EXPECT_TRUE(transcript(jobs[0]).contains(QStringLiteral("   >> bien cuit")));
    EXPECT_EQ(noticeText(), QStringLiteral("Bon n° 1 envoyé en cuisine."));
    // The label changes once the page has read the order again and finds no line left to send.
    ASSERT_TRUE(waitUntil([&] { return page->ticket()->sendButton()->text() == QStringLiteral("Cuisine à jour"); }));

    // The kitchen ticks the steak ready by touch; the waiter marks it served.
    const QString steakLine = detail.items[0].id;
    {
        auto* kitchenPage = new KitchenPage(context());
        showPage(kitchenPage);
        ASSERT_EQ(kitchenPage->cards().size(), 1);
        QCheckBox* box = kitchenPage->cards()[0]->lineBox(steakLine);
        ASSERT_NE(box, nullptr);
        // A check box reacts only to clicks on its indicator or text. The click is therefore
        // placed 8 pixels from the left edge and not at the centre of a widget that may be wider
        // than its text.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        // Read from the database, so the tick is known to be written and not merely drawn.
        ASSERT_TRUE(waitUntil([&] { return db().restaurantOrderItems().findById(steakLine)->preparationStatus == QStringLiteral("ready"); }));
    }
    page = showPage(new OrderPage(context(), orderId));
    // The serve button appears only when the ticket shows the line as ready, so the lookup is
    // polled until it is no longer null.
    ASSERT_TRUE(waitUntil([&] { return page->ticket()->lineButton(steakLine, QStringLiteral("serveButton")) != nullptr; }));
    EXPECT_EQ(page->ticket()->stateOf(steakLine), QStringLiteral("Prêt"));
    press(page->ticket()->lineButton(steakLine, QStringLiteral("serveButton")));
    ASSERT_TRUE(waitUntil([&] { return page->ticket()->stateOf(steakLine) == QStringLiteral("Servi"); }));

    // "Addition": the stew unticked and paid apart, then the rest.
    answerNextDialog([&](QWidget* dialog) {
        auto* split = qobject_cast<SplitDialog*>(dialog);
        ASSERT_NE(split, nullptr);
        // Unticking the stew takes 4500 off the 15500, which leaves the 11000 paid below.
        split->lineBox(detail.items[2].id)->click();
        // The payment dialog opens from inside the split dialog, so its answer is registered here,
        // just before the click that opens it.
        answerNextDialog([](QWidget* payment) { payByCard(payment, 11000); });
        split->payButton()->click();
    });
    press(page->ticket()->billButton());
    closeSaleDetails();
    ASSERT_TRUE(waitUntil([&] { return page->ticket()->billedLabel() != nullptr; }));
    EXPECT_EQ(page->ticket()->billedLabel()->text(), QStringLiteral("Déjà encaissé : ") + formatMoney(&session(), 11000));
    EXPECT_EQ(page->ticket()->stateOf(steakLine), QStringLiteral("Encaissé"));
    // Only the stew is left to pay: 15500 - 11000 = 4500.
    EXPECT_EQ(page->ticket()->dueLabel()->text(), formatMoney(&session(), 4500));
    // Nothing is unticked this time: the lines already paid are no longer due, so the split covers
    // the stew alone.
    answerNextDialog([&](QWidget* dialog) {
        auto* split = qobject_cast<SplitDialog*>(dialog);
        ASSERT_NE(split, nullptr);
        answerNextDialog([](QWidget* payment) { payByCard(payment, 4500); });
        split->payButton()->click();
    });
    press(page->ticket()->billButton());
    closeSaleDetails();
    EXPECT_EQ(count(QStringLiteral("sales")), 2);
    // One request in all: the first payment left part of the order open and asked for nothing, and
    // the second closed it and sent the user back to the floor.
    EXPECT_EQ(m_asked, QStringList { QStringLiteral("/restaurant") });
    EXPECT_EQ(db().restaurantOrders().findById(orderId)->status, QStringLiteral("billed"));

    floor = showPage(new FloorPage(context()));
    for (TableCard* card : floor->cards())
        if (card->floorTable().table.id == m_t1) {
            EXPECT_EQ(card->lines(), QStringList { QStringLiteral("Libre") });
        }
}

TEST_F(OrderPageTest, TheMenuSearchAndItsChips)
{
    const RestaurantOrder order = service().openOrder(session(), 2, m_t1);
    auto* page = showPage(new OrderPage(context(), order.id));
    QStringList chips;
    for (QPushButton* chip : page->chips())
        chips << chip->text();
    EXPECT_EQ(chips, (QStringList { QStringLiteral("Tout"), QStringLiteral("Boissons"), QStringLiteral("Grillades") }));
    EXPECT_EQ(page->tiles().size(), 4);  // the free water is not offered
    // The third chip is the grill category, which holds the steak and the stew.
    page->chips()[2]->click();
    EXPECT_EQ(page->tiles().size(), 2);
    QTest::keyClicks(page->searchField(), QStringLiteral("soda"));
    // The chips follow the search: with "soda" typed, only the one for everything and the soda's
    // own category remain.
    ASSERT_TRUE(waitUntil([&] { return page->chips().size() == 2; }));
    EXPECT_TRUE(page->showsMenuEmptyState());  // the selected category left the chips
    // The first chip lifts the category but keeps the typed search, so one tile shows and not the
    // four of the whole menu.
    page->chips()[0]->click();
    EXPECT_EQ(page->tiles().size(), 1);
}

TEST_F(OrderPageTest, WhatAViewOnlyUserSees)
{
    const RestaurantOrder order = service().openOrder(session(), 2, m_t1);
    const RestaurantOrderItem line = service().addItem(session(), order.id, m_steak);
    // The order and its line are created before the rights are narrowed, because the narrowed
    // session could not write them.
    narrowSessionTo({ QStringLiteral("restaurant.view"), QStringLiteral("restaurant.cancel") });
    auto* page = showPage(new OrderPage(context(), order.id));
    EXPECT_EQ(page->ticket()->sendButton(), nullptr);
    EXPECT_EQ(page->ticket()->billButton(), nullptr);
    // The line is still pending, so its remove button is missing because of the rights and not
    // because of its state.
    EXPECT_EQ(page->ticket()->lineButton(line.id, QStringLiteral("removeOneButton")), nullptr);
    // The dishes are still displayed, but tapping one must add nothing without the right to take
    // orders.
    tap(tile(page, QStringLiteral("Soda")));
    EXPECT_EQ(service().orderDetail(order.id)->items.size(), 1u);
    ASSERT_NE(page->menuButton(), nullptr);
    // The ticket's buttons are absent without the right, while the menu keeps its actions and
    // disables them one by one. Cancelling stays enabled because this session holds that right.
    EXPECT_FALSE(page->orderMenu()->findChild<QAction*>(QStringLiteral("transferAction"))->isEnabled());
    EXPECT_FALSE(page->orderMenu()->findChild<QAction*>(QStringLiteral("coversAction"))->isEnabled());
    EXPECT_TRUE(page->orderMenu()->findChild<QAction*>(QStringLiteral("cancelOrderAction"))->isEnabled());
}

TEST_F(OrderPageTest, PendingLinesMoveByOneUnitAndTheTransferOffersFreeTables)
{
    // Four seats for a party of two, so the transfer below raises no question about the seats.
    const QString t3 = service().createTable(session(), QStringLiteral("T3"), 4, std::nullopt).id;
    // Keeps T2 busy. With T1 being the order's own table, the dialog has only T3 and the take-away
    // to offer.
    service().openOrder(session(), 2, m_t2);
    const RestaurantOrder order = service().openOrder(session(), 2, m_t1);
    const RestaurantOrderItem line = service().addItem(session(), order.id, m_steak);
    auto* page = showPage(new OrderPage(context(), order.id));
    page->ticket()->lineButton(line.id, QStringLiteral("addOneButton"))->click();
    // Waits on the page's own copy of the order, so the next click starts from a page that already
    // holds two units.
    ASSERT_TRUE(waitUntil([&] { return page->detail() && page->detail()->items.at(0).quantity == 2000; }));
    page->ticket()->lineButton(line.id, QStringLiteral("removeOneButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return db().restaurantOrderItems().findById(line.id)->quantity == 1000; }));

    answerNextDialog([&](QWidget* dialog) {
        auto* transfer = qobject_cast<TransferDialog*>(dialog);
        ASSERT_NE(transfer, nullptr);
        QStringList options;
        for (QPushButton* option : transfer->options())
            options << option->text();
        EXPECT_EQ(options, (QStringList { QStringLiteral("Table T3"), QStringLiteral("À emporter") }));
        transfer->options()[0]->click();
    });
    // The call returns once the dialog has been answered, so the table and the notice can be
    // checked straight away.
    page->transfer();
    EXPECT_EQ(db().restaurantOrders().findById(order.id)->tableId, std::optional<QString>(t3));
    EXPECT_EQ(noticeText(), QStringLiteral("Commande transférée."));
}

// The party of 3 at T1 (4 seats) raised to 6 covers, then moved to T2 (2 seats): each is asked
// about; declined, nothing changes (the covers' prompt stays open with what was typed); confirmed,
// it is written.
TEST_F(OrderPageTest, TheCoversAndTheTransferAskAboutTheSeats)
{
    const RestaurantOrder order = service().openOrder(session(), 3, m_t1);
    auto* page = showPage(new OrderPage(context(), order.id));
    // Collects the text of each question asked, in order, for the single comparison at the end of
    // the test.
    QStringList asked;
    bool stayedOpen = false;
    answerNextDialog([&](QWidget* prompt) {
        QLineEdit* field = prompt->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->setText(QStringLiteral("6"));
        // Registered before Return because that key raises the question while it is being handled.
        answerNextQuestion(false, &asked);
        QTest::keyClick(field, Qt::Key_Return);
        // Noted inside the callback, while the prompt still exists, and checked after it has
        // closed.
        stayedOpen = prompt->isVisible() && field->text() == QStringLiteral("6");
        EXPECT_EQ(db().restaurantOrders().findById(order.id)->covers, 3);
        // The same prompt is confirmed again without retyping, which works only because it kept
        // the 6.
        answerNextQuestion(true, &asked);
        QTest::keyClick(field, Qt::Key_Return);
    });
    page->changeCovers();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(db().restaurantOrders().findById(order.id)->covers, 6);

    // Registers the choice of T2 and the yes or no to the seats question, then opens the transfer
    // dialog. T2 must be the first option, since the click goes to the front one.
    const auto transferTo = [&](bool yes) {
        answerNextDialog([&, yes](QWidget* dialog) {
            auto* transfer = qobject_cast<TransferDialog*>(dialog);
            ASSERT_NE(transfer, nullptr);
            ASSERT_EQ(transfer->options().front()->text(), QStringLiteral("Table T2 — Salle"));
            answerNextQuestion(yes, &asked);
            transfer->options().front()->click();
        });
        page->transfer();
    };
    transferTo(false);
    EXPECT_EQ(db().restaurantOrders().findById(order.id)->tableId, std::optional<QString>(m_t1));
    transferTo(true);
    EXPECT_EQ(db().restaurantOrders().findById(order.id)->tableId, std::optional<QString>(m_t2));
    // Each sentence is expected twice, for the refusal and then the confirmation. The second one
    // says 6 covers because the new number was written before the transfers.
    const QString covers = QStringLiteral("La table T1 compte 4 places : passer à 6 couverts ?");
    const QString seats = QStringLiteral("La table T2 compte 2 places : y transférer 6 couverts ?");
    EXPECT_EQ(asked, (QStringList { covers, covers, seats, seats }));
}

// « Ouvrir la table » clicked twice: the first click opens the order, the second lands on the dish
// under the pointer and adds nothing. Once the pointer has moved, or the settling time has passed,
// a click on a dish adds it.
TEST_F(OrderPageTest, ADoubleClickOnOpenTheTableAddsNoDish)
{
    // Where the order's first dish will lie: the same page, drawn for another order.
    QPoint firstDish;
    {
        // A take-away order, so T1 stays free for the floor page that follows.
        auto* drawn = showPage(new OrderPage(context(), service().openOrder(session(), 1, std::nullopt).id));
        ASSERT_FALSE(drawn->tiles().isEmpty());
        MenuTile* first = drawn->tiles().front();
        firstDish = first->mapToGlobal(first->rect().center());
    }
    auto* floor = showPage(new FloorPage(context()));
    // A guarded pointer: it is null until the queued call shows the page, and becomes null again
    // if the page is deleted.
    QPointer<OrderPage> page;
    QPoint pointer;
    QObject::connect(&context().navigation(), &NavigationRequests::requested, m_window.get(), [&](const QString& location) {
        const QString id = location.section(QLatin1Char('/'), -1);
        // Queued, so the page is built once the event loop runs again and not while the navigation
        // signal is still being handled. The id is copied because it is local to the slot, which
        // has returned by then.
        QMetaObject::invokeMethod(
            m_window.get(), [&, id] { page = showPage(new OrderPage(context(), id)); }, Qt::QueuedConnection);
    });
    TableCard* t1 = nullptr;
    for (TableCard* card : floor->cards())
        if (card->floorTable().table.id == m_t1)
            t1 = card;
    ASSERT_NE(t1, nullptr);
    answerNextDialog([&](QWidget* dialog) {
        auto* covers = qobject_cast<CoversDialog*>(dialog);
        ASSERT_NE(covers, nullptr);
        // The dialog's button over the place of the first dish, the pointer on it.
        QPushButton* open = covers->openButton();
        // Shifts the dialog by the gap between the two centres. With the dish at (300, 200) and
        // the button at (500, 400), the dialog moves by (-200, -200) and the button covers the
        // dish.
        covers->move(covers->pos() + firstDish - open->mapToGlobal(open->rect().center()));
        QCoreApplication::processEvents();
        // Measured again after the move instead of reusing firstDish, so the click and the later
        // checks use the place the button really has.
        pointer = open->mapToGlobal(open->rect().center());
        QCursor::setPos(pointer);
        QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
    });
    tap(t1);
    ASSERT_TRUE(waitUntil([&] { return page != nullptr && page->isVisible(); }));
    ASSERT_FALSE(page->tiles().isEmpty());
    MenuTile* dish = page->tiles().front();
    // Without this, the clicks below could miss the dish and the count of zero lines would prove
    // nothing.
    ASSERT_TRUE(QRect(dish->mapToGlobal(QPoint(0, 0)), dish->size()).contains(pointer));
    const QString orderId = page->orderId();
    const auto lines = [&] { return service().orderDetail(orderId)->items.size(); };

    // The second click of the double click, as the system sends it, then a slower one.
    QTest::mouseDClick(dish, Qt::LeftButton, {}, dish->mapFromGlobal(pointer));
    QTest::mouseRelease(dish, Qt::LeftButton, {}, dish->mapFromGlobal(pointer));
    QTest::mouseClick(dish, Qt::LeftButton, {}, dish->mapFromGlobal(pointer));
    QCoreApplication::processEvents();
    // Even the separate click adds nothing: the pointer has not moved and the test's clock has not
    // advanced.
    EXPECT_EQ(lines(), 0u);
    EXPECT_TRUE(page->pointerGuard()->armed());

    // The pointer moved: the click goes through.
    const QPoint moved = dish->rect().center() + QPoint(20, 10);
    // Moving the pointer 20 to the right and 10 down releases the guard, although the clock still
    // shows the same time.
    QTest::mouseMove(dish, moved);
    QTest::mouseClick(dish, Qt::LeftButton, {}, moved);
    ASSERT_TRUE(waitUntil([&] { return lines() == 1u; }));
    EXPECT_FALSE(page->pointerGuard()->armed());

    // Armed again where the pointer stands, the settling time gone by: the click goes through.
    page->pointerGuard()->arm();
    // The clock is set forward, so nothing sleeps. Exactly the settling time has gone by, which
    // shows that the limit itself counts as passed.
    m_clock.fixAt(m_now.addMSecs(PointerGuard::settleMs()));
    QTest::mouseClick(dish, Qt::LeftButton, {}, dish->mapFromGlobal(QCursor::pos()));
    // The second unit joins the pending line without a note, so the quantity is checked and not
    // the number of lines.
    EXPECT_TRUE(waitUntil([&] { return service().orderDetail(orderId)->items.front().quantity == 2000; }));
    // The pointer outlives the test, so it is taken off the place of the dish.
    QCursor::setPos(QPoint(0, 0));
}

// At 1366 × 768 the list of lines shows each line as it is added, the fourteenth included.
TEST_F(OrderPageTest, TheListShowsEachLineAsItIsAdded)
{
    m_window->resize(1366, 768);
    // Twelve dishes on top of the four already offered give enough for fourteen lines. The number
    // is padded to two digits, "Plat 01" to "Plat 12".
    for (int i = 1; i <= 12; ++i)
        addProduct(QStringLiteral("Plat %1").arg(i, 2, 10, QLatin1Char('0')), 1000 + i, m_grill);
    const RestaurantOrder order = service().openOrder(session(), 2, m_t1);
    QCursor::setPos(QPoint(0, 0));
    auto* page = showPage(new OrderPage(context(), order.id));
    // True only when the whole row lies inside the visible area: a row cut at the edge counts as
    // hidden, and so does a line that has no row yet.
    const auto inView = [&](const QString& lineId) {
        QWidget* row = page->ticket()->lineRowOf(lineId);
        if (!row)
            return false;
        QWidget* viewport = page->ticket()->lineList()->viewport();
        return viewport->rect().contains(QRect(row->mapTo(viewport, QPoint(0, 0)), row->size()));
    };
    const QList<MenuTile*> tiles = page->tiles();
    ASSERT_GE(tiles.size(), 14);
    for (int i = 0; i < 14; ++i) {
        SCOPED_TRACE(i);
        const QString name = tiles.at(i)->product().name;
        tap(tile(page, name));
        // The new line must be listed before its id is read, and new lines come last.
        ASSERT_TRUE(waitUntil([&] { return page->ticket()->lineIds().size() == i + 1; }));
        const QString added = page->ticket()->lineIds().back();
        // Polled separately, since the row can be listed before the list has scrolled to it.
        EXPECT_TRUE(waitUntil([&] { return inView(added); }));
    }
    // Proves that the lines overflow the list. If they all fitted, the checks above would pass
    // without any scrolling.
    EXPECT_GT(page->ticket()->lineList()->verticalScrollBar()->value(), 0);
    // A line grown again is shown too.
    const QString first = page->ticket()->lineIds().front();
    // This tap adds no row: it raises the first line, which lies above the visible part, so the
    // list has to scroll back up.
    tap(tile(page, tiles.front()->product().name));
    EXPECT_TRUE(waitUntil([&] { return inView(first); }));
}

TEST_F(OrderPageTest, OrderScreenScreenshots)
{
    const RestaurantOrder order = service().openOrder(session(), 3, m_t1);
    service().addItem(session(), order.id, m_steak, QStringLiteral("saignant"));
    service().addItem(session(), order.id, m_soda);
    service().sendToKitchen(session(), order.id);
    // Added after the send, so the picture shows lines already in the kitchen beside one still
    // pending.
    service().addItem(session(), order.id, m_bread);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the page is built, so its texts are created in that language.
        I18n::setCurrent(language);
        auto* page = showPage(new OrderPage(context(), order.id));
        saveScreenshot(page, language == AppLanguage::fr ? QStringLiteral("order_fr.png") : QStringLiteral("order_en.png"));
    }
}

} // namespace
