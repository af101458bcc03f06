// The workshop's lists when a watched statement can no longer run after a change: the board,
// the order list, the tasks screen and the asset list each show "Erreur : {a}" in place of what
// they listed, and the controls above stay usable.

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/presentation/pages/work_orders_page.h"
#include "features/workshop/presentation/pages/workshop_assets_page.h"
#include "features/workshop/presentation/pages/workshop_board_page.h"
#include "features/workshop/presentation/pages/workshop_tasks_page.h"

#include "core/database/generated/partner_tables.h"
#include "core/utils/ids.h"

#include "workshop_ui_test.h"

#include <QLineEdit>

namespace {

class WorkshopReadFailureTest : public WorkshopUiTest
{
};

TEST_F(WorkshopReadFailureTest, EveryListShowsTheFailureOfItsWatchedRead)
{
    const QString shop = session().establishment.id;
    const QString customer = db().customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Jean Mbarga"))).id;
    service().createAsset(session(), { .customerId = customer, .label = QStringLiteral("Toyota Corolla") });
    const WorkOrder order = service().createOrder(session(), { .customerId = customer, .description = QStringLiteral("Vidange") });
    service().addTask(session(), order.id, std::nullopt, QStringLiteral("Vidanger"));

    // The four screens open side by side, each following its own watched read.
    auto* board = new WorkshopBoardPage(context(), m_window.get());
    auto* list = new WorkOrdersPage(context(), m_window.get());
    auto* tasks = new WorkshopTasksPage(context(), m_window.get());
    auto* assets = showPage(new WorkshopAssetsPage(context()));
    ASSERT_TRUE(board->failureText().isEmpty());
    ASSERT_EQ(list->rowTexts().size(), 1);
    ASSERT_TRUE(tasks->failureText().isEmpty());
    ASSERT_EQ(assets->entries().size(), 1U);

    // Every one of these statements reads the assets: once their table is gone, the next change
    // of an order makes each re-run fail.
    db().customStatement(QStringLiteral("ALTER TABLE workshop_assets RENAME TO workshop_assets_gone"));
    db().customStatement(QStringLiteral("UPDATE work_orders SET description = 'Vidange et filtre' WHERE id = ?"), { order.id });

    const auto failure = [](const QString& text) { return text.startsWith(QStringLiteral("Erreur : ")); };
    ASSERT_TRUE(waitUntil([&] { return failure(board->failureText()); })) << board->failureText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return list->rowTexts().size() == 1 && failure(list->rowTexts().front()); }))
        << list->rowTexts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(waitUntil([&] { return failure(tasks->failureText()); }));
    ASSERT_TRUE(waitUntil([&] { return assets->rowTexts().size() == 1 && failure(assets->rowTexts().front()); }))
        << assets->rowTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(list->searchField()->isEnabled());
    EXPECT_TRUE(assets->searchField()->isEnabled());
}

} // namespace
