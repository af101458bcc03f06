// The work-order list offscreen: its rows newest first with the late mark's day, the filter
// chips and the search narrowing the list, the amount taken from the sale once delivered, and a
// row opening its order.

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/presentation/pages/work_orders_page.h"

#include "core/database/generated/catalog_tables.h"
#include "core/i18n/app_language.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/providers/navigation_requests.h"
#include "core/utils/ids.h"
#include "shared/widgets/session_money.h"

#include "support/fixtures/accounts_ui_test.h"
#include "support/fixed_clock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Drives the work-order page as a user would, while the orders are written through the workshop
// service of the same context. SetUp signs in, narrows the permissions and stores two customers, a
// labour product and a card method. The tests then show the page, write orders, and read back its
// row texts, its chips and the navigation it requests. Rows follow the database a little later, so
// a test waits after writing, but reads at once after changing the filter or search.
class WorkOrdersPageTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        // Must come first: the sign-in, the session and the database used below belong to the base
        // fixture.
        AccountsUiTest::SetUp();
        signInAdmin();
        // Replaces the administrator's rights with these four, so the page and the service calls
        // are tested with no more than that.
        narrowSessionTo({ QStringLiteral("workshop.view"), QStringLiteral("workshop.create"),
                          QStringLiteral("workshop.validate"), QStringLiteral("sales.create") });
        const QString shop = session().establishment.id;
        CustomersCompanion jean = CustomersCompanion::insert(newId(), shop, QStringLiteral("Jean Mbarga"));
        jean.phone = QStringLiteral("699001122");
        m_jean = db().customers().insertReturning(jean).id;
        m_awa = db().customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Awa Diallo"))).id;
        ProductsCompanion labour = ProductsCompanion::insert(newId(), shop, QStringLiteral("Main-d'œuvre"));
        labour.salePrice = 10000;
        // A service that is not stockable, so orders can take it without any stock being entered
        // first.
        labour.isStockable = false;
        labour.productType = QStringLiteral("service");
        m_labour = db().products().insertReturning(labour).id;
        PaymentMethodsCompanion card = PaymentMethodsCompanion::insert(newId(), shop, QStringLiteral("Carte"), QStringLiteral("card"));
        card.affectsCash = false;
        m_card = db().paymentMethods().insertReturning(card).id;
    }

    WorkshopService& service() { return context().service<WorkshopService>(); }

    // Being a member, the clock is fixed before SetUp runs, so the rows stored there fall on the
    // same day as the orders.
    FixedClock m_clock { QDateTime(QDate(2026, 3, 10), QTime(10, 0)) };
    QString m_jean;
    QString m_awa;
    QString m_labour;
    QString m_card;
};

TEST_F(WorkOrdersPageTest, FiltersSearchAndTheSaleAmount)
{
    auto* page = showPage(new WorkOrdersPage(context()));
    // Without orders the table holds one row with this message, so an empty list still counts one
    // row text.
    EXPECT_EQ(page->rowTexts(), QStringList { QStringLiteral("Aucun ordre de travail.") });
    ASSERT_TRUE(page->receptionButton());

    const WorkshopAsset car = service().createAsset(
        session(), { .customerId = m_jean, .label = QStringLiteral("Toyota Corolla"), .identifier = QStringLiteral("LT 123 AB") });
    const WorkOrder first = service().createOrder(
        session(), { .customerId = m_jean, .assetId = car.id, .description = QStringLiteral("Vidange"), .promisedDay = QStringLiteral("2026-03-11") });
    service().addItem(session(), first.id, m_labour, 1000, std::nullopt);
    // Five minutes later, so that the second order is clearly the latest and takes the first row.
    m_clock.fixAt(QDateTime(QDate(2026, 3, 10), QTime(10, 5)));
    const WorkOrder second = service().createOrder(session(), { .customerId = m_awa, .description = QStringLiteral("Pneus") });
    service().addItem(session(), second.id, m_labour, 2000, std::nullopt);
    service().start(session(), second.id);
    service().complete(session(), second.id);
    // The payment covers the order exactly: 2000 thousandths of a product at 10000 make 20000.
    service().deliver(session(), second.id, { { .paymentMethodId = m_card, .amount = 20000 } });

    const QString money10 = formatMoney(&session(), 10000);
    const QString money20 = formatMoney(&session(), 20000);
    // The count goes from one message row to one row for the first order, so waiting for two is
    // what shows that both orders have arrived.
    ASSERT_TRUE(waitUntil([&] { return page->rowTexts().size() == 2; }));
    // A dash stands for a missing asset or promised day. The delivered order shows 20000 and the
    // open one 10000, from its single labour line.
    EXPECT_EQ(page->rowTexts(),
              (QStringList { second.reference + QStringLiteral(" | 10/03/2026 | Awa Diallo | — | Pneus | — | ") + money20 + QStringLiteral(" | Livré"),
                             first.reference + QStringLiteral(" | 10/03/2026 | Jean Mbarga | Toyota Corolla — LT 123 AB | Vidange | 11/03/2026 | ")
                                 + money10 + QStringLiteral(" | Reçu") }));

    struct Case {
        const char* name;
        QString filter;
        QString search;
        QStringList references;
    };
    // The filter cases leave the search empty and the search cases use "all", so each case narrows
    // the list by one means at a time.
    const std::vector<Case> cases {
        { "in the workshop", QStringLiteral("active"), QString(), { first.reference } },
        { "delivered", QStringLiteral("delivered"), QString(), { second.reference } },
        { "cancelled", QStringLiteral("cancelled"), QString(), {} },
        { "by phone", QStringLiteral("all"), QStringLiteral("699001"), { first.reference } },
        { "by plate", QStringLiteral("all"), QStringLiteral("lt 123"), { first.reference } },
        { "by customer", QStringLiteral("all"), QStringLiteral("awa"), { second.reference } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page->chooseFilter(c.filter);
        page->searchField()->setText(c.search);
        QStringList shown;
        // The message row of an empty list has no separator and is skipped, so a case that finds
        // nothing gives an empty list. From real rows the first column, the reference, is taken.
        for (const QString& row : page->rowTexts())
            if (row.contains(QStringLiteral(" | ")))
                shown << row.section(QStringLiteral(" | "), 0, 0);
        EXPECT_EQ(shown, c.references);
        EXPECT_EQ(page->filter(), c.filter);
    }

    // Clears what the last case left behind, so that both orders are back and row 1 is the first
    // order again.
    page->chooseFilter(QStringLiteral("all"));
    page->searchField()->clear();
    QString asked;
    QObject::connect(&context().navigation(), &NavigationRequests::requested, page, [&](const QString& to) { asked = to; });
    // Emits the table's signal directly, with no mouse event. Row 1 is the older order, and the
    // column clicked is not the reference, so the row alone decides which order opens.
    emit page->table()->cellClicked(1, 2);
    EXPECT_EQ(asked, QStringLiteral("/workshop/order/") + first.id);
}

} // namespace

TEST_F(WorkOrdersPageTest, InEnglishTheFilterChipsStayAsWritten)
{
    // Set before the page is built, so that the chips get their texts while English is current.
    I18n::setCurrent(AppLanguage::en);
    auto* page = showPage(new WorkOrdersPage(context()));
    QStringList chips;
    // The page has other buttons, such as the one for reception; the filterKey property marks the
    // chips.
    for (const QPushButton* button : page->findChildren<QPushButton*>())
        if (button->property("filterKey").isValid())
            chips << button->text();
    // The language is shared by the whole program, so French is put back before the check,
    // whatever its result.
    I18n::setCurrent(AppLanguage::fr);
    EXPECT_EQ(chips, (QStringList { QStringLiteral("Tous"), QStringLiteral("En atelier"), QStringLiteral("Devis remis"),
                                    QStringLiteral("À livrer"), QStringLiteral("Livrés"), QStringLiteral("Annulés") }));
}
