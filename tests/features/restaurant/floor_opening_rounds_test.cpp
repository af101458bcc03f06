// Tables opened from the floor inside the whole application, as a waiter does all evening: a
// click on a free table, the covers dialog cancelled, the table clicked again, the floor drawn
// anew while the dialog is open (its periodic redraw, or another waiter's order), « Ouvrir la
// table » by Enter or by a click, the order screen shown by the router, back to the floor, the
// order cancelled so that the table is free for the next round. A hundred rounds.

#include "support/database_test.h"
#include "support/installation.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "app/app.h"
#include "app/app_composition.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/pages/floor_page.h"
#include "features/restaurant/presentation/pages/order_page.h"
#include "features/restaurant/presentation/widgets/covers_dialog.h"
#include "features/restaurant/presentation/widgets/table_card.h"

#include "core/database/generated/restaurant_tables.h"
#include "core/i18n/app_language.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/router/app_router.h"
#include "modules/modules.h"
#include "shared/widgets/notices.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace {

class FloorOpeningRoundsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        useApplicationTheme();
        m_adminId = setUpInstallation(*m_database, buildModuleRegistry(), { QStringLiteral("restaurant") });
        m_context = composeApplication(std::move(m_database), directories(), QString::fromLatin1(key), buildModuleRegistry(), true);
        m_app = std::make_unique<OstrelApp>(*m_context);
        m_app->resize(1366, 768);
        m_app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_app.get()));
        seedSession(*m_context, m_adminId);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(waitUntil([&] { return m_context->enabledModules().codes().has_value(); }));
        const AppSession& session = m_context->requireSession();
        m_tables = { service().createTable(session, QStringLiteral("T1"), 4, std::nullopt).id,
                     service().createTable(session, QStringLiteral("T2"), 2, std::nullopt).id };
        m_app->router().go(QStringLiteral("/restaurant"));
    }

    void TearDown() override
    {
        clearNotices();
        m_app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_context.reset();
        I18n::setCurrent(AppLanguage::fr);
    }

    RestaurantService& service() { return m_context->service<RestaurantService>(); }

    template <typename Page>
    Page* shown()
    {
        for (Page* page : m_app->findChildren<Page*>())
            if (page->isVisible())
                return page;
        return nullptr;
    }

    // The card of `tableId` on the floor on view, or null.
    TableCard* card(const QString& tableId)
    {
        FloorPage* floor = shown<FloorPage>();
        if (!floor)
            return nullptr;
        for (TableCard* each : floor->cards())
            if (each->floorTable().table.id == tableId && each->isVisible())
                return each;
        return nullptr;
    }

    std::optional<RestaurantOrder> openOrderOf(const QString& tableId)
    {
        return m_context->database().restaurantOrders().selectOne(QStringLiteral("table_id = ? AND status = 'open'"), { tableId });
    }

    QString m_adminId;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<OstrelApp> m_app;
    QStringList m_tables;
};

TEST_F(FloorOpeningRoundsTest, AHundredTablesOpenedFromTheFloorByEnterAndByClick)
{
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        const QString table = m_tables.at(round % 2);
        const bool byEnter = round % 4 < 2;
        ASSERT_TRUE(waitUntil([&] { return card(table) != nullptr; }));

        // Cancelled first: nothing opens, the floor stays.
        bool cancelled = false;
        answerNextDialog([&](QWidget* dialog) {
            ASSERT_NE(qobject_cast<CoversDialog*>(dialog), nullptr);
            auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
            ASSERT_NE(cancel, nullptr);
            QTest::mouseClick(cancel, Qt::LeftButton);
            cancelled = true;
        });
        QTest::mouseClick(card(table), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return cancelled && !QApplication::activeModalWidget(); }));
        EXPECT_FALSE(openOrderOf(table).has_value());

        // Reopened: the floor is drawn again behind the dialog before « Ouvrir la table ».
        bool answered = false;
        answerNextDialog([&](QWidget* dialog) {
            auto* covers = qobject_cast<CoversDialog*>(dialog);
            ASSERT_NE(covers, nullptr);
            FloorPage* floor = shown<FloorPage>();
            ASSERT_NE(floor, nullptr);
            if (round % 3 == 0)
                service().openOrder(m_context->requireSession(), 1, std::nullopt);  // another waiter's takeaway
            else
                floor->redraw();  // the periodic redraw
            waitUntil([&] { return floor->cards().size() == 2 && floor->cards().first()->isVisible(); }, std::chrono::seconds(5));
            QTest::keyClick(covers, Qt::Key_2);
            if (byEnter)
                QTest::keyClick(covers, Qt::Key_Return);
            else
                QTest::mouseClick(covers->openButton(), Qt::LeftButton);
            answered = true;
        });
        QTest::mouseClick(card(table), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return answered && shown<OrderPage>() != nullptr; }));
        const std::optional<RestaurantOrder> order = openOrderOf(table);
        ASSERT_TRUE(order.has_value());
        EXPECT_EQ(order->covers, 2);
        EXPECT_EQ(m_app->router().location(), QStringLiteral("/restaurant/order/") + order->id);

        // Back to the floor, the order cancelled there from the service so that the table is free again.
        auto* back = shown<OrderPage>()->findChild<QPushButton*>(QStringLiteral("floorButton"));
        ASSERT_NE(back, nullptr);
        QTest::mouseClick(back, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return shown<FloorPage>() != nullptr; }));
        service().cancelOrder(m_context->requireSession(), order->id, QStringLiteral("Client parti"));
        ASSERT_TRUE(waitUntil([&] { return card(table) && !card(table)->floorTable().order; }));
    }
    EXPECT_EQ(m_context->database().restaurantOrders().select(QStringLiteral("table_id IS NOT NULL AND status = 'cancelled'")).size(), 100u);
}

} // namespace
