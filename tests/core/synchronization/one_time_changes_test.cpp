// A change that happens once — a sale cancelled, a month's pay, an expense cancelled — made on
// each of two computers while apart: whichever computer synchronises first, both end with its rows
// once (one restock, one refund, one payslip, one salary expense), every synchronised table alike
// row for row, and no conflict left that « Comparer » cannot settle. The cash each till moved for
// it stays in that till's drawer, and the till that sent second is told of the money moved twice.

#include "two_computers_fixture.h"

#include "features/customers/data/customer_service.h"
#include "features/expenses/data/expense_service.h"
#include "features/purchases/data/purchase_service.h"
#include "features/services/data/services_service.h"
#include "features/staff/data/staff_service.h"
#include "features/suppliers/data/supplier_service.h"
#include "features/sync/data/sync_lists.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/services_tables.h"
#include "core/database/generated/staff_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/calendar_day.h"

namespace {

CheckoutRequest saleOf(const Product& product, qint64 amount, std::vector<PaymentInput> payments)
{
    return { .lines = { { .productId = product.id, .name = product.name, .quantity = 1000, .unitPrice = amount,
                          .isStockable = true, .unitCost = 100 } },
             .payments = std::move(payments) };
}

} // namespace

// The parameter: B synchronises first.
class OneTimeChangesTest : public LinkedComputersTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        LinkedComputersTest::SetUp();
        m_product = productOnA(QStringLiteral("Savon de Marseille"), 500, 100, 50000);
        // Each till its own drawer of one register, 10 000 in each.
        m_session = CashService(*m_database).open(m_a, 10000);
        m_sessionOnB = CashService(*m_second).open(m_b, 10000);
        converge();
        ASSERT_EQ(CashService(*m_second).openSession(m_b)->id, m_sessionOnB.id);
    }

    // What `database` expects in A's drawer and in B's.
    std::pair<qint64, qint64> drawers(AppDatabase& database) const
    {
        return { database.cashSessions().findById(m_session.id)->expectedBalance,
                 database.cashSessions().findById(m_sessionOnB.id)->expectedBalance };
    }

    bool bFirst() const { return GetParam(); }
    // The computer that sends second: its one-time rows yield to the other's.
    AppDatabase& yielding() { return bFirst() ? *m_database : *m_second; }
    AppDatabase& standing() { return bFirst() ? *m_second : *m_database; }

    std::vector<AppDatabase*> both() { return { m_database.get(), m_second.get() }; }

    // Three rounds in the test's order, then every open conflict settled with « Comparer » on
    // the computer that holds it (the other computer's version kept), a notice closed with « Vu »,
    // then three rounds more: the tables end alike and nothing stays open.
    void settle()
    {
        converge(3, bFirst());
        for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } }) {
            for (const SyncConflict& conflict : database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"))) {
                if (conflict.localPayload.contains(QStringLiteral("\"_error\""))) {
                    SyncLists::markSeen(*database, conflict.id, session->user.id, QDateTime::currentDateTimeUtc());
                    continue;
                }
                EXPECT_NO_THROW(ConflictResolver(*database).resolve(*session, conflict, {}))
                    << conflict.entityType.toStdString() << " " << conflict.localPayload.toStdString();
            }
        }
        converge(3, bFirst());
        for (AppDatabase* database : both())
            EXPECT_EQ(openConflictCount(*database), 0);
        expectEveryTableAlike();
    }

    qint64 stock(AppDatabase& database)
    {
        return integer(database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { m_product.id });
    }

    Product m_product;
    CashSession m_session;
    CashSession m_sessionOnB;
};

INSTANTIATE_TEST_SUITE_P(BothOrders, OneTimeChangesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "BFirst" : "AFirst"; });

// A paid sale cancelled on each computer (with one reason, then with two): one restock, one
// refund per sale; the two reasons are a difference « Comparer » settles. Each till paid its cash
// refunds out of its own drawer, and B closed its session on what its drawer held before the
// two met: the close stands, and the till that sent second is told of each refund paid twice.
TEST_P(OneTimeChangesTest, APaidSaleCancelledOnEachComputerIsRestockedAndRefundedOnce)
{
    struct Case {
        const char* method;
        bool affectsCash;
        const char* reasonOnB;
    };
    const Case cases[] = {
        { "cash", true, "Erreur de caisse" },
        { "mobile_money", false, "Erreur de caisse" },
        { "cash", true, "Client parti" },
    };
    std::vector<QString> sales;
    for (const Case& c : cases) {
        const std::vector<PaymentInput> paid { { .paymentMethodId = methodOf(*m_database, c.method), .amount = 500,
                                                 .affectsCash = c.affectsCash } };
        sales.push_back(SalesService(*m_database).checkout(m_a, saleOf(m_product, 500, paid)).sale.id);
    }
    converge();
    for (size_t i = 0; i < sales.size(); ++i) {
        SalesService(*m_database).cancel(m_a, sales[i], QStringLiteral("Erreur de caisse"));
        SalesService(*m_second).cancel(m_b, sales[i], QString::fromUtf8(cases[i].reasonOnB));
    }
    // B's drawer: 10 000, less its two cash refunds.
    const CashSession closed = CashService(*m_second).close(m_b, 9000);
    ASSERT_EQ(closed.difference.value_or(-1), 0);
    settle();

    for (AppDatabase* database : both()) {
        const char* on = database == m_database.get() ? "on A" : "on B";
        EXPECT_EQ(stock(*database), 50000) << on << ": each unit back once";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM stock_movements WHERE product_id = ?"),
                          { m_product.id }),
                  50000)
            << on;
        for (const QString& sale : sales) {
            EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE reference_id = ? "
                                                        "AND movement_type = 'sale_cancel'"),
                              { sale }),
                      1)
                << on << ": one restock";
            EXPECT_EQ(integer(*database, QStringLiteral("SELECT -SUM(amount) FROM sale_payments WHERE sale_id = ? AND amount < 0"),
                              { sale }),
                      500)
                << on << ": one refund";
            EXPECT_EQ(database->sales().findById(sale)->status, QStringLiteral("cancelled"));
        }
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM payments WHERE direction = 'out'")), 3) << on;
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM cash_transactions WHERE reference_type = 'sale_refund'")), 4)
            << on << ": two refunds out of each drawer";
        EXPECT_EQ(drawers(*database), (std::pair<qint64, qint64>(10000 + 1000 - 1000, 10000 - 1000)))
            << on << ": each drawer what its till moved";
        const CashSession session = *database->cashSessions().findById(m_sessionOnB.id);
        EXPECT_EQ(session.status, QStringLiteral("closed")) << on;
        EXPECT_EQ(session.countedBalance.value_or(-1), 9000) << on;
        EXPECT_EQ(session.difference.value_or(-1), 0) << on << ": the close stands";
    }
    EXPECT_EQ(toldTwice(yielding()), std::vector<qint64>({ 500, 500 })) << "the till that sent second is told";
    EXPECT_EQ(toldTwice(standing()), std::vector<qint64>());
    // Its drawer's list marks the two refunds it paid out a second time.
    QObject owner;
    for (const auto& [database, session] : { std::pair { m_database.get(), m_session.id }, std::pair { m_second.get(), m_sessionOnB.id } })
        EXPECT_EQ(CashService::madeTwiceOf(*CashService(*database).watchTransactions(session, &owner)).size(),
                  database == &yielding() ? 2u : 0u);
}

// One employee's month paid on each computer, and attendance marked on each for one day: one
// payslip, one salary expense and its payment, one attendance row per employee and day; a day
// marked present here and absent there is one conflict « Comparer » settles.
TEST_P(OneTimeChangesTest, OneMonthsPayPaidOnEachComputerIsPaidOnce)
{
    const Employee awa = StaffService(*m_database).saveEmployee(
        m_a, { .fullName = QStringLiteral("Awa Diop"), .baseSalary = 100000 });
    const Employee moussa = StaffService(*m_database).saveEmployee(
        m_a, { .fullName = QStringLiteral("Moussa Sow"), .baseSalary = 80000 });
    const Employee fatou = StaffService(*m_database).saveEmployee(
        m_a, { .fullName = QStringLiteral("Fatou Ndiaye"), .baseSalary = 4000 });
    converge();

    const QString day = QStringLiteral("2026-12-01");
    StaffService(*m_database).mark(m_a, awa.id, day, QStringLiteral("present"), { .checkIn = true });
    StaffService(*m_second).mark(m_b, awa.id, day, QStringLiteral("present"), { .checkIn = true });
    StaffService(*m_database).mark(m_a, moussa.id, day, QStringLiteral("present"));
    StaffService(*m_second).mark(m_b, moussa.id, day, QStringLiteral("absent"));

    const QString period = QStringLiteral("2026-11");
    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } }) {
        StaffService staff(*database);
        staff.pay(*session, staff.compute(*session, awa.id, period), methodOf(*database, "transfer"));
        staff.pay(*session, staff.compute(*session, fatou.id, period), methodOf(*database, "cash"));
    }
    settle();

    for (AppDatabase* database : both()) {
        const char* on = database == m_database.get() ? "on A" : "on B";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM payslips WHERE employee_id = ? AND period = ?"),
                          { awa.id, period }),
                  1)
            << on << ": one payslip";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM payslips WHERE employee_id = ? AND period = ?"),
                          { fatou.id, period }),
                  1)
            << on << ": one payslip";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM expenses WHERE status <> 'cancelled'")),
                  100000 + 4000)
            << on << ": one salary expense each";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM payments WHERE direction = 'out' AND party_type = 'expense'")),
                  2)
            << on;
        EXPECT_EQ(drawers(*database), (std::pair<qint64, qint64>(10000 - 4000, 10000 - 4000)))
            << on << ": each till paid Fatou out of its own drawer";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(DISTINCT category_id) FROM expenses")), 1) << on;
        for (const QString& employee : { awa.id, moussa.id })
            EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM staff_attendance WHERE employee_id = ? AND day = ?"),
                              { employee, day }),
                      1)
                << on << ": one attendance row per employee and day";
    }
    EXPECT_EQ(toldTwice(yielding()), std::vector<qint64>({ 4000 })) << "the pay given twice is told";
    EXPECT_EQ(toldTwice(standing()), std::vector<qint64>());
}

// An expense cancelled, and an ordered purchase cancelled, on each computer: the money comes
// back once, the purchase is cancelled once. A purchase cancelled with a reason of its own on
// each keeps both reasons.
TEST_P(OneTimeChangesTest, AnExpenseAndAPurchaseCancelledOnEachComputerAreCancelledOnce)
{
    const Expense cash = ExpenseService(*m_database).create(
        m_a, { .amount = 2000, .description = QStringLiteral("Transport"), .paymentMethodId = methodOf(*m_database, "cash") });
    const Expense card = ExpenseService(*m_database).create(
        m_a, { .amount = 3000, .description = QStringLiteral("Électricité"), .paymentMethodId = methodOf(*m_database, "card") });
    const Supplier supplier = SupplierService(*m_database).create(m_a, { .name = QStringLiteral("Sodibois") });
    const Purchase order = PurchaseService(*m_database).createOrder(
        m_a, { { .productId = m_product.id, .quantity = 5000, .unitCost = 100 } }, QString(), supplier.id);
    const Purchase twoReasons = PurchaseService(*m_database).createOrder(
        m_a, { { .productId = m_product.id, .quantity = 2000, .unitCost = 100 } }, QString(), supplier.id);
    converge();

    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } }) {
        for (const Expense& expense : { cash, card })
            ExpenseService(*database).cancel(*session, expense.id, QStringLiteral("Saisie en double"));
        PurchaseService(*database).cancel(*session, order.id, QStringLiteral("Commande en double"));
    }
    PurchaseService(*m_database).cancel(m_a, twoReasons.id, QStringLiteral("Commande en double"));
    PurchaseService(*m_second).cancel(m_b, twoReasons.id, QStringLiteral("Fournisseur fermé"));
    settle();

    for (AppDatabase* database : both()) {
        const char* on = database == m_database.get() ? "on A" : "on B";
        for (const Expense& expense : { cash, card }) {
            EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM payments WHERE party_id = ? AND direction = 'in'"),
                              { expense.id }),
                      1)
                << on << ": the money back once";
            EXPECT_EQ(database->expenses().findById(expense.id)->status, QStringLiteral("cancelled"));
        }
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM cash_transactions WHERE reference_type = 'expense_cancel'")), 2)
            << on << ": taken back in at each till";
        EXPECT_EQ(drawers(*database), (std::pair<qint64, qint64>(10000 - 2000 + 2000, 10000 + 2000)))
            << on << ": out of A's drawer once, back into each";
        EXPECT_EQ(database->purchases().findById(order.id)->status, QStringLiteral("cancelled"));
        const Purchase cancelled = *database->purchases().findById(twoReasons.id);
        EXPECT_EQ(cancelled.status, QStringLiteral("cancelled")) << on;
        EXPECT_TRUE(cancelled.notes && cancelled.notes->contains(QStringLiteral("Annulé : Commande en double"))
                    && cancelled.notes->contains(QStringLiteral("Annulé : Fournisseur fermé")))
            << on << ": both reasons kept, " << cancelled.notes.value_or(QString()).toStdString();
        EXPECT_EQ(stock(*database), 50000) << on;
    }
    EXPECT_EQ(toldTwice(yielding()), std::vector<qint64>({ 2000 })) << "the cash taken back twice is told";
}

// A purchase cancelled on A while B, apart, received it (in full or in part) or paid it: the goods
// that came in and the money that left stand, so the cancellation does not. Each conflict is
// settled its own way (the other computer's side kept, this one's, or « Vu »); whichever, every
// computer ends with the purchase received, or ordered and paid, as its ledger says, its stock in
// once, each person told at most once by a notice, and a third computer joining afterwards holds
// the same.
TEST_P(OneTimeChangesTest, APurchaseCancelledWhileReceivedOrPaidApartIsNotCancelled)
{
    enum class Settle { keepOther, keepMine, seen };
    const auto isNotice = [](const SyncConflict& conflict) { return conflict.localPayload.contains(QStringLiteral("\"_error\"")); };
    struct Case {
        qint64 received;  // of 5 000 ordered, on B
        qint64 paid;      // on B
        const char* status;
        Settle settle;
    };
    const Case cases[] = {
        { 5000, 0, "received", Settle::keepOther },
        { 5000, 0, "received", Settle::keepMine },
        { 5000, 0, "received", Settle::seen },
        { 2000, 0, "partially_received", Settle::keepMine },
        { 0, 300, "ordered", Settle::keepOther },
        { 0, 300, "ordered", Settle::keepMine },
        { 0, 300, "ordered", Settle::seen },
        { 2000, 200, "partially_received", Settle::keepOther },
    };
    const Supplier supplier = SupplierService(*m_database).create(m_a, { .name = QStringLiteral("Sodibois") });
    std::vector<Purchase> orders;
    for (size_t i = 0; i < std::size(cases); ++i)
        orders.push_back(PurchaseService(*m_database).createOrder(
            m_a, { { .productId = m_product.id, .quantity = 5000, .unitCost = 100 } }, QString(), supplier.id));
    converge();

    for (size_t i = 0; i < std::size(cases); ++i) {
        PurchaseService(*m_database).cancel(m_a, orders[i].id, QStringLiteral("Commande en double"));
        PurchaseService onB(*m_second);
        if (cases[i].received > 0) {
            const QString line = m_second->purchaseItems().select(QStringLiteral("purchase_id = ?"), { orders[i].id }).front().id;
            onB.receive(m_b, orders[i].id, { { line, cases[i].received } });
        }
        if (cases[i].paid > 0)
            onB.pay(m_b, orders[i].id, cases[i].paid, methodOf(*m_second, "mobile_money"), QString());
    }
    converge(3, bFirst());

    // Each conflict about a purchase settled as its case says, on the computer that holds it;
    // a notice is closed with « Vu ».
    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } }) {
        for (const SyncConflict& conflict : database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"))) {
            const auto order = std::find_if(orders.begin(), orders.end(), [&](const Purchase& p) { return p.id == conflict.entityId; });
            ASSERT_NE(order, orders.end()) << conflict.entityType.toStdString() << " " << conflict.localPayload.toStdString();
            const Settle settle = cases[size_t(order - orders.begin())].settle;
            if (isNotice(conflict) || settle == Settle::seen) {
                SyncLists::markSeen(*database, conflict.id, session->user.id, QDateTime::currentDateTimeUtc());
                continue;
            }
            ConflictResolver resolver(*database);
            QSet<QString> keep;
            if (settle == Settle::keepMine) {
                for (const FieldDiff& diff : resolver.diff(conflict))
                    keep.insert(diff.column);
            }
            EXPECT_NO_THROW(resolver.resolve(*session, conflict, keep)) << conflict.localPayload.toStdString();
        }
    }
    converge(3, bFirst());
    // What a last choice told is closed too: nothing comes back.
    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } }) {
        for (const SyncConflict& conflict : database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"))) {
            EXPECT_TRUE(isNotice(conflict)) << conflict.localPayload.toStdString();
            SyncLists::markSeen(*database, conflict.id, session->user.id, QDateTime::currentDateTimeUtc());
        }
    }
    converge(3, bFirst());
    for (AppDatabase* database : both())
        EXPECT_EQ(openConflictCount(*database), 0);
    expectEveryTableAlike();

    // A computer joining afterwards holds the same; where the cancellation reached it, it is told
    // too, with a notice that « Vu » closes for good.
    JoinedComputer third = joinComputer(QStringLiteral("Caisse 3"));
    cleanRun(*third.engine);
    for (const SyncConflict& conflict : third.database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"))) {
        EXPECT_TRUE(isNotice(conflict)) << conflict.localPayload.toStdString();
        SyncLists::markSeen(*third.database, conflict.id, third.session.user.id, QDateTime::currentDateTimeUtc());
    }
    cleanRun(*third.engine);
    EXPECT_EQ(openConflictCount(*third.database), 0);
    expectEveryTableAlike(*m_database, *third.database);

    qint64 receivedInAll = 0;
    for (const Case& c : cases)
        receivedInAll += c.received;
    for (AppDatabase* database : { m_database.get(), m_second.get(), third.database.get() }) {
        const char* on = database == m_database.get() ? "on A" : database == m_second.get() ? "on B" : "on a third computer";
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Purchase purchase = *database->purchases().findById(orders[i].id);
            EXPECT_EQ(purchase.status, QString::fromLatin1(cases[i].status)) << on << " case " << i;
            EXPECT_EQ(purchase.receivedAmount, cases[i].received / 10) << on << " case " << i;
            EXPECT_EQ(purchase.paidAmount, cases[i].paid) << on << " case " << i;
            EXPECT_EQ(integer(*database, QStringLiteral("SELECT COALESCE(SUM(quantity_in), 0) FROM stock_movements "
                                                        "WHERE reference_id = ? AND movement_type = 'purchase'"),
                              { purchase.id }),
                      cases[i].received)
                << on << " case " << i << ": the goods in once";
            // Told at most once on each computer: the conflict, a notice, or both.
            EXPECT_LE(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE entity_id = ? "
                                                        "AND json_extract(local_payload, '$._error') IS NOT NULL"),
                              { purchase.id }),
                      1)
                << on << " case " << i;
        }
        EXPECT_EQ(stock(*database), 50000 + receivedInAll) << on;
    }
    // The computer that cancelled hears of each purchase whose cancellation did not hold.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_GE(integer(*m_database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE entity_id = ?"), { orders[i].id }), 1)
            << "case " << i;
}

// A quote invoiced on each computer, paid in cash on each: one sale, one payment, the cash in
// once; the two computers' invoice numbers are one, the account's.
TEST_P(OneTimeChangesTest, AQuoteInvoicedOnEachComputerMakesOneSale)
{
    const Customer customer = CustomerService(*m_database).create(m_a, { .fullName = QStringLiteral("Hôtel du Wouri") });
    const ServiceQuote quote = ServicesService(*m_database)
                                   .saveQuote(m_a, { .customerId = customer.id,
                                                     .title = QStringLiteral("Entretien"),
                                                     .validUntil = CalendarDay::add(CalendarDay::of(QDateTime::currentDateTime()), 30),
                                                     .lines = { { .productId = m_product.id, .quantity = 2000, .unitPrice = 500 } } });
    converge();

    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } })
        ServicesService(*database).invoiceQuote(*session, quote.id,
                                                { { .paymentMethodId = methodOf(*database, "cash"), .amount = 1000, .affectsCash = true } });
    settle();

    for (AppDatabase* database : both()) {
        const char* on = database == m_database.get() ? "on A" : "on B";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sales WHERE customer_id = ?"), { customer.id }), 1)
            << on << ": one sale";
        const QString sale = database->serviceQuotes().findById(quote.id)->saleId.value_or(QString());
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sale_payments WHERE sale_id = ?"), { sale }), 1) << on;
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT paid_amount FROM sales WHERE id = ?"), { sale }), 1000) << on;
        EXPECT_EQ(drawers(*database), (std::pair<qint64, qint64>(11000, 11000))) << on << ": each till took the cash in";
    }
    EXPECT_EQ(toldTwice(yielding()), std::vector<qint64>({ 1000 })) << "the customer paid twice: told";
}
