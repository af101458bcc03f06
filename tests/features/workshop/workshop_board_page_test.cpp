// The workshop board offscreen: each status in its column with its count, "—" in an empty
// column, the subtitle with the late count, a card's title and a card opening its order.

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/presentation/pages/workshop_board_page.h"

#include "core/database/generated/catalog_tables.h"
#include "core/i18n/app_language.h"
#include "core/database/generated/partner_tables.h"
#include "core/providers/navigation_requests.h"
#include "core/utils/ids.h"

#include "support/fixtures/accounts_ui_test.h"
#include "support/fixed_clock.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QMouseEvent>
#include <QTest>

namespace {

// Every test starts from the same shop with one customer and one labour service; the orders
// themselves come from orderIn. The tests check the page through its subtitle, its columnTexts and
// the card frames found among its children.
class WorkshopBoardPageTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        // The session is cut down to three rights, so creating, quoting, starting and completing
        // orders here all run without the rest of the administrator's rights.
        narrowSessionTo({ QStringLiteral("workshop.view"), QStringLiteral("workshop.create"), QStringLiteral("workshop.validate") });
        const QString shop = session().establishment.id;
        m_customer = db().customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Jean Mbarga"))).id;
        ProductsCompanion labour = ProductsCompanion::insert(newId(), shop, QStringLiteral("Main-d'œuvre"));
        labour.salePrice = 10000;
        // Labour is not stockable, so an order can be filled and completed although this fixture
        // receives no stock.
        labour.isStockable = false;
        labour.productType = QStringLiteral("service");
        m_labour = db().products().insertReturning(labour).id;
    }

    // Creates an order and takes it to `status` by the same service calls the application uses. A
    // completed order goes through start first, since both conditions match it; open needs no
    // step. A status other than these four would leave the order open without an error. The
    // returned value is the one createOrder gave, so its id is good but its status is still that
    // of a new order.
    WorkOrder orderIn(const QString& status, const std::optional<QString>& promised = std::nullopt)
    {
        WorkshopService& service = context().service<WorkshopService>();
        // Received at the start of the month, so that any day of it may have been promised.
        m_clock.fixAt(QDateTime(QDate(2026, 3, 1), QTime(8, 0)));
        const WorkOrder order = service.createOrder(
            session(), { .customerId = m_customer, .description = QStringLiteral("Révision"), .promisedDay = promised });
        // Back to the tenth before the remaining steps: this is the day the board compares
        // promises with.
        m_clock.fixAt(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        service.addItem(session(), order.id, m_labour, 1000, std::nullopt);
        if (status == WorkOrderStatus::quoted)
            service.issueQuote(session(), order.id);
        if (status == WorkOrderStatus::inProgress || status == WorkOrderStatus::completed)
            service.start(session(), order.id);
        if (status == WorkOrderStatus::completed)
            service.complete(session(), order.id);
        return order;
    }

    // Built with the fixture, before SetUp runs, so the seeding already happens at the held time.
    FixedClock m_clock { QDateTime(QDate(2026, 3, 10), QTime(10, 0)) };
    QString m_customer;
    QString m_labour;
};

TEST_F(WorkshopBoardPageTest, AnEmptyWorkshop)
{
    auto* page = showPage(new WorkshopBoardPage(context()));
    EXPECT_EQ(page->subtitle(), QStringLiteral("0 ordre(s) de travail en atelier"));
    const QList<QStringList> columns = page->columnTexts();
    // Asserted rather than expected, because the lines below index the list up to 3.
    ASSERT_EQ(columns.size(), 4);
    EXPECT_EQ(columns[0], QStringList { QStringLiteral("Reçus (0)") });
    EXPECT_EQ(columns[3], QStringList { QStringLiteral("Terminés — à livrer (0)") });
}

TEST_F(WorkshopBoardPageTest, ColumnsCountsLateOrdersAndOpening)
{
    // Against 10 March, the orders promised for 9 March (in progress) and 1 March (open) are late.
    // The one promised for the tenth itself is not, nor are those without a promise. That gives 2
    // late out of 7, spread over the columns as 3, 2, 1 and 1.
    const WorkOrder late = orderIn(WorkOrderStatus::inProgress, QStringLiteral("2026-03-09"));
    orderIn(WorkOrderStatus::open, QStringLiteral("2026-03-01"));
    orderIn(WorkOrderStatus::quoted);
    orderIn(WorkOrderStatus::completed, QStringLiteral("2026-03-01"));
    orderIn(WorkOrderStatus::open);
    orderIn(WorkOrderStatus::open, QStringLiteral("2026-03-10"));
    orderIn(WorkOrderStatus::quoted);
    auto* page = showPage(new WorkshopBoardPage(context()));
    EXPECT_EQ(page->subtitle(), QStringLiteral("7 ordre(s) de travail en atelier — 2 en retard"));
    const QList<QStringList> columns = page->columnTexts();
    EXPECT_EQ(columns[0].first(), QStringLiteral("Reçus (3)"));
    EXPECT_EQ(columns[1].first(), QStringLiteral("Devis remis (2)"));
    EXPECT_EQ(columns[2], (QStringList { QStringLiteral("En cours (1)"), QStringLiteral("Jean Mbarga (en retard)") }));
    // A completed order due earlier is not late.
    EXPECT_EQ(columns[3], (QStringList { QStringLiteral("Terminés — à livrer (1)"), QStringLiteral("Jean Mbarga") }));

    // A change is on the board once committed: the late order finished moves to the fourth column.
    context().service<WorkshopService>().complete(session(), late.id);
    ASSERT_TRUE(waitUntil([&] { return page->columnTexts()[3].first() == QStringLiteral("Terminés — à livrer (2)"); }));
    // Still in the workshop until delivered, and no longer late.
    EXPECT_EQ(page->subtitle(), QStringLiteral("7 ordre(s) de travail en atelier — 1 en retard"));

    QString asked;
    // The click is observed through the navigation request, which carries the route as text, so no
    // order page has to be opened.
    QObject::connect(&context().navigation(), &NavigationRequests::requested, page, [&](const QString& to) { asked = to; });
    // The cards of the new drawing are shown by the event loop.
    QList<QFrame*> cards;
    // The list is emptied at each try, so that it holds no pointer to a card deleted between two
    // tries. Frames with another role and cards not shown are passed over.
    ASSERT_TRUE(waitUntil([&] {
        cards.clear();
        for (QFrame* frame : page->findChildren<QFrame*>())
            if (frame->property("role") == QStringLiteral("card") && frame->isVisibleTo(page))
                cards << frame;
        return !cards.isEmpty();
    }));
    QTest::mouseClick(cards.first(), Qt::LeftButton);
    // Only the start of the route is checked, because the first frame found may belong to any of
    // the seven orders.
    EXPECT_TRUE(asked.startsWith(QStringLiteral("/workshop/order/")));
}

// Redrawing is detected by identity: a card left alone is still the same QFrame object, while a
// redrawn one is a new object for the same order id.
TEST_F(WorkshopBoardPageTest, AChangeRedrawsOnlyTheCardsItChanged)
{
    const WorkOrder working = orderIn(WorkOrderStatus::inProgress);
    const WorkOrder other = orderIn(WorkOrderStatus::inProgress);
    const WorkOrder received = orderIn(WorkOrderStatus::open);
    auto* page = showPage(new WorkshopBoardPage(context()));
    // Finds the card drawn now for an order, or null if there is none. Hidden frames are skipped,
    // since a card taken off the board can still be a child of the page.
    const auto cardOf = [&](const QString& id) -> QFrame* {
        for (QFrame* frame : page->findChildren<QFrame*>())
            if (frame->property("orderId") == id && !frame->isHidden())
                return frame;
        return nullptr;
    };
    // QPointer turns null when its card is deleted. A new card placed at the same address would
    // therefore still compare as different, which a plain pointer would miss.
    QPointer<QFrame> workingCard = cardOf(working.id);
    QPointer<QFrame> otherCard = cardOf(other.id);
    QPointer<QFrame> receivedCard = cardOf(received.id);
    ASSERT_TRUE(workingCard && otherCard && receivedCard);

    // A task added to one order: its card shows "0/1", the others are left as they were.
    context().service<WorkshopService>().addTask(session(), working.id, std::nullopt, QStringLiteral("Vidanger"));
    // The card may be absent for a moment during the redraw, so its presence is tested before the
    // comparison.
    ASSERT_TRUE(waitUntil([&] { return cardOf(working.id) && cardOf(working.id) != workingCard; }));
    EXPECT_TRUE(cardOf(working.id)->findChild<QLabel*>() != nullptr);
    bool counted = false;
    for (QLabel* label : cardOf(working.id)->findChildren<QLabel*>())
        counted = counted || label->text() == QStringLiteral("0/1");
    EXPECT_TRUE(counted);
    EXPECT_EQ(cardOf(other.id), otherCard.data());
    EXPECT_EQ(cardOf(received.id), receivedCard.data());

    // An order that changes column redraws both columns, in their new order.
    context().service<WorkshopService>().complete(session(), other.id);
    ASSERT_TRUE(waitUntil([&] { return page->columnTexts()[3].first() == QStringLiteral("Terminés — à livrer (1)"); }));
    // The order left in this column has no promised day, so its text is the bare customer name.
    EXPECT_EQ(page->columnTexts()[2], (QStringList { QStringLiteral("En cours (1)"), QStringLiteral("Jean Mbarga") }));
    EXPECT_EQ(cardOf(received.id), receivedCard.data());
}

TEST_F(WorkshopBoardPageTest, TheBoardInEnglish)
{
    // Set before the page is built, so that its texts are made in English from the start.
    I18n::setCurrent(AppLanguage::en);
    orderIn(WorkOrderStatus::open, QStringLiteral("2026-03-01"));
    orderIn(WorkOrderStatus::completed);
    auto* page = showPage(new WorkshopBoardPage(context()));
    EXPECT_EQ(page->subtitle(), QStringLiteral("2 work order(s) in the workshop — 1 late"));
    const QList<QStringList> columns = page->columnTexts();
    ASSERT_EQ(columns.size(), 4);
    // The column titles are shown as written in both languages.
    EXPECT_EQ(columns[0].first(), QStringLiteral("Reçus (1)"));
    EXPECT_EQ(columns[1].first(), QStringLiteral("Devis remis (0)"));
    EXPECT_EQ(columns[2].first(), QStringLiteral("En cours (0)"));
    EXPECT_EQ(columns[3].first(), QStringLiteral("Terminés — à livrer (1)"));
    // The language is shared by the whole process, so French is put back for the tests that
    // follow.
    I18n::setCurrent(AppLanguage::fr);
}

} // namespace
