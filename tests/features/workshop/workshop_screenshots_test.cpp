// Pictures of the workshop screens for review, in French and English, on one garage: an order
// quoted, one in progress with its tasks and a deposit, one delivered, one received late and one
// completed; the order page in each of the first three states, the reception, line, deposit,
// asset and task dialogs, the board, the order list, the asset list and history and the tasks.

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/presentation/pages/work_order_page.h"
#include "features/workshop/presentation/pages/work_orders_page.h"
#include "features/workshop/presentation/pages/workshop_assets_page.h"
#include "features/workshop/presentation/pages/workshop_board_page.h"
#include "features/workshop/presentation/pages/workshop_tasks_page.h"
#include "features/workshop/presentation/widgets/asset_dialog.h"
#include "features/workshop/presentation/widgets/asset_history_dialog.h"
#include "features/workshop/presentation/widgets/item_dialog.h"
#include "features/workshop/presentation/widgets/task_dialog.h"
#include "features/workshop/presentation/widgets/work_order_dialog.h"
#include "features/workshop/presentation/widgets/work_order_flows.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"
#include "features/inventory/data/inventory_service.h"

#include "workshop_ui_test.h"

#include "support/fixed_clock.h"
#include "support/screenshots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace {

// One garage seeded once per test and photographed in both languages. SetUp brings five orders to
// different states through the service, `page` photographs full screens, and the dialog test shows
// each dialog over the same window. The service and the card payment method come from the base
// fixture.
class WorkshopScreenshotsTest : public WorkshopUiTest
{
protected:
    void SetUp() override
    {
        WorkshopUiTest::SetUp();
        const QString shop = session().establishment.id;
        CustomersCompanion jean = CustomersCompanion::insert(newId(), shop, QStringLiteral("Jean Mbarga"));
        jean.phone = QStringLiteral("699 00 11 22");
        m_jean = db().customers().insertReturning(jean).id;
        m_awa = db().customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Awa Ndiaye"))).id;
        m_part = product(QStringLiteral("Filtre à huile"), 5000, true);
        m_pads = product(QStringLiteral("Plaquettes de frein"), 18000, true);
        m_labour = product(QStringLiteral("Main-d'œuvre"), 10000, false);
        // Quantities are in thousandths: 20000 is twenty units, enough for the filters and pads
        // put on the orders below.
        InventoryService(db()).receive(session(), m_part, 20000, 2000, QStringLiteral("Stock initial"));
        InventoryService(db()).receive(session(), m_pads, 20000, 9000, QStringLiteral("Stock initial"));
        // Jean's car carries two orders, the delivered one and the quoted one. The asset history
        // picture waits for exactly these two entries, so another order on this car would change
        // that count.
        m_car = service().createAsset(session(), { .customerId = m_jean, .label = QStringLiteral("Toyota Corolla"),
                                                   .identifier = QStringLiteral("LT 123 AB"), .year = 2015 });
        const WorkshopAsset van = service().createAsset(session(), { .customerId = m_awa, .label = QStringLiteral("Renault Master"),
                                                                     .identifier = QStringLiteral("CE 845 KL"), .year = 2019 });
        service().createAsset(session(), { .customerId = m_awa, .kind = AssetKind::equipment, .label = QStringLiteral("Groupe électrogène"),
                                           .serialNumber = QStringLiteral("GE-5521") });

        // One filter at 5 000 and one hour of labour at 10 000 make the 15 000 paid by card at
        // delivery. The order has to be started and completed before it is delivered.
        m_delivered = order(m_car.id, m_jean, QStringLiteral("Vidange et filtres"), std::nullopt);
        service().addItem(session(), m_delivered.id, m_part, 1000, std::nullopt);
        service().addItem(session(), m_delivered.id, m_labour, 1000, std::nullopt);
        service().start(session(), m_delivered.id);
        service().complete(session(), m_delivered.id);
        service().deliver(session(), m_delivered.id, { { .paymentMethodId = m_card, .amount = 15000 } });

        // Two sets of pads at 18 000 and an hour and a half of labour at 10 000 give lines of 36
        // 000 and 15 000.
        m_quoted = order(m_car.id, m_jean, QStringLiteral("Bruit au freinage, contrôle des plaquettes"), QStringLiteral("2026-03-14"));
        service().addItem(session(), m_quoted.id, m_pads, 2000, std::nullopt);
        service().addItem(session(), m_quoted.id, m_labour, 1500, std::nullopt);
        service().issueQuote(session(), m_quoted.id);

        // The lines are 5 000 for the filter and 20 000 for two hours of labour, so the deposit of
        // 20 000 below covers only part of the order.
        m_working = order(van.id, m_awa, QStringLiteral("Révision des 60 000 km"), QStringLiteral("2026-03-12"));
        service().addItem(session(), m_working.id, m_part, 1000, std::nullopt);
        service().addItem(session(), m_working.id, m_labour, 2000, std::nullopt);
        service().start(session(), m_working.id);
        // One task is assigned and under way, the other belongs to nobody, so the tasks screen has
        // both a technician's group and an unassigned one to show.
        const WorkOrderTask oil = service().addTask(session(), m_working.id, session().user.id, QStringLiteral("Vidanger le moteur"));
        service().setTaskStatus(session(), oil.id, TaskStatus::inProgress);
        service().addTask(session(), m_working.id, std::nullopt, QStringLiteral("Contrôler la géométrie"));
        service().addDeposit(session(), m_working.id, 20000, m_card, QStringLiteral("TPE-0412"));

        // Received a week ago and promised for the fifth: late.
        m_clock.fixAt(QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
        order(std::nullopt, m_awa, QStringLiteral("Climatisation en panne"), QStringLiteral("2026-03-05"));
        // The clock returns to the day on which the screens are drawn; it is this day that makes
        // the promise of the fifth overdue.
        m_clock.fixAt(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
        // Half an hour of labour and no asset: the completed order on the board.
        const WorkOrder ready = order(std::nullopt, m_jean, QStringLiteral("Remplacement de la batterie"), std::nullopt);
        service().addItem(session(), ready.id, m_labour, 500, std::nullopt);
        service().start(session(), ready.id);
        service().complete(session(), ready.id);
    }

    // Mileage is given only together with an asset; an order without one leaves it empty.
    WorkOrder order(const std::optional<QString>& asset, const QString& customer, const QString& description,
                    const std::optional<QString>& promised)
    {
        return service().createOrder(session(), { .customerId = customer, .assetId = asset, .description = description,
                                                  .mileage = asset ? std::optional<qint64>(84500) : std::nullopt,
                                                  .promisedDay = promised });
    }

    // Reads the order again from the database, with its state after all the steps of SetUp. The
    // result is dereferenced unchecked, so the order must exist in the session's establishment.
    WorkOrderDetail detailOf(const WorkOrder& order) { return *service().detail(session().establishment.id, order.id); }

    // The page alone in the window, once its watched reads have landed.
    template <typename Page>
    void page(Page* shown, const QString& name)
    {
        // The size is set before the page is shown, so that every screen is laid out at the same
        // width and height.
        m_window->resize(1280, 800);
        showPage(shown);
        // The condition is never true, so this waits out the full 150 ms while the reads arrive;
        // the result is ignored on purpose.
        waitUntil([] { return false; }, std::chrono::milliseconds(150));
        // The window is saved, not the page, so the picture has the window's size whatever the
        // page asks for.
        saveScreenshot(m_window.get(), name);
    }

    static QString suffix(AppLanguage language)
    {
        return language == AppLanguage::en ? QStringLiteral("-en.png") : QStringLiteral("-fr.png");
    }

    // Held from the construction of the fixture, so dates shown in the pictures do not change from
    // one run to the next.
    FixedClock m_clock { QDateTime(QDate(2026, 3, 10), QTime(10, 0)) };
    QString m_jean;
    QString m_awa;
    QString m_part;
    QString m_pads;
    QString m_labour;
    WorkshopAsset m_car;
    // The three orders are kept as createOrder returned them: their ids stay valid, but the later
    // steps of SetUp are not reflected in their other fields.
    WorkOrder m_delivered;
    WorkOrder m_quoted;
    WorkOrder m_working;
};

TEST_F(WorkshopScreenshotsTest, ScreensInFrenchAndEnglish)
{
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // The language is chosen before each page is built, and each page is built anew in the
        // loop, so no text is left over from the previous language.
        I18n::setCurrent(language);
        const QString in = suffix(language);
        page(new WorkOrderPage(context(), m_quoted.id), QStringLiteral("work-order-quoted") + in);
        page(new WorkOrderPage(context(), m_working.id), QStringLiteral("work-order-in-progress") + in);
        page(new WorkOrderPage(context(), m_delivered.id), QStringLiteral("work-order-delivered") + in);
        page(new WorkshopBoardPage(context()), QStringLiteral("workshop-board") + in);
        page(new WorkOrdersPage(context()), QStringLiteral("work-orders") + in);
        page(new WorkshopAssetsPage(context()), QStringLiteral("workshop-assets") + in);
        page(new WorkshopTasksPage(context()), QStringLiteral("workshop-tasks") + in);
    }
    // The language outlives the test, so French is restored for whatever runs next.
    I18n::setCurrent(AppLanguage::fr);
}

TEST_F(WorkshopScreenshotsTest, DialogsInFrenchAndEnglish)
{
    const Customer jean = *db().customers().findById(m_jean);
    // Active methods of this shop, in the order they were inserted, as the deposit dialog is given
    // its choices by the caller.
    std::vector<PaymentMethod> methods = db().paymentMethods().select(
        QStringLiteral("establishment_id = ? AND is_active = 1"), { session().establishment.id }, QStringLiteral("rowid"));
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        const QString in = suffix(language);
        // The dialogs live on the stack and are opened with show(), which returns at once, where
        // exec() would block the test. They are destroyed at the end of each turn, before the next
        // language is set.
        WorkOrderDialog reception(context(), detailOf(m_quoted), m_window.get());
        reception.show();
        saveScreenshot(&reception, QStringLiteral("reception-dialog") + in);

        ItemDialog line(context(), m_quoted, std::nullopt, false, m_window.get());
        line.productField()->setText(QStringLiteral("filtre"));
        // The search is run directly, so the matches can be read on the next line without waiting
        // for the field to trigger it.
        line.search(QStringLiteral("filtre"));
        if (line.matchList()->count() > 0) {
            line.matchList()->item(0)->setSelected(true);
            // Selecting an item in code does not emit itemClicked, so the signal is sent by hand
            // to make the dialog take the product as if it had been clicked.
            emit line.matchList()->itemClicked(line.matchList()->item(0));
        }
        line.quantityField()->setText(QStringLiteral("2"));
        line.show();
        saveScreenshot(&line, QStringLiteral("line-dialog") + in);

        WorkOrderDepositDialog deposit(context(), detailOf(m_working), methods, m_window.get());
        // findData gives -1 when the card method is not in the list; the first entry is then
        // chosen instead of none.
        deposit.methodChoice()->setCurrentIndex(std::max(0, deposit.methodChoice()->findData(m_card)));
        deposit.amountField()->setText(QStringLiteral("10 000"));
        deposit.referenceField()->setText(QStringLiteral("TPE-0413"));
        deposit.show();
        saveScreenshot(&deposit, QStringLiteral("deposit-dialog") + in);

        AssetDialog asset(context(), m_car, m_jean, m_window.get());
        asset.show();
        saveScreenshot(&asset, QStringLiteral("asset-dialog") + in);

        TaskDialog task(context(), m_working.id, m_window.get());
        task.descriptionField()->setText(QStringLiteral("Remplacer les essuie-glaces"));
        task.show();
        saveScreenshot(&task, QStringLiteral("task-dialog") + in);

        AssetHistoryDialog history(context(), m_car, jean, m_window.get());
        history.show();
        // The history is filled after the dialog is shown. The result is not checked: if the two
        // entries do not arrive in time, the picture is taken as the dialog stands.
        waitUntil([&] { return history.historyTexts().size() == 2; });
        saveScreenshot(&history, QStringLiteral("asset-history") + in);
    }
    I18n::setCurrent(AppLanguage::fr);
}

} // namespace
