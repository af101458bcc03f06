// The asset list and history offscreen: active assets first with their reference column, a
// phone not matching the search, the visits counting cancelled and delivered orders, the history
// showing the invoice, and deactivation from the history with its refusal.

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/presentation/pages/workshop_assets_page.h"
#include "features/workshop/presentation/widgets/asset_history_dialog.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/providers/navigation_requests.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include "support/fixtures/accounts_ui_test.h"
#include "support/fixed_clock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Covers the asset list and the history dialog, with assets and orders written through the
// workshop service under a fixed clock. SetUp signs in, narrows the permissions and stores one
// customer with a phone, a labour product and a card method. The first test reads the rows,
// searches them and deactivates a car from its history; the second follows the notices through a
// refusal, a deactivation and a reactivation, then opens an order. Dialogs are built on the stack
// with m_window as parent, so they are destroyed before the fixture's window.
class WorkshopAssetsPageTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        // Replaces the administrator's rights. The tests create, change, deliver and cancel, so
        // the list is longer than viewing the page alone would need.
        narrowSessionTo({ QStringLiteral("workshop.view"), QStringLiteral("workshop.create"), QStringLiteral("workshop.update"),
                          QStringLiteral("workshop.validate"), QStringLiteral("workshop.cancel"), QStringLiteral("sales.create") });
        const QString shop = session().establishment.id;
        CustomersCompanion jean = CustomersCompanion::insert(newId(), shop, QStringLiteral("Jean Mbarga"));
        jean.phone = QStringLiteral("699001122");
        m_jean = db().customers().insertReturning(jean).id;
        ProductsCompanion labour = ProductsCompanion::insert(newId(), shop, QStringLiteral("Main-d'œuvre"));
        labour.salePrice = 10000;
        labour.isStockable = false;
        labour.productType = QStringLiteral("service");
        m_labour = db().products().insertReturning(labour).id;
        PaymentMethodsCompanion card = PaymentMethodsCompanion::insert(newId(), shop, QStringLiteral("Carte"), QStringLiteral("card"));
        card.affectsCash = false;
        m_card = db().paymentMethods().insertReturning(card).id;
    }

    WorkshopService& service() { return context().service<WorkshopService>(); }

    // Every order in these tests falls on 10 March 2026 at 10:00, which fixes the visit day in the
    // rows. Orders therefore tie on their time, and the latest written comes first.
    FixedClock m_clock { QDateTime(QDate(2026, 3, 10), QTime(10, 0)) };
    QString m_jean;
    QString m_labour;
    QString m_card;
};

TEST_F(WorkshopAssetsPageTest, ListSearchHistoryAndDeactivation)
{
    auto* page = showPage(new WorkshopAssetsPage(context()));
    EXPECT_EQ(page->rowTexts(), QStringList { QStringLiteral("Aucun véhicule ni équipement.") });
    const WorkshopAsset car = service().createAsset(
        session(), { .customerId = m_jean, .label = QStringLiteral("Toyota Corolla"), .identifier = QStringLiteral("LT 123 AB"), .year = 2015 });
    // Has a serial number but no identifier, so the serial number fills the reference column. It
    // is typed as "sn-9" and shown as "SN-9".
    const WorkshopAsset pump = service().createAsset(
        session(), { .customerId = m_jean, .kind = AssetKind::equipment, .label = QStringLiteral("Pompe"), .serialNumber = QStringLiteral("sn-9") });
    // Makes the pump the inactive asset, which puts it last although it was created before the
    // bicycle.
    service().setAssetActive(session(), pump.id, false);
    // Neither identifier nor serial number, for the dash in the reference column.
    service().createAsset(session(), { .customerId = m_jean, .label = QStringLiteral("Vélo") });

    // One delivered and one cancelled order: both are visits.
    const WorkOrder delivered = service().createOrder(
        session(), { .customerId = m_jean, .assetId = car.id, .description = QStringLiteral("Vidange"), .mileage = 12500 });
    service().addItem(session(), delivered.id, m_labour, 1000, std::nullopt);
    service().start(session(), delivered.id);
    service().complete(session(), delivered.id);
    // One unit of labour at 10000, paid in full by card. Delivery creates the sale whose invoice
    // the history shows further down.
    service().deliver(session(), delivered.id, { { .paymentMethodId = m_card, .amount = 10000 } });
    const WorkOrder cancelled = service().createOrder(session(), { .customerId = m_jean, .assetId = car.id, .description = QStringLiteral("Pneus") });
    service().cancelOrder(session(), cancelled.id, QStringLiteral("Client parti"));

    // The message of the empty list is a single row, so three rows mean all three assets have
    // arrived. The start of the first row is checked too, since the order of the rows may settle
    // later than their number.
    ASSERT_TRUE(waitUntil([&] { return page->rowTexts().size() == 3 && page->rowTexts().first().startsWith(QStringLiteral("LT 123 AB")); }));
    // The last two columns are the number of visits and the day of the latest one. The car has 2,
    // the delivered and the cancelled order; assets without orders show 0 and a dash.
    EXPECT_EQ(page->rowTexts(), (QStringList { QStringLiteral("LT 123 AB | Toyota Corolla | 2015 | Jean Mbarga | 2 | 10/03/2026"),
                                               QStringLiteral("— | Vélo | — | Jean Mbarga | 0 | —"),
                                               QStringLiteral("SN-9 | Pompe | — | Jean Mbarga | 0 | —") }));

    // The owner's phone is shown in the history but is not searched here, so its digits find
    // nothing. Part of an identifier is enough, in any case: "lt 12" finds "LT 123 AB".
    const std::vector<std::pair<QString, QStringList>> searches {
        { QStringLiteral("699001"), { QStringLiteral("Aucun véhicule ni équipement.") } },
        { QStringLiteral("lt 12"), { QStringLiteral("LT 123 AB | Toyota Corolla | 2015 | Jean Mbarga | 2 | 10/03/2026") } },
    };
    for (const auto& [text, rows] : searches) {
        SCOPED_TRACE(text.toStdString());
        // The rows are read right after the text is set, so the page has to apply a search before
        // setText returns.
        page->searchField()->setText(text);
        EXPECT_EQ(page->rowTexts(), rows);
    }

    // The order is read again from the database, because the copy taken at creation dates from
    // before the delivery and has no sale.
    const Sale sale = *db().sales().findById(*db().workOrders().findById(delivered.id)->saleId);
    AssetHistoryDialog history(context(), car, *db().customers().findById(m_jean), m_window.get());
    history.show();
    EXPECT_EQ(history.factTexts(), (QStringList { QStringLiteral("Propriétaire : Jean Mbarga — 699001122"), QStringLiteral("Année : 2015") }));
    // Stops here on a wrong count, as the entries are indexed next: 0 is the cancelled order,
    // written last, and 1 the delivered one.
    ASSERT_EQ(history.historyTexts().size(), 2);
    EXPECT_TRUE(history.historyTexts()[0].startsWith(cancelled.reference + QStringLiteral(" — Pneus")));
    EXPECT_TRUE(history.historyTexts()[1].endsWith(QStringLiteral("  ·  Facture ") + sale.invoiceNumber));
    // Checks that the mileage given at reception is shown with its unit, without tying the test to
    // how 12500 is grouped.
    EXPECT_TRUE(history.historyTexts()[1].contains(QStringLiteral(" km")));
    ASSERT_TRUE(history.activeButton());
    EXPECT_EQ(history.activeButton()->text(), QStringLiteral("Désactiver"));
    // Accepted because neither order is still in the workshop: one is delivered, the other
    // cancelled. Success closes the dialog, and the stored asset is no longer active.
    history.activeButton()->click();
    EXPECT_FALSE(history.isVisible());
    EXPECT_FALSE(db().workshopAssets().findById(car.id)->isActive);
}

TEST_F(WorkshopAssetsPageTest, SwitchingAnAssetFromItsHistoryTellsTheOutcome)
{
    const WorkshopAsset car = service().createAsset(
        session(), { .customerId = m_jean, .label = QStringLiteral("Toyota Corolla"), .identifier = QStringLiteral("LT 123 AB") });
    const WorkOrder open = service().createOrder(session(), { .customerId = m_jean, .assetId = car.id, .description = QStringLiteral("Freins") });
    const Customer owner = *db().customers().findById(m_jean);
    // Presses "Désactiver" or "Réactiver" in the history of the asset as stored; gives the notice.
    const auto toggle = [&](const QString& button) {
        // The asset is read afresh for each dialog, since the button's text follows the stored
        // state. The copy in car stays active and would offer the wrong button after a
        // deactivation.
        AssetHistoryDialog history(context(), *db().workshopAssets().findById(car.id), owner, m_window.get());
        history.show();
        EXPECT_EQ(history.activeButton()->text(), button);
        history.activeButton()->click();
        // The message is copied before the notices are cleared, and they are cleared so that the
        // next press cannot pick up this one. Without a notice the result is an empty text, which
        // matches none of the expectations.
        const QString notice = Notices::current() ? Notices::current()->message() : QString();
        clearNotices();
        return notice;
    };
    // An order still in the workshop holds the asset: refused, it stays active.
    EXPECT_EQ(toggle(QStringLiteral("Désactiver")), QStringLiteral("Ordre de travail en cours : ") + open.reference + QStringLiteral("."));
    EXPECT_TRUE(db().workshopAssets().findById(car.id)->isActive);
    // Cancelling ends the order, and with it the reason for the refusal, so the same press now
    // succeeds.
    service().cancelOrder(session(), open.id, QStringLiteral("Client parti"));
    EXPECT_EQ(toggle(QStringLiteral("Désactiver")), QStringLiteral("Désactivé."));
    EXPECT_FALSE(db().workshopAssets().findById(car.id)->isActive);
    EXPECT_EQ(toggle(QStringLiteral("Réactiver")), QStringLiteral("Réactivé."));
    EXPECT_TRUE(db().workshopAssets().findById(car.id)->isActive);

    // Tapping an order of the history closes it and opens that order.
    QString asked;
    // The window is the context object, so the connection outlives the dialog, which closes itself
    // on the click. The variable asked must stay in scope for as long as requests can arrive.
    QObject::connect(&context().navigation(), &NavigationRequests::requested, m_window.get(), [&](const QString& to) { asked = to; });
    AssetHistoryDialog history(context(), car, owner, m_window.get());
    history.show();
    // The car has a single order, the cancelled one, so the first entry found is that order. A
    // cancelled order can be opened from the history like any other.
    auto* entry = history.findChild<QWidget*>(QStringLiteral("historyEntry"));
    ASSERT_TRUE(entry);
    QTest::mouseClick(entry, Qt::LeftButton);
    EXPECT_EQ(asked, QStringLiteral("/workshop/order/") + open.id);
    EXPECT_FALSE(history.isVisible());
}

} // namespace
