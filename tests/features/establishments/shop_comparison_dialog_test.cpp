// The shop comparison dialog over a small seeded organisation: the figures of each shop and
// their total, which shop stands out, the period and its choice, and a refused reading.

#include "support/fixtures/onboarding_ui_test.h"

#include "support/wait.h"
#include "support/widget_test.h"

#include "features/establishments/establishment_service.h"
#include "features/establishments/establishments_card.h"
#include "features/establishments/shop_comparison_dialog.h"

#include "core/security/session_notifier.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/theme/app_theme.h"
#include "core/utils/ids.h"
#include "shared/widgets/session_money.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace {

// Checks the comparison dialog against sales, payments, expenses and stock balances inserted
// straight into the tables. The fixture creates three shops and dates its rows around the first
// day of the current month, so the expected amounts hold on any day. The dialog reads its figures
// asynchronously: the tests that need them attach a spy to its loaded signal before show() and
// wait for it before looking at a cell. The enumerators follow the table's columns from left to
// right and serve as their indexes.
enum Column { shopColumn, salesColumn, revenueColumn, basketColumn, collectedColumn, expensesColumn, balanceColumn, stockColumn };

// Each shop covers a case: the main one has rows inside and outside the period, the second ties
// with it on turnover but spends more than it collects, and the third has no activity at all.
class ShopComparisonDialogTest : public OnboardingUiTest
{
protected:
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        const AppSession& session = installAndSignIn();
        m_adminId = session.user.id;
        m_main = session.establishment.id;
        EstablishmentService& shops = context().service<EstablishmentService>();
        // Both shops are created without the catalogue copy, so the only products in play are
        // those stock() inserts.
        m_centre = shops.create(session, QStringLiteral("Boutique Centre"), QString(), QString(), false).id;
        m_depot = shops.create(session, QStringLiteral("Dépôt"), QString(), QString(), false).id;
        // One method of the main shop serves for the payments of every shop here.
        m_method = database().paymentMethods().select(QStringLiteral("establishment_id = ?"), { m_main }).at(0).id;

        // The opening period runs from the first of this month: everything below is dated on
        // that first day, whatever today is, and one of each kind just before it.
        const QDateTime first(QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1), QTime(0, 0));
        // One second before midnight on the first, so 23:59:59 on the last day of the previous
        // month: just outside the opening period, and inside the one chosen in the second test.
        const QDateTime before = first.addSecs(-1);
        // Turnover of the main shop for the month: 10000 + 5000 = 15000 over 2 sales, an average
        // of 7500. The "paid" sale counts like a validated one; the cancelled 3000 and the earlier
        // 99999 do not.
        sale(m_main, 10000, first.addSecs(600));
        sale(m_main, 5000, first.addSecs(1200), QStringLiteral("paid"));
        sale(m_main, 3000, first.addSecs(1800), QStringLiteral("cancelled"));
        sale(m_main, 99999, before);
        // Only money coming in is collected: the figure expected is 12000, and the 4000 going out
        // is not taken off it.
        payment(m_main, 12000, first.addSecs(900));
        payment(m_main, 4000, first.addSecs(900), QStringLiteral("out"));
        // The month's expenses are 2000, leaving 12000 − 2000 = 10000. The 700 belongs to the
        // previous month.
        expense(m_main, 2000, first.addSecs(300));
        expense(m_main, 700, before);
        // 2.5 units and −1 unit at 1001: 2502.5 rounds to 2503; the negative balance counts nothing.
        const QString product = stock(m_main, 1001, 2500);
        // Passes the product back in, so this is a second balance of the same product under
        // another variant. Its negative value must not reduce the 2503.
        stock(m_main, 1001, -1000, product, QStringLiteral("variant-b"));

        // The same turnover as the main shop, and more expenses than money collected.
        sale(m_centre, 15000, first.addSecs(60));
        // 1000 collected less 3000 spent gives −2000, the negative difference whose colour is
        // checked.
        payment(m_centre, 1000, first.addSecs(60));
        expense(m_centre, 3000, first.addSecs(60));
    }

    // The counter gives each sale its own invoice number: F-1, F-2 and so on.
    void sale(const QString& shop, qint64 total, const QDateTime& date, const QString& status = QStringLiteral("validated"))
    {
        database().sales().insert(SalesCompanion::insert(newId(), shop, m_adminId, QStringLiteral("F-%1").arg(++m_invoices),
                                                         date, QStringLiteral("XAF"), total, total, status));
    }

    void payment(const QString& shop, qint64 amount, const QDateTime& date, const QString& direction = QStringLiteral("in"))
    {
        PaymentsCompanion values =
            PaymentsCompanion::insert(newId(), shop, m_method, amount, QStringLiteral("XAF"), date, direction);
        // The status is not among the arguments of insert(), so it is set apart; the same goes for
        // expenses.
        values.status = QStringLiteral("validated");
        database().payments().insert(values);
    }

    void expense(const QString& shop, qint64 amount, const QDateTime& date)
    {
        ExpensesCompanion values = ExpensesCompanion::insert(newId(), shop, m_adminId, amount, QStringLiteral("Loyer"), date);
        values.status = QStringLiteral("validated");
        database().expenses().insert(values);
    }

    // Quantities are in thousandths of a unit, so 2500 means 2.5. Without a product id it creates
    // a product at the given purchase price; with one, the price argument is not used. The id is
    // returned so that another balance can be added to the same product.
    QString stock(const QString& shop, qint64 purchasePrice, qint64 quantity, std::optional<QString> productId = std::nullopt,
                  const QString& variant = {})
    {
        if (!productId) {
            ProductsCompanion product = ProductsCompanion::insert(newId(), shop, QStringLiteral("Sac de riz"));
            product.purchasePrice = purchasePrice;
            productId = database().products().insertReturning(product).id;
        }
        // Relies on the shop having a warehouse already: at(0) throws if there is none.
        const QString warehouse = database().warehouses().select(QStringLiteral("establishment_id = ?"), { shop }).at(0).id;
        StockBalancesCompanion balance = StockBalancesCompanion::insert(newId(), warehouse, *productId);
        balance.variantId = variant;
        balance.quantity = quantity;
        database().stockBalances().insert(balance);
        return *productId;
    }

    // Looks at the spy first because wait() only answers to a new emission: if the figures had
    // already arrived, it would run to its 30 seconds and fail.
    static void waitForFigures(QSignalSpy& loaded)
    {
        if (loaded.isEmpty()) {
            ASSERT_TRUE(loaded.wait(30000)) << "the figures were never read";
        }
    }

    // Formats with the session, as the expected cells need the shop's currency. One cell is also
    // compared with a literal text below, so a change in the formatter itself does not go
    // unnoticed.
    QString money(qint64 amount) { return formatMoney(&*context().sessionNotifier().session(), amount); }

    static QStringList rowOf(QTableWidget* table, int row)
    {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QStringLiteral("<none>"));
        return cells;
    }

    // The cell must have an item, since its pointer is used unchecked.
    static bool bold(QTableWidget* table, int row, int column) { return table->item(row, column)->font().bold(); }

    QString m_adminId;
    QString m_main;
    QString m_centre;
    QString m_depot;
    QString m_method;
    int m_invoices = 0;
};

TEST_F(ShopComparisonDialogTest, ShowsEachShopsFiguresOfTheMonthAndTheirTotal)
{
    ShopComparisonDialog dialog(context());
    // Connected before show(), so an early reading cannot be missed.
    QSignalSpy loaded(&dialog, &ShopComparisonDialog::loaded);
    dialog.show();
    waitForFigures(loaded);

    const QDate today = QDate::currentDate();
    EXPECT_EQ(dialog.periodStart(), QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)));
    EXPECT_EQ(dialog.periodLastDay(), today);
    EXPECT_EQ(dialog.periodButton()->text(), QDate(today.year(), today.month(), 1).toString(QStringLiteral("dd/MM/yyyy")) +
                                                 QStringLiteral(" – ") + today.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(dialog.failureText(), QString());

    QTableWidget* table = dialog.table();
    ASSERT_TRUE(table->isVisible());
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, (QStringList { QStringLiteral("Boutique"), QStringLiteral("Ventes"), QStringLiteral("Chiffre d'affaires"),
                                      QStringLiteral("Panier moyen"), QStringLiteral("Encaissé"), QStringLiteral("Dépenses"),
                                      QStringLiteral("Encaissé − dépenses"), QStringLiteral("Valeur du stock") }));
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(rowOf(table, 0), (QStringList { QStringLiteral("Boutique Awa"), QStringLiteral("2"), money(15000), money(7500),
                                              money(12000), money(2000), money(10000), money(2503) }));
    EXPECT_EQ(rowOf(table, 1), (QStringList { QStringLiteral("Boutique Centre"), QStringLiteral("1"), money(15000),
                                              money(15000), money(1000), money(3000), money(-2000), money(0) }));
    EXPECT_EQ(rowOf(table, 2), (QStringList { QStringLiteral("Dépôt"), QStringLiteral("0"), money(0), money(0), money(0),
                                              money(0), money(0), money(0) }));
    // The amounts add up, for instance 13000 − 5000 = 8000, but averages do not: that cell stays
    // empty.
    EXPECT_EQ(rowOf(table, 3), (QStringList { QStringLiteral("Total"), QStringLiteral("3"), money(30000), QString(),
                                              money(13000), money(5000), money(8000), money(2503) }));
    // Spells out the separators, which look like plain spaces: a narrow no-break space between
    // thousands and a no-break space before the currency.
    EXPECT_EQ(table->item(0, revenueColumn)->text(), QString::fromUtf8("15\u202F000\u00A0FCFA"));

    // Both shops at the best turnover stand out; the shop without sales does not.
    EXPECT_TRUE(bold(table, 0, shopColumn));
    EXPECT_TRUE(bold(table, 1, shopColumn));
    EXPECT_FALSE(bold(table, 2, shopColumn));
    // The total row is bold for another reason than the best turnover; its first and last columns
    // are checked.
    EXPECT_TRUE(bold(table, 3, shopColumn));
    EXPECT_TRUE(bold(table, 3, stockColumn));
    // A negative difference shows in the error colour, except in the total.
    EXPECT_EQ(table->item(1, balanceColumn)->foreground().color(), AppTheme::light().error());
    EXPECT_NE(table->item(0, balanceColumn)->foreground().color(), AppTheme::light().error());
    EXPECT_TRUE(table->item(1, salesColumn)->textAlignment() & Qt::AlignRight);
    EXPECT_TRUE(table->item(1, shopColumn)->textAlignment() & Qt::AlignLeft);
    saveScreenshot(&dialog, QStringLiteral("shop-comparison.png"));
}

TEST_F(ShopComparisonDialogTest, AChosenPeriodReplacesTheMonthAndCancellingKeepsIt)
{
    ShopComparisonDialog dialog(context());
    QSignalSpy loaded(&dialog, &ShopComparisonDialog::loaded);
    dialog.show();
    waitForFigures(loaded);

    answerNextDialog([](QWidget* picker) { clickButton(picker, QStringLiteral("cancelButton")); });
    dialog.choosePeriod();
    // Still the first reading: cancelling the picker starts no other.
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(dialog.periodLastDay(), QDate::currentDate());

    // The month before: only what was dated just before this month's first day.
    const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // Counting from the first of the month keeps both bounds exact whatever the month's length:
    // from 1 March, they are 1 February and 28 or 29 February.
    const QDate first = thisMonth.addMonths(-1);
    const QDate last = thisMonth.addDays(-1);
    answerNextDialog([first, last](QWidget* picker) {
        // The bounds are checked in here because the picker can only be inspected while it is
        // open.
        EXPECT_EQ(picker->findChild<QCalendarWidget*>(QStringLiteral("firstDayCalendar"))->minimumDate(), QDate(2020, 1, 1));
        EXPECT_EQ(picker->findChild<QCalendarWidget*>(QStringLiteral("lastDayCalendar"))->maximumDate(), QDate::currentDate());
        picker->findChild<QCalendarWidget*>(QStringLiteral("firstDayCalendar"))->setSelectedDate(first);
        picker->findChild<QCalendarWidget*>(QStringLiteral("lastDayCalendar"))->setSelectedDate(last);
        saveScreenshot(picker, QStringLiteral("shop-comparison-period.png"));
        clickButton(picker, QStringLiteral("applyButton"));
    });
    dialog.choosePeriod();
    // The spy still holds the first emission, so waitForFigures() would return at once; a second
    // one has to be awaited.
    ASSERT_TRUE(waitUntil([&] { return loaded.count() >= 2; }, std::chrono::seconds(30)));

    EXPECT_EQ(dialog.periodStart(), QDateTime(first, QTime(0, 0)));
    EXPECT_EQ(dialog.periodLastDay(), last);
    EXPECT_EQ(dialog.periodButton()->text(),
              first.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" – ") + last.toString(QStringLiteral("dd/MM/yyyy")));
    QTableWidget* table = dialog.table();
    ASSERT_EQ(table->rowCount(), 4);
    // Nothing was collected in that month, so the difference is 0 − 700 = −700. The stock value is
    // the same 2503 as before: it does not depend on the period.
    EXPECT_EQ(rowOf(table, 0), (QStringList { QStringLiteral("Boutique Awa"), QStringLiteral("1"), money(99999), money(99999),
                                              money(0), money(700), money(-700), money(2503) }));
    // Without sales in this period, the second shop no longer shares the best turnover.
    EXPECT_FALSE(bold(table, 1, shopColumn));
    EXPECT_EQ(table->item(1, revenueColumn)->text(), money(0));
}

TEST_F(ShopComparisonDialogTest, WithoutTheRightToSeeReportsTheRefusalTakesTheTablesPlace)
{
    // Withdrawn before the dialog exists, so its very first reading is refused. The loaded signal
    // is expected even then, which is what lets the wait below end.
    withdrawPermission(QStringLiteral("reports.view"));
    ShopComparisonDialog dialog(context());
    QSignalSpy loaded(&dialog, &ShopComparisonDialog::loaded);
    dialog.show();
    waitForFigures(loaded);

    EXPECT_EQ(dialog.failureText(), QStringLiteral("Action non autorisée (reports.view)."));
    EXPECT_FALSE(dialog.table()->isVisible());
    // Another period may still be chosen.
    EXPECT_TRUE(dialog.periodButton()->isEnabled());
    saveScreenshot(&dialog, QStringLiteral("shop-comparison-refused.png"));
}

TEST_F(ShopComparisonDialogTest, TheShopsCardOpensIt)
{
    auto* card = new EstablishmentsCard(context());
    host(card, 820, 420);
    bool opened = false;
    answerNextDialog([&opened](QWidget* shown) {
        // The cast gives null for any other kind of dialog, so opened becomes true only if the
        // comparison itself was shown.
        auto* dialog = qobject_cast<ShopComparisonDialog*>(shown);
        opened = dialog != nullptr;
        if (dialog)
            clickButton(dialog, QStringLiteral("closeButton"));
    });
    // The button is on offer because the fixture has three shops. The click returns once the
    // answer above has closed the dialog, so opened can be read straight after.
    clickButton(card, QStringLiteral("compareButton"));
    EXPECT_TRUE(opened);
}

} // namespace
