// A waiter's service on the real screens, by keyboard and touch: a table opened from the floor with
// its covers typed, dishes found by the menu's search with a note for the kitchen, the order sent,
// one dish paid apart in the split bill, the rest carried to a hotel guest's room. After every
// dialog, and after the ticket that held the keyboard is drawn again, the keyboard is back in the
// menu's search, where the next dish is typed.

#include "restaurant_ui_test.h"

#include "features/restaurant/presentation/pages/floor_page.h"
#include "features/restaurant/presentation/pages/order_page.h"
#include "features/restaurant/presentation/widgets/covers_dialog.h"
#include "features/restaurant/presentation/widgets/guest_list_dialog.h"
#include "features/restaurant/presentation/widgets/menu_tile.h"
#include "features/restaurant/presentation/widgets/order_ticket.h"
#include "features/restaurant/presentation/widgets/split_dialog.h"
#include "features/restaurant/presentation/widgets/table_card.h"

#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "core/providers/navigation_requests.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QTest>

namespace {

class RestaurantKeyboardDayTest : public RestaurantUiTest
{
protected:
    void SetUp() override
    {
        RestaurantUiTest::SetUp();
        QObject::connect(&context().navigation(), &NavigationRequests::requested, m_window.get(),
                         [this](const QString& location) { m_asked << location; });
    }

    void TearDown() override
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                dialog->reject();
        RestaurantUiTest::TearDown();
    }

    static MenuTile* tile(OrderPage* page, const QString& name)
    {
        for (MenuTile* shown : page->tiles())
            if (shown->product().name == name)
                return shown;
        return nullptr;
    }

    static void closeSaleDetails()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* detail = qobject_cast<SaleDetailDialog*>(top); detail && detail->isVisible())
                detail->close();
    }

    QStringList m_asked;
};

TEST_F(RestaurantKeyboardDayTest, AfterEveryDialogTheKeyboardIsBackInTheMenuSearch)
{
    addStay(QStringLiteral("12"), QStringLiteral("M. Kamga"));
    auto* floor = showPage(new FloorPage(context()));
    TableCard* t1 = nullptr;
    for (TableCard* card : floor->cards())
        if (card->floorTable().table.id == m_t1)
            t1 = card;
    ASSERT_NE(t1, nullptr);
    answerNextDialog([](QWidget* dialog) {
        ASSERT_NE(qobject_cast<CoversDialog*>(dialog), nullptr);
        QTest::keyClick(dialog, Qt::Key_2);
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    tap(t1);
    ASSERT_TRUE(waitUntil([&] { return !m_asked.isEmpty(); }));
    ASSERT_EQ(m_asked.size(), 1);
    const QString orderId = m_asked.takeFirst().section(QLatin1Char('/'), -1);

    auto* page = showPage(new OrderPage(context(), orderId));
    QLineEdit* search = page->searchField();
    search->setFocus();
    // Where the keys go once the window is active again: offscreen, closing a dialog does not
    // always give the activation back as a window manager does.
    const auto keyboardInSearch = [&] { return search->window()->focusWidget() == search; };

    // A dish with a note for the kitchen: the note's prompt gives the keyboard back.
    QTest::keyClicks(search, QStringLiteral("ste"));
    ASSERT_NE(tile(page, QStringLiteral("Steak frites")), nullptr);
    answerNextDialog([](QWidget* prompt) {
        QLineEdit* field = prompt->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, QStringLiteral("saignant"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    tap(tile(page, QStringLiteral("Steak frites")), MenuTile::longPress + 50);
    EXPECT_TRUE(keyboardInSearch());
    QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(search, QStringLiteral("sod"));
    ASSERT_NE(tile(page, QStringLiteral("Soda")), nullptr);
    tap(tile(page, QStringLiteral("Soda")));
    ASSERT_TRUE(waitUntil([&] { return page->ticket()->lineIds().size() == 2; }));

    // Sent from its button: the ticket drawn again keeps no keyboard of its own.
    press(page->ticket()->sendButton());
    ASSERT_TRUE(waitUntil([&] { return page->ticket()->sendButton()->text() == QStringLiteral("Cuisine à jour"); }));
    EXPECT_TRUE(waitUntil(keyboardInSearch));

    // The steak paid apart by card, from the split bill.
    const OrderDetail detail = *service().orderDetail(orderId);
    const QString sodaLine = detail.items[1].id;
    answerNextDialog([&](QWidget* dialog) {
        auto* split = qobject_cast<SplitDialog*>(dialog);
        ASSERT_NE(split, nullptr);
        split->lineBox(sodaLine)->click();
        answerNextDialog([](QWidget* opened) {
            auto* payment = qobject_cast<PaymentDialog*>(opened);
            ASSERT_NE(payment, nullptr);
            for (QLineEdit* field : payment->findChildren<QLineEdit*>())
                if (field->objectName().startsWith(QStringLiteral("paymentField_")))
                    field->clear();
            QLineEdit* card = payment->findChild<QLineEdit*>(QStringLiteral("paymentField_card"));
            ASSERT_NE(card, nullptr);
            card->setFocus();
            QTest::keyClicks(card, QStringLiteral("5000"));
            QTest::keyClick(card, Qt::Key_Return);
        });
        split->payButton()->click();
    });
    press(page->ticket()->billButton());
    closeSaleDetails();
    ASSERT_TRUE(waitUntil([&] { return page->ticket()->billedLabel() != nullptr; }));
    EXPECT_TRUE(waitUntil(keyboardInSearch));

    // The soda carried to room 12.
    answerNextDialog([](QWidget* dialog) {
        auto* split = qobject_cast<SplitDialog*>(dialog);
        ASSERT_NE(split, nullptr);
        ASSERT_NE(split->roomButton(), nullptr);
        answerNextDialog([](QWidget* list) {
            auto* guests = qobject_cast<GuestListDialog*>(list);
            ASSERT_NE(guests, nullptr);
            ASSERT_EQ(guests->options().size(), 1u);
            guests->options()[0]->click();
        });
        split->roomButton()->click();
    });
    press(page->ticket()->billButton());
    EXPECT_EQ(noticeText(), QStringLiteral("Addition portée sur la chambre 12."));
    EXPECT_EQ(service().orderDetail(orderId)->order.status, QStringLiteral("billed"));
    EXPECT_EQ(count(QStringLiteral("hotel_charges")), 1);
    EXPECT_TRUE(keyboardInSearch());
}

} // namespace
