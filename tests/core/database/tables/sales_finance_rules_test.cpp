// Database rules of the sales, finance and retail tables: what the tables store by default,
// which references and keys they hold, and what their indexes and triggers refuse or let through.

#include "support/database_test.h"

#include "core/database/database_connection.h"
#include "core/database/database_error.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/retail_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/schema.h"
#include "core/database/schema_migration.h"
#include "core/utils/ids.h"

#include <QFile>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <vector>

namespace {

// Currency code of the seeded sales and payments. It has exactly three characters, so it passes
// the length check on currency codes and never causes a refusal in a test about something else.
const QString xaf = QStringLiteral("XAF");

// 5 March 2024 at the given hour, local time one hour ahead of UTC.
QDateTime at(int hour, int minute = 0)
{
    // A fixed offset of 3600 seconds keeps the moment independent of the machine's own time zone.
    // For example at(9) is 09:00 at UTC+1, which is the same moment as 08:00 UTC; the expense
    // tests rely on that when they write one date in two forms.
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute), QTimeZone(3600));
}

// Fixture for the rule tests on a current database. SetUp seeds one valid row for each common
// reference, the add helpers build further valid rows on top of them, and each test then spoils
// one thing and looks at the outcome. Typed inserts go through the table objects and throw when
// refused; raw statements go through refusal(), which turns the error into a value that can be
// compared. snapshot() and count() show that a refused write left nothing behind.
class SalesFinanceRulesTest : public DatabaseTest
{
protected:
    // The order follows the references: the base class prepares the database, then comes the
    // establishment, then the rows that carry its id. The payment method is added through a helper
    // that falls back to m_establishment, so that id has to be set before the call.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_establishment = seedEstablishment();
        // The seeding call hands back only the establishment's id, so the organization is read
        // from the stored row. The user and any further establishment need it.
        m_organization = value(QStringLiteral("SELECT organization_id FROM establishments WHERE id = ?"), { m_establishment }).toString();
        m_user = newId();
        m_database->users().insert(UsersCompanion::insert(m_user, m_organization, QStringLiteral("Awa Caissière"),
                                                          QStringLiteral("awa"), QStringLiteral("hash")));
        m_customer = newId();
        m_database->customers().insert(CustomersCompanion::insert(m_customer, m_establishment, QStringLiteral("Client Fidèle")));
        m_product = newId();
        m_database->products().insert(ProductsCompanion::insert(m_product, m_establishment, QStringLiteral("Savon")));
        m_method = addPaymentMethod(QStringLiteral("cash"));
    }

    // First column of the first row, or a null QVariant when the query finds nothing. A missing
    // row and a stored NULL therefore look alike, and toInt() gives 0 for both, so an expected 0
    // does not by itself prove that a row was read.
    QVariant value(const QString& sql, const SqlParams& params = {})
    {
        const SqlRows rows = m_database->customSelect(sql, params);
        return rows.empty() ? QVariant() : rows.front().at(0);
    }

    // Counts soft-deleted rows too, since nothing filters on deleted_at. The table name is put
    // into the text because SQL placeholders can stand for values but not for identifiers.
    int count(const QString& table) { return value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(); }

    // The trigger's or the engine's message when the statement is refused, nothing when it passes.
    std::optional<QString> refusal(const QString& sql, const SqlParams& params = {})
    {
        // Only DatabaseError becomes a return value; an exception of an unrelated type leaves the
        // helper and fails the test. An empty result means that the statement ran without error,
        // not that it changed a row: an UPDATE or DELETE matching nothing gives the same answer.
        try {
            m_database->customStatement(sql, params);
        } catch (const DatabaseError& error) {
            return error.message();
        }
        return std::nullopt;
    }

    // Every stored value of one row, to see that a refused statement changed nothing.
    QStringList snapshot(const QString& table, const QString& id)
    {
        QStringList values;
        // SELECT * takes in columns added to the table later without an edit here. An id that
        // matches no row gives an empty list, so a comparison of two snapshots only means
        // something when the row exists.
        for (const SqlRow& row : m_database->customSelect(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), { id })) {
            // NULL gets its own marker because toString() on a null value gives an empty string,
            // and a change from NULL to an empty text would otherwise go unseen.
            for (int i = 0; i < row.size(); ++i)
                values << (row.at(i).isNull() ? QStringLiteral("<null>") : row.at(i).toString());
        }
        return values;
    }

    // The new establishment belongs to the same organization as the seeded one, so a test that
    // compares the two varies the establishment alone. The caller supplies the code.
    QString addEstablishment(const QString& code)
    {
        const QString id = newId();
        m_database->establishments().insert(EstablishmentsCompanion::insert(id, m_organization, QStringLiteral("Annexe"), code));
        return id;
    }

    // The one text serves as both name and code. The establishment is an optional because a C++
    // default argument cannot name a non-static member; when it is left out, the body falls back
    // to m_establishment.
    QString addPaymentMethod(const QString& code, std::optional<QString> establishment = {})
    {
        const QString id = newId();
        m_database->paymentMethods().insert(
            PaymentMethodsCompanion::insert(id, establishment.value_or(m_establishment), code, code));
        return id;
    }

    // Without an invoice number the sale's own fresh id is used, because numbers must be unique
    // within an establishment and many tests add several sales. The status is stored as given and
    // nothing else is adjusted to it: a sale added as "paid" still has the default paid amount of
    // 0.
    QString addSale(const QString& status, const QString& invoiceNumber = {})
    {
        const QString id = newId();
        m_database->sales().insert(SalesCompanion::insert(id, m_establishment, m_user,
                                                          invoiceNumber.isEmpty() ? id : invoiceNumber, at(10), xaf,
                                                          1000, 1000, status));
        return id;
    }

    // Quantities are in thousandths, so the default 3000 is three units, at a unit price of 333.
    // The line total is handed over separately and is not worked out here. The return tests depend
    // on the quantity, which is the ceiling for what may come back.
    QString addSaleItem(const QString& saleId, qint64 quantity = 3000, qint64 lineTotal = 1000)
    {
        const QString id = newId();
        m_database->saleItems().insert(
            SaleItemsCompanion::insert(id, saleId, m_product, QStringLiteral("Savon"), quantity, 333, lineTotal));
        return id;
    }

    // An incoming payment whose status is left to the table's default. Without a method it uses
    // the seeded "cash" one, and addExpense() calls it with 5000 to match the amount of its
    // expense.
    QString addPayment(qint64 amount = 1000, std::optional<QString> method = {})
    {
        const QString id = newId();
        m_database->payments().insert(PaymentsCompanion::insert(id, m_establishment, method.value_or(m_method), amount, xaf,
                                                                at(11), QStringLiteral("in")));
        return id;
    }

    // Every return gets the same number on purpose of convenience: return numbers are not unique,
    // so one sale can have several returns in a test. The total is not derived from the lines
    // added afterwards.
    QString addReturn(const QString& saleId, qint64 total = 500)
    {
        const QString id = newId();
        m_database->saleReturns().insert(SaleReturnsCompanion::insert(id, m_establishment, saleId, QStringLiteral("AV-2024-PC1-000001"),
                                                                      at(12), total, QStringLiteral("Produit abîmé"), m_user));
        return id;
    }

    // The insert is what sets off the check of returned against sold quantity, so this call throws
    // DatabaseError when the quantity is too large, zero or negative. The amount is a fixed 100
    // because that check looks at quantities.
    QString addReturnItem(const QString& returnId, const QString& saleItemId, qint64 quantity)
    {
        const QString id = newId();
        m_database->saleReturnItems().insert(SaleReturnItemsCompanion::insert(id, returnId, saleItemId, m_product, quantity, 100));
        return id;
    }

    // With `paid`, a payment of the same 5000 is stored first and the expense then names it
    // together with its method. Both have to be in place at the insert: once the expense is
    // stored, giving it a method or a payment it did not have is refused.
    QString addExpense(bool paid)
    {
        const QString id = newId();
        ExpensesCompanion expense = ExpensesCompanion::insert(id, m_establishment, m_user, 5000, QStringLiteral("Loyer"), at(9));
        if (paid) {
            expense.paymentMethodId = std::optional<QString>(m_method);
            expense.paymentId = std::optional<QString>(addPayment(5000));
        }
        m_database->expenses().insert(expense);
        return id;
    }

    // The register is inserted first because the session refers to it. Only the session's id is
    // returned; a test that needs the register reads cashRegisterId from the stored session.
    QString addSession()
    {
        const QString registerId = newId();
        m_database->cashRegisters().insert(
            CashRegistersCompanion::insert(registerId, m_establishment, QStringLiteral("Caisse principale"), QStringLiteral("CAISSE01")));
        const QString id = newId();
        m_database->cashSessions().insert(
            CashSessionsCompanion::insert(id, registerId, m_user, at(8), 500, 500, QStringLiteral("open")));
        return id;
    }

    // Ids of the rows seeded by SetUp. GoogleTest builds a new fixture object for each test, so an
    // id kept here never passes from one test to the next.
    QString m_establishment;
    QString m_organization;
    QString m_user;
    QString m_customer;
    QString m_product;
    QString m_method;
};

// ---- Defaults, lengths, keys and references ---------------------------------------------------

TEST_F(SalesFinanceRulesTest, SalesAndLinesTakeTheirDefaultsAndRequireTheirStatus)
{
    const QString saleId = newId();
    // insertReturning() hands back the row as stored, so the fields that the companion left unset
    // show what the table itself filled in. The amounts that have to be named, subtotal and total,
    // are the two 2500s.
    const Sale sale = m_database->sales().insertReturning(
        SalesCompanion::insert(saleId, m_establishment, m_user, QStringLiteral("FAC-2024-PC1-000001"), at(10), xaf, 2500, 2500,
                               QStringLiteral("validated")));
    EXPECT_EQ(sale.discountAmount, 0);
    EXPECT_EQ(sale.taxAmount, 0);
    EXPECT_EQ(sale.paidAmount, 0);
    EXPECT_EQ(sale.balanceDue, 0);
    EXPECT_EQ(sale.customerId, std::nullopt);
    EXPECT_EQ(sale.cashSessionId, std::nullopt);
    EXPECT_EQ(sale.warehouseId, std::nullopt);
    EXPECT_EQ(sale.notes, std::nullopt);
    // QDateTime compares moments, so this checks that the date survives storage as the same
    // instant, whatever offset it is read back with.
    EXPECT_EQ(sale.saleDate, at(10));
    EXPECT_EQ(sale.version, 1);
    EXPECT_EQ(sale.syncStatus, QStringLiteral("pending"));

    // Two units (2000 thousandths) at 1250 make the line total of 2500, which matches the sale
    // above.
    const SaleItem item = m_database->saleItems().insertReturning(
        SaleItemsCompanion::insert(newId(), saleId, m_product, QStringLiteral("Savon"), 2000, 1250, 2500));
    EXPECT_EQ(item.discountAmount, 0);
    EXPECT_EQ(item.taxRateBp, 0);
    EXPECT_EQ(item.taxAmount, 0);
    EXPECT_EQ(item.variantId, std::nullopt);
    EXPECT_EQ(item.skuSnapshot, std::nullopt);

    // The status has no default: a sale without one is refused before the database sees it.
    SalesCompanion withoutStatus = SalesCompanion::insert(newId(), m_establishment, m_user, QStringLiteral("FAC-2"), at(10), xaf,
                                                          0, 0, QStringLiteral("paid"));
    // insert() asks for a status, so a valid one is passed and then withdrawn. The absent value
    // means "not given", and it is the write itself, not the building of the companion, that
    // refuses it.
    withoutStatus.status = Value<QString>::absent();
    EXPECT_THROW(m_database->sales().insert(withoutStatus), InvalidDataError);
    // The one row is the first sale: the refused companion stored nothing.
    EXPECT_EQ(count(QStringLiteral("sales")), 1);
}

TEST_F(SalesFinanceRulesTest, MoneyTablesTakeTheirDefaults)
{
    const PaymentMethod method = m_database->paymentMethods().insertReturning(
        PaymentMethodsCompanion::insert(newId(), m_establishment, QStringLiteral("Mobile Money"), QStringLiteral("mobile_money")));
    EXPECT_FALSE(method.affectsCash);
    EXPECT_TRUE(method.isActive);

    const Payment payment = m_database->payments().insertReturning(
        PaymentsCompanion::insert(newId(), m_establishment, method.id, 1500, xaf, at(11), QStringLiteral("in")));
    EXPECT_EQ(payment.status, QStringLiteral("validated"));
    EXPECT_EQ(payment.transactionReference, std::nullopt);
    EXPECT_EQ(payment.partyType, std::nullopt);
    EXPECT_EQ(payment.partyId, std::nullopt);

    // The link and the invoice below both refer to a sale, so it has to exist first. Its status
    // plays no part in the defaults being read.
    const QString saleId = addSale(QStringLiteral("paid"));
    // A link is signed: money paid back on the sale is negative.
    const SalePayment refund = m_database->salePayments().insertReturning(SalePaymentsCompanion::insert(newId(), saleId, payment.id, -1500));
    EXPECT_EQ(refund.amount, -1500);
    const Invoice invoice = m_database->invoices().insertReturning(
        InvoicesCompanion::insert(newId(), saleId, QStringLiteral("FAC-1"), at(10), QStringLiteral("paid")));
    EXPECT_EQ(invoice.dueDate, std::nullopt);
    EXPECT_EQ(invoice.documentPath, std::nullopt);

    const CashSession session = *m_database->cashSessions().findById(addSession());
    EXPECT_EQ(session.openingBalance, 500);
    EXPECT_EQ(session.expectedBalance, 500);
    // An open session has NULL, not 0, for its closing figures, so a till that has not been
    // counted can be told from one counted at exactly zero.
    EXPECT_EQ(session.closedAt, std::nullopt);
    EXPECT_EQ(session.countedBalance, std::nullopt);
    EXPECT_EQ(session.difference, std::nullopt);
    EXPECT_TRUE(m_database->cashRegisters().findById(session.cashRegisterId)->isActive);

    const ExpenseCategory category =
        m_database->expenseCategories().insertReturning(ExpenseCategoriesCompanion::insert(newId(), m_establishment, QStringLiteral("Loyer")));
    EXPECT_TRUE(category.isActive);
    EXPECT_EQ(category.description, std::nullopt);

    // An amount of 1 is the smallest that the insert rule on expenses accepts, so this row doubles
    // as the lower bound while showing the defaults.
    const Expense expense = m_database->expenses().insertReturning(
        ExpensesCompanion::insert(newId(), m_establishment, m_user, 1, QStringLiteral("Timbre"), at(9)));
    EXPECT_EQ(expense.status, QStringLiteral("validated"));
    EXPECT_EQ(expense.amount, 1);
    for (const std::optional<QString>& empty : { expense.categoryId, expense.paymentMethodId, expense.expenseNumber, expense.payee,
                                                 expense.reference, expense.paymentId, expense.cancelReason })
        EXPECT_EQ(empty, std::nullopt);
    EXPECT_EQ(expense.cancelledAt, std::nullopt);
}

TEST_F(SalesFinanceRulesTest, RetailTablesTakeTheirDefaults)
{
    const SaleReturn saleReturn = *m_database->saleReturns().findById(addReturn(addSale(QStringLiteral("paid"))));
    EXPECT_EQ(saleReturn.taxAmount, 0);
    EXPECT_EQ(saleReturn.creditedAmount, 0);
    EXPECT_EQ(saleReturn.refundedAmount, 0);
    EXPECT_EQ(saleReturn.refundPaymentId, std::nullopt);
    // The sold line is added to the sale that the return was made on, read back through
    // saleReturn.saleId. Its 3000 leave room for the 1000 returned here, so the quantity check
    // does not get in the way.
    const SaleReturnItem line = *m_database->saleReturnItems().findById(
        addReturnItem(saleReturn.id, addSaleItem(saleReturn.saleId), 1000));
    EXPECT_EQ(line.taxAmount, 0);
    // A returned line counts as restocked unless the insert says otherwise; goods that do not go
    // back on the shelf have to be marked explicitly.
    EXPECT_TRUE(line.restocked);

    const HeldTicket ticket = m_database->heldTickets().insertReturning(
        HeldTicketsCompanion::insert(newId(), m_establishment, m_user, QString(), QStringLiteral("[]")));
    EXPECT_EQ(ticket.status, QStringLiteral("held"));
    EXPECT_EQ(ticket.globalDiscount, 0);
    EXPECT_EQ(ticket.itemCount, 0);
    EXPECT_EQ(ticket.totalAmount, 0);
    EXPECT_EQ(ticket.customerId, std::nullopt);
    // No minimum length on the label.
    EXPECT_EQ(ticket.label, QString());

    const Aisle aisle = m_database->aisles().insertReturning(AislesCompanion::insert(newId(), m_establishment, QStringLiteral("Épicerie")));
    EXPECT_EQ(aisle.position, 0);
    EXPECT_TRUE(aisle.isActive);
    EXPECT_EQ(aisle.code, std::nullopt);

    // The companion needs one field more than insert() asks for, and the lambda sets it before the
    // row is written. A promotion of kind "percent" without a rate is refused by the insert rule,
    // so the defaults could not be read from such a row.
    const Promotion promotion = m_database->promotions().insertReturning([&] {
        PromotionsCompanion c = PromotionsCompanion::insert(newId(), m_establishment, QStringLiteral("Semaine du savon"),
                                                            QStringLiteral("percent"), QStringLiteral("all"), at(0));
        // Rates are in basis points, where 10000 is 100 %, so 1000 is ten per cent.
        c.percentBp = std::optional<qint64>(1000);
        return c;
    }());
    EXPECT_EQ(promotion.daysOfWeek, QString());
    EXPECT_TRUE(promotion.isActive);
    EXPECT_EQ(promotion.endsAt, std::nullopt);

    const LoyaltyTransaction points = m_database->loyaltyTransactions().insertReturning(
        LoyaltyTransactionsCompanion::insert(newId(), m_establishment, m_customer, QStringLiteral("adjust"), 25, m_user));
    EXPECT_EQ(points.amount, 0);
    EXPECT_EQ(points.saleId, std::nullopt);
    EXPECT_EQ(points.notes, std::nullopt);
}

TEST_F(SalesFinanceRulesTest, LengthsAreCheckedBeforeTheStatementRuns)
{
    // This sale is the target of the one refused update among the cases, and its currency is read
    // again at the end of the test.
    const QString saleId = addSale(QStringLiteral("paid"));
    // One write with its expected outcome. The write is kept as a function so that building the
    // table touches nothing; it runs later in the loop, where an exception can be matched to its
    // label.
    struct Case {
        const char* label;
        std::function<void()> write;
        bool accepted;
    };
    // Returns a write to be run later. The inner lambda copies `code` because the parameter is
    // gone by the time the loop calls it, while the fixture's members are still there and can be
    // reached directly.
    auto sale = [&](const QString& code) {
        return [&, code] {
            // A fresh id stands in for the invoice number, so two accepted sales do not collide on
            // the unique number and the currency length alone decides the outcome.
            m_database->sales().insert(SalesCompanion::insert(newId(), m_establishment, m_user, newId(), at(10), code, 0, 0,
                                                              QStringLiteral("paid")));
        };
    };
    auto payment = [&](const QString& code) {
        return [&, code] {
            m_database->payments().insert(PaymentsCompanion::insert(newId(), m_establishment, m_method, 1, code, at(10), QStringLiteral("in")));
        };
    };
    auto aisle = [&](const QString& name) {
        return [&, name] { m_database->aisles().insert(AislesCompanion::insert(newId(), m_establishment, name)); };
    };
    // The cases sit on both sides of each limit: 2, 3 and 4 characters for a currency, and 0, 1,
    // 120 and 121 for an aisle name. Only the length is judged: "x1f" is accepted although it
    // looks like no currency. Updates go through the same check as inserts.
    const Case cases[] = {
        { "sale in a three-character currency", sale(QStringLiteral("XAF")), true },
        { "sale with any three characters", sale(QStringLiteral("x1f")), true },
        { "sale in a two-character currency", sale(QStringLiteral("XA")), false },
        { "sale in a four-character currency", sale(QStringLiteral("XAFX")), false },
        { "sale currency changed to two characters",
          [&] { m_database->sales().update(SalesCompanion { .currencyCode = QStringLiteral("EU") }, QStringLiteral("id = ?"), { saleId }); },
          false },
        { "payment in a three-character currency", payment(QStringLiteral("EUR")), true },
        { "payment in a two-character currency", payment(QStringLiteral("EU")), false },
        { "payment in a four-character currency", payment(QStringLiteral("EURO")), false },
        { "aisle name of 120 characters", aisle(QString(120, QLatin1Char('a'))), true },
        { "aisle name of 1 character", aisle(QStringLiteral("A")), true },
        { "aisle name of 121 characters", aisle(QString(121, QLatin1Char('a'))), false },
        { "empty aisle name", aisle(QString()), false },
    };
    // The type of the exception matters. InvalidDataError is the refusal made before a statement
    // is sent, so a limit that was only enforced by the engine and reported as another error type
    // would not satisfy this check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.accepted) {
            EXPECT_NO_THROW(c.write());
        } else {
            EXPECT_THROW(c.write(), InvalidDataError);
        }
    }
    // The refused update to "EU" has left the stored currency as it was.
    EXPECT_EQ(value(QStringLiteral("SELECT currency_code FROM sales WHERE id = ?"), { saleId }).toString(), xaf);
}

TEST_F(SalesFinanceRulesTest, UniqueKeysHoldWithinOneEstablishmentOnly)
{
    // The second establishment lets the same invoice number and the same method code be tried once
    // inside and once outside the scope of the key.
    const QString other = addEstablishment(QStringLiteral("EST02"));
    const QString number = QStringLiteral("FAC-2024-PC1-000007");
    addSale(QStringLiteral("paid"), number);
    m_database->sales().insert(SalesCompanion::insert(newId(), other, m_user, number, at(10), xaf, 0, 0, QStringLiteral("paid")));
    // Same establishment and same number as the first sale. The different status does not help,
    // since the key consists of the establishment and the number.
    EXPECT_THROW(addSale(QStringLiteral("validated"), number), DatabaseError);
    EXPECT_EQ(count(QStringLiteral("sales")), 2);

    // Each establishment has its own "cash"; a second one is refused even when the first is soft-deleted.
    addPaymentMethod(QStringLiteral("cash"), other);
    // A soft deletion only fills deleted_at. The row stays in the table and keeps its place in the
    // unique index, so the code "cash" cannot be taken again in this establishment.
    m_database->customStatement(QStringLiteral("UPDATE payment_methods SET deleted_at = CURRENT_TIMESTAMP WHERE id = ?"), { m_method });
    EXPECT_THROW(addPaymentMethod(QStringLiteral("cash")), DatabaseError);
    // The two rows are the soft-deleted "cash" of the seeded establishment and the live one of the
    // other; the refused third is not there.
    EXPECT_EQ(count(QStringLiteral("payment_methods")), 2);

    // Neither the invoice number of an invoice, a return number, nor a register code is unique.
    const QString saleId = addSale(QStringLiteral("paid"));
    // The second round repeats the invoice number, the return number and the register code of the
    // first within one establishment. A unique key on one of them would throw here and fail the
    // test before the counts are reached. The invoice number is moreover one that a sale already
    // carries.
    for (int i = 0; i < 2; ++i) {
        m_database->invoices().insert(InvoicesCompanion::insert(newId(), saleId, number, at(10), QStringLiteral("paid")));
        addReturn(saleId);
        m_database->cashRegisters().insert(CashRegistersCompanion::insert(newId(), m_establishment, QStringLiteral("Caisse"), QStringLiteral("CAISSE01")));
    }
    EXPECT_EQ(count(QStringLiteral("invoices")), 2);
    EXPECT_EQ(count(QStringLiteral("sale_returns")), 2);
}

TEST_F(SalesFinanceRulesTest, ReferencesAreEnforcedExactlyWhereDeclared)
{
    // A well-formed id that belongs to no row. Whatever is refused because of it is refused for
    // the missing reference, not for the shape of the value.
    const QString nowhere = newId();
    const QString saleId = addSale(QStringLiteral("paid"));
    const QString sessionId = addSession();
    // Session cases need a register that exists, so that a wrong user is the only broken reference
    // in the row.
    const QString registerId = m_database->cashSessions().findById(sessionId)->cashRegisterId;
    // One insert, run later, and whether the database should let it through. An accepted case with
    // a missing target records that the column is not tied to another table by an enforced key.
    struct Case {
        const char* label;
        std::function<void()> insert;
        bool accepted;
    };
    // Starts from a valid sale and lets the caller spoil one field. `change` is copied into the
    // returned function because the argument does not outlive this call, and its type is left open
    // because each lambda passed in has its own.
    auto sale = [&](auto change) {
        return [&, change] {
            // The fresh invoice number keeps the unique key out of play, so an accepted and a
            // refused sale differ only by what `change` does to them.
            SalesCompanion c = SalesCompanion::insert(newId(), m_establishment, m_user, newId(), at(10), xaf, 0, 0, QStringLiteral("paid"));
            change(c);
            m_database->sales().insert(c);
        };
    };
    // The rows with `true` are as much a part of the contract as the refusals: warehouse, variant,
    // payment party, session user, movement cause, expense user, promotion target, and the sale
    // and user of a loyalty row may name something that does not exist. Declaring a foreign key on
    // one of these columns would turn its case around. The accepted inserts stay in the database
    // while the later cases run, which works because each uses new ids.
    const Case cases[] = {
        { "sale of a missing warehouse", sale([&](SalesCompanion& c) { c.warehouseId = std::optional<QString>(nowhere); }), true },
        { "sale of a missing customer", sale([&](SalesCompanion& c) { c.customerId = std::optional<QString>(nowhere); }), false },
        { "sale in a missing cash session", sale([&](SalesCompanion& c) { c.cashSessionId = std::optional<QString>(nowhere); }), false },
        { "sale by a missing user", sale([&](SalesCompanion& c) { c.userId = nowhere; }), false },
        { "sale of the existing customer and session", sale([&](SalesCompanion& c) {
              // The counterpart of the refused customer and session cases: with both references
              // pointing at real rows the same insert passes, so the refusals above come from the
              // missing rows.
              c.customerId = std::optional<QString>(m_customer);
              c.cashSessionId = std::optional<QString>(sessionId);
          }),
          true },
        { "line of a missing variant", [&] {
              SaleItemsCompanion c = SaleItemsCompanion::insert(newId(), saleId, m_product, QStringLiteral("Savon"), 1000, 1, 1);
              c.variantId = std::optional<QString>(nowhere);
              m_database->saleItems().insert(c);
          },
          true },
        { "line of a missing product",
          [&] { m_database->saleItems().insert(SaleItemsCompanion::insert(newId(), saleId, nowhere, QStringLiteral("?"), 1000, 1, 1)); }, false },
        { "line of a missing sale",
          [&] { m_database->saleItems().insert(SaleItemsCompanion::insert(newId(), nowhere, m_product, QStringLiteral("?"), 1000, 1, 1)); },
          false },
        { "payment by a missing method",
          [&] { m_database->payments().insert(PaymentsCompanion::insert(newId(), m_establishment, nowhere, 1, xaf, at(10), QStringLiteral("in"))); },
          false },
        { "payment of a missing party", [&] {
              PaymentsCompanion c = PaymentsCompanion::insert(newId(), m_establishment, m_method, 1, xaf, at(10), QStringLiteral("in"));
              c.partyType = std::optional<QString>(QStringLiteral("customer"));
              c.partyId = std::optional<QString>(nowhere);
              m_database->payments().insert(c);
          },
          true },
        { "link to a missing payment",
          [&] { m_database->salePayments().insert(SalePaymentsCompanion::insert(newId(), saleId, nowhere, 1)); }, false },
        { "invoice of a missing sale",
          [&] { m_database->invoices().insert(InvoicesCompanion::insert(newId(), nowhere, QStringLiteral("F"), at(10), QStringLiteral("issued"))); },
          false },
        { "session of a missing user",
          [&] { m_database->cashSessions().insert(CashSessionsCompanion::insert(newId(), registerId, nowhere, at(8), 0, 0, QStringLiteral("open"))); },
          true },
        { "session of a missing register",
          [&] { m_database->cashSessions().insert(CashSessionsCompanion::insert(newId(), nowhere, m_user, at(8), 0, 0, QStringLiteral("open"))); },
          false },
        { "movement of a missing cause", [&] {
              CashTransactionsCompanion c = CashTransactionsCompanion::insert(newId(), sessionId, QStringLiteral("in"), QStringLiteral("sale"), 100, at(10));
              c.referenceId = std::optional<QString>(nowhere);
              m_database->cashTransactions().insert(c);
          },
          true },
        { "movement of a missing session",
          [&] { m_database->cashTransactions().insert(CashTransactionsCompanion::insert(newId(), nowhere, QStringLiteral("in"), QStringLiteral("manual"), 100, at(10))); },
          false },
        { "expense by a missing user",
          [&] { m_database->expenses().insert(ExpensesCompanion::insert(newId(), m_establishment, nowhere, 10, QStringLiteral("Taxi"), at(9))); },
          true },
        { "expense under a missing category", [&] {
              ExpensesCompanion c = ExpensesCompanion::insert(newId(), m_establishment, m_user, 10, QStringLiteral("Taxi"), at(9));
              c.categoryId = std::optional<QString>(nowhere);
              m_database->expenses().insert(c);
          },
          false },
        { "expense paid by a missing method", [&] {
              ExpensesCompanion c = ExpensesCompanion::insert(newId(), m_establishment, m_user, 10, QStringLiteral("Taxi"), at(9));
              c.paymentMethodId = std::optional<QString>(nowhere);
              m_database->expenses().insert(c);
          },
          false },
        { "expense with a missing payment", [&] {
              ExpensesCompanion c = ExpensesCompanion::insert(newId(), m_establishment, m_user, 10, QStringLiteral("Taxi"), at(9));
              c.paymentId = std::optional<QString>(nowhere);
              m_database->expenses().insert(c);
          },
          false },
        { "return with a missing refund payment", [&] {
              SaleReturnsCompanion c = SaleReturnsCompanion::insert(newId(), m_establishment, saleId, QStringLiteral("AV-1"), at(12), 1,
                                                                   QStringLiteral("Casse"), m_user);
              c.refundPaymentId = std::optional<QString>(nowhere);
              m_database->saleReturns().insert(c);
          },
          false },
        { "return by a missing user",
          [&] { m_database->saleReturns().insert(SaleReturnsCompanion::insert(newId(), m_establishment, saleId, QStringLiteral("AV-1"), at(12), 1, QStringLiteral("Casse"), nowhere)); },
          false },
        { "held ticket of a missing customer", [&] {
              HeldTicketsCompanion c = HeldTicketsCompanion::insert(newId(), m_establishment, m_user, QStringLiteral("Ticket 1"), QStringLiteral("[]"));
              c.customerId = std::optional<QString>(nowhere);
              m_database->heldTickets().insert(c);
          },
          false },
        { "held ticket of a missing user",
          [&] { m_database->heldTickets().insert(HeldTicketsCompanion::insert(newId(), m_establishment, nowhere, QStringLiteral("T"), QStringLiteral("[]"))); },
          false },
        { "promotion of a missing target", [&] {
              PromotionsCompanion c = PromotionsCompanion::insert(newId(), m_establishment, QStringLiteral("Promo"), QStringLiteral("price"),
                                                                  QStringLiteral("product"), at(0));
              c.targetId = std::optional<QString>(nowhere);
              // The kind "price" is refused without a price by the insert rule on promotions.
              // Setting one leaves the missing target as the only oddity, and that is accepted.
              c.price = std::optional<qint64>(100);
              m_database->promotions().insert(c);
          },
          true },
        { "aisle of a missing establishment",
          [&] { m_database->aisles().insert(AislesCompanion::insert(newId(), nowhere, QStringLiteral("Frais"))); }, false },
        { "loyalty row of a missing sale and user", [&] {
              // Two missing references in a single row: the user is the last argument and the sale
              // is set below. The row passes only if neither column is enforced.
              LoyaltyTransactionsCompanion c = LoyaltyTransactionsCompanion::insert(newId(), m_establishment, m_customer, QStringLiteral("earn"), 3, nowhere);
              c.saleId = std::optional<QString>(nowhere);
              m_database->loyaltyTransactions().insert(c);
          },
          true },
        { "loyalty row of a missing customer",
          [&] { m_database->loyaltyTransactions().insert(LoyaltyTransactionsCompanion::insert(newId(), m_establishment, nowhere, QStringLiteral("earn"), 3, m_user)); },
          false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.accepted) {
            EXPECT_NO_THROW(c.insert());
        } else {
            // EXPECT_THROW would check the type alone. The error is caught by hand so that it can
            // be asked whether it is a constraint failure; a mistyped statement or a closed
            // database would not count as the expected refusal.
            try {
                c.insert();
                // Records a failure without throwing, so the remaining cases still run.
                ADD_FAILURE() << "accepted";
            } catch (const DatabaseError& error) {
                EXPECT_TRUE(error.isConstraint()) << error.message().toStdString();
            }
        }
    }
}

TEST_F(SalesFinanceRulesTest, FlagsTakeOnlyZeroOrOne)
{
    // Each flag needs a stored row to be updated. A CHECK is evaluated for the rows being written,
    // so an UPDATE that matched nothing would pass with any value, and the test would not see the
    // constraint at all.
    const QString saleId = addSale(QStringLiteral("paid"));
    const QString lineId = addReturnItem(addReturn(saleId), addSaleItem(saleId), 1000);
    const QString categoryId = newId();
    m_database->expenseCategories().insert(ExpenseCategoriesCompanion::insert(categoryId, m_establishment, QStringLiteral("Divers")));
    const QString aisleId = newId();
    m_database->aisles().insert(AislesCompanion::insert(aisleId, m_establishment, QStringLiteral("Frais")));
    // Table, column and the id of a row in that table. The return line can be used here because
    // `restocked` is one of the columns that may still change once the line is written.
    const struct {
        const char* table;
        const char* column;
        QString id;
    } flags[] = {
        { "payment_methods", "affects_cash", m_method },
        { "payment_methods", "is_active", m_method },
        { "expense_categories", "is_active", categoryId },
        { "sale_return_items", "restocked", lineId },
        { "aisles", "is_active", aisleId },
    };
    for (const auto& flag : flags) {
        SCOPED_TRACE(std::string(flag.table) + "." + flag.column);
        const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE id = ?").arg(QLatin1String(flag.table), QLatin1String(flag.column));
        EXPECT_EQ(refusal(update, { 0, flag.id }), std::nullopt);
        EXPECT_EQ(refusal(update, { 1, flag.id }), std::nullopt);
        // 2 is the nearest integer outside the permitted pair, so it tells a real 0-or-1 check
        // from a column that takes any integer.
        const std::optional<QString> refused = refusal(update, { 2, flag.id });
        // The assertion stops the test here when nothing was refused, since the next line reads
        // the content of the optional.
        ASSERT_TRUE(refused.has_value());
        // The text is SQLite's own, which shows that a column constraint refused the value and not
        // a trigger with a message of its own.
        EXPECT_TRUE(refused->contains(QStringLiteral("CHECK constraint failed"))) << refused->toStdString();
    }
}

TEST_F(SalesFinanceRulesTest, IndexesServeTheirLookups)
{
    // Index name, table and columns in index order. The order is part of what is checked: with
    // "establishment_id,sale_date" SQLite can find one establishment and then a range of dates,
    // which the reverse order would not serve as well.
    const struct {
        const char* name;
        const char* table;
        const char* columns;
    } indexes[] = {
        { "idx_sales_est_date", "sales", "establishment_id,sale_date" },
        { "idx_sale_items_sale", "sale_items", "sale_id" },
        { "idx_payments_est_date", "payments", "establishment_id,payment_date" },
        { "idx_expenses_est_date", "expenses", "establishment_id,expense_date" },
        { "idx_held_tickets_est", "held_tickets", "establishment_id,status" },
        { "idx_sale_returns_sale", "sale_returns", "sale_id" },
        { "idx_sale_returns_est_date", "sale_returns", "establishment_id,return_date" },
        { "idx_sale_return_items_item", "sale_return_items", "sale_item_id" },
        { "idx_promotions_est", "promotions", "establishment_id,is_active,starts_at" },
        { "idx_loyalty_customer", "loyalty_transactions", "customer_id" },
        { "idx_loyalty_sale", "loyalty_transactions", "sale_id" },
    };
    for (const auto& index : indexes) {
        SCOPED_TRACE(index.name);
        const QString name = QString::fromLatin1(index.name);
        EXPECT_EQ(value(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?"), { name }).toString(),
                  QString::fromLatin1(index.table));
        // The inner query sorts by position in the index before the names are joined, so the
        // result is a single text such as "establishment_id,sale_date" that can be compared with
        // the table above.
        EXPECT_EQ(value(QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_index_info(?) ORDER BY seqno)"), { name })
                      .toString(),
                  QString::fromLatin1(index.columns));
        // The column name is quoted because UNIQUE is an SQL keyword. An index that is not found
        // would also read as 0 here, because an empty result converts to 0; the name and column
        // checks just before are what prove that it exists.
        EXPECT_EQ(value(QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?"), { QString::fromLatin1(index.table), name })
                      .toInt(),
                  0);
    }
}

// ---- Rows that are never deleted ---------------------------------------------------------------

TEST_F(SalesFinanceRulesTest, RecordedFactsAreNeverDeleted)
{
    // Cancelled on purpose: the status of a sale does not open the way to deleting it or its
    // lines. The case table adds a draft for the same reason.
    const QString saleId = addSale(QStringLiteral("cancelled"));
    const QString itemId = addSaleItem(saleId);
    const QString returnId = addReturn(addSale(QStringLiteral("paid")));
    const QString returnItemId = addReturnItem(returnId, addSaleItem(addSale(QStringLiteral("paid"))), 1000);
    // Cancelling is the permitted way out of an expense, so it is done first, and the delete is
    // then tried on the cancelled row as well as on an ordinary one.
    const QString cancelledExpense = addExpense(true);
    m_database->customStatement(QStringLiteral("UPDATE expenses SET status = 'cancelled' WHERE id = ?"), { cancelledExpense });
    // The helper calls inside the table run while it is being built, so every row exists before
    // the first deletion is tried. The exact message ties the refusal to the rule of that table
    // and not to a foreign key, which could also stop some of these deletions.
    const struct {
        const char* table;
        QString id;
        const char* message;
    } cases[] = {
        { "sales", saleId, "Une vente ne peut pas être supprimée." },
        { "sales", addSale(QStringLiteral("draft")), "Une vente ne peut pas être supprimée." },
        { "sale_items", itemId, "Une ligne de vente ne peut pas être supprimée." },
        { "sale_items", addSaleItem(addSale(QStringLiteral("draft"))), "Une ligne de vente ne peut pas être supprimée." },
        { "payments", addPayment(), "Un paiement ne peut pas être supprimé." },
        { "expenses", addExpense(false), "Une dépense ne peut pas être supprimée." },
        { "expenses", cancelledExpense, "Une dépense ne peut pas être supprimée." },
        { "sale_returns", returnId, "Un retour ne peut pas être supprimé." },
        { "sale_return_items", returnItemId, "Une ligne de retour ne peut pas être supprimée." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.message);
        const QString table = QString::fromLatin1(c.table);
        const QString remove = QStringLiteral("DELETE FROM %1 WHERE id = ?").arg(table);
        // The messages hold accented letters in UTF-8, hence fromUtf8(); reading the bytes as
        // Latin-1 would break the comparison.
        EXPECT_EQ(refusal(remove, { c.id }), QString::fromUtf8(c.message));
        // A soft-deleted row is not removable either.
        EXPECT_EQ(refusal(QStringLiteral("UPDATE %1 SET deleted_at = CURRENT_TIMESTAMP WHERE id = ?").arg(table), { c.id }), std::nullopt);
        // The soft deletion just before went through, which also shows that deleted_at is open to
        // change on these tables. The same delete is then refused with the same message, so the
        // rule does not look at deleted_at.
        EXPECT_EQ(refusal(remove, { c.id }), QString::fromUtf8(c.message));
        // Looks for this very row instead of counting the table, because other cases keep their
        // rows in the same tables.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1 WHERE id = ?").arg(table), { c.id }).toInt(), 1);
        // A deletion that matches no row fires nothing.
        EXPECT_EQ(refusal(remove, { newId() }), std::nullopt);
    }
}

// Registers, sessions, movements, held tickets and loyalty rows have no rules of their own:
// only their references hold them.
TEST_F(SalesFinanceRulesTest, UnguardedTablesAreHeldOnlyByTheirReferences)
{
    // The session comes with its register. Both are used to see which deletions fail, and the
    // steps below build up and remove one reference at a time.
    const QString sessionId = addSession();
    const QString registerId = m_database->cashSessions().findById(sessionId)->cashRegisterId;
    // A second open session on the same register is the cash service's concern, not the table's.
    m_database->cashSessions().insert(CashSessionsCompanion::insert(newId(), registerId, m_user, at(9), 0, 0, QStringLiteral("open")));
    const QString movementId = newId();
    m_database->cashTransactions().insert(
        CashTransactionsCompanion::insert(movementId, sessionId, QStringLiteral("out"), QStringLiteral("manual"), 900, at(10)));
    // The expected balance may go below zero by a direct update: 500 opened and 900 taken out
    // gives the -400 written here. The table stores it without objection.
    EXPECT_EQ(refusal(QStringLiteral("UPDATE cash_sessions SET expected_balance = -400 WHERE id = ?"), { sessionId }), std::nullopt);

    // A session still holding movements, or named by a sale, cannot be deleted; a register with sessions neither.
    EXPECT_TRUE(refusal(QStringLiteral("DELETE FROM cash_sessions WHERE id = ?"), { sessionId }).has_value());
    EXPECT_TRUE(refusal(QStringLiteral("DELETE FROM cash_registers WHERE id = ?"), { registerId }).has_value());
    // Removing the movement takes away the first reason for the session's refusal. The sale added
    // next names the session, so the second refusal below can only come from that sale.
    EXPECT_EQ(refusal(QStringLiteral("DELETE FROM cash_transactions WHERE id = ?"), { movementId }), std::nullopt);
    SalesCompanion sale = SalesCompanion::insert(newId(), m_establishment, m_user, QStringLiteral("FAC-9"), at(10), xaf, 0, 0, QStringLiteral("paid"));
    sale.cashSessionId = std::optional<QString>(sessionId);
    m_database->sales().insert(sale);
    EXPECT_TRUE(refusal(QStringLiteral("DELETE FROM cash_sessions WHERE id = ?"), { sessionId }).has_value());
    // Both sessions on the register are still there: neither refused deletion removed anything.
    EXPECT_EQ(count(QStringLiteral("cash_sessions")), 2);

    const QString ticketId = newId();
    m_database->heldTickets().insert(HeldTicketsCompanion::insert(ticketId, m_establishment, m_user, QStringLiteral("Ticket 1 — 10:15"), QStringLiteral("[]")));
    // The text of the status is not limited to a list and the total may be negative: an unknown
    // word passes like the known ones. Code that reads held tickets cannot count on the table to
    // have filtered these values.
    for (const char* status : { "resumed", "held", "whatever" })
        EXPECT_EQ(refusal(QStringLiteral("UPDATE held_tickets SET status = ?, total_amount = -5 WHERE id = ?"), { QString::fromLatin1(status), ticketId }),
                  std::nullopt);
    EXPECT_EQ(refusal(QStringLiteral("DELETE FROM held_tickets WHERE id = ?"), { ticketId }), std::nullopt);

    const QString pointsId = newId();
    // Zero points and a kind of "bonus" are stored, then the row is rewritten and finally deleted.
    // Unlike sales, payments and returns, this table puts no trigger in the way of any of these
    // steps.
    m_database->loyaltyTransactions().insert(LoyaltyTransactionsCompanion::insert(pointsId, m_establishment, m_customer, QStringLiteral("bonus"), 0, m_user));
    EXPECT_EQ(refusal(QStringLiteral("UPDATE loyalty_transactions SET points = -7, amount = 35 WHERE id = ?"), { pointsId }), std::nullopt);
    EXPECT_EQ(refusal(QStringLiteral("DELETE FROM loyalty_transactions WHERE id = ?"), { pointsId }), std::nullopt);
    EXPECT_EQ(count(QStringLiteral("loyalty_transactions")), 0);
}

// ---- Sale lines ---------------------------------------------------------------------------------

TEST_F(SalesFinanceRulesTest, LinesOfASaleAreFrozenOnceItLeavesDraft)
{
    const QString frozen = QStringLiteral("Les lignes d'une vente validée sont immuables.");
    // Each guarded column assigned its own value: the trigger fires on the assignment alone.
    const char* guarded[] = { "product_id", "quantity", "unit_price", "discount_amount", "tax_rate_bp", "tax_amount", "line_total",
                              "product_name_snapshot" };
    // Assignments that pass whatever the status of the sale. They are book-keeping columns, the
    // SKU text, the variant, which needs no existing target, and sale_id when it is the only
    // column assigned.
    const char* unguarded[] = { "sku_snapshot = 'SAV-01'", "deleted_at = CURRENT_TIMESTAMP", "sync_status = 'synced'", "variant_id = 'v-1'",
                           "version = version + 1, updated_at = CURRENT_TIMESTAMP", "sale_id = sale_id" };
    // Draft is the sole status here that leaves the lines open. Cancelled and refunded sales stay
    // frozen as well, so undoing a sale does not reopen its lines.
    const struct {
        const char* status;
        bool linesFrozen;
    } statuses[] = {
        { "draft", false }, { "validated", true }, { "partially_paid", true }, { "paid", true }, { "cancelled", true }, { "refunded", true },
    };
    for (const auto& s : statuses) {
        SCOPED_TRACE(s.status);
        // A fresh sale and line for each status, so an edit accepted under "draft" cannot
        // influence what the next status finds.
        const QString lineId = addSaleItem(addSale(QString::fromLatin1(s.status)));
        for (const char* column : guarded) {
            SCOPED_TRACE(column);
            // Taken anew before each attempt, so the comparison covers this one statement.
            const QStringList before = snapshot(QStringLiteral("sale_items"), lineId);
            const std::optional<QString> result =
                refusal(QStringLiteral("UPDATE sale_items SET %1 = %1 WHERE id = ?").arg(QLatin1String(column)), { lineId });
            if (s.linesFrozen) {
                EXPECT_EQ(result, frozen);
                EXPECT_EQ(snapshot(QStringLiteral("sale_items"), lineId), before);
            } else {
                EXPECT_EQ(result, std::nullopt);
            }
        }
        for (const char* assignment : unguarded) {
            SCOPED_TRACE(assignment);
            EXPECT_EQ(refusal(QStringLiteral("UPDATE sale_items SET %1 WHERE id = ?").arg(QLatin1String(assignment)), { lineId }), std::nullopt);
        }
        // A real change after the neutral ones: four units at 333 make 1332. When the sale is
        // frozen the whole statement is refused and the quantity stays at the 3000 given by the
        // helper; in draft it becomes 4000.
        const std::optional<QString> changed = refusal(QStringLiteral("UPDATE sale_items SET quantity = 4000, line_total = 1332 WHERE id = ?"), { lineId });
        EXPECT_EQ(changed, s.linesFrozen ? std::optional<QString>(frozen) : std::nullopt);
        EXPECT_EQ(value(QStringLiteral("SELECT quantity FROM sale_items WHERE id = ?"), { lineId }).toLongLong(), s.linesFrozen ? 3000 : 4000);
    }
}

TEST_F(SalesFinanceRulesTest, FrozenLinesFollowTheStoredSaleAndTheSaleItselfStaysFree)
{
    const QString frozen = QStringLiteral("Les lignes d'une vente validée sont immuables.");
    const QString draft = addSale(QStringLiteral("draft"));
    const QString validated = addSale(QStringLiteral("validated"));

    // The sale the line belongs to before the update decides, not the one it is moved to.
    const QString fromValidated = addSaleItem(validated);
    // The quantity is in the statement because an assignment of sale_id alone is not watched. The
    // line still belongs to the validated sale when the rule looks, so naming a draft as the new
    // sale does not open it.
    EXPECT_EQ(refusal(QStringLiteral("UPDATE sale_items SET sale_id = ?, quantity = 1000 WHERE id = ?"), { draft, fromValidated }), frozen);
    EXPECT_EQ(value(QStringLiteral("SELECT sale_id FROM sale_items WHERE id = ?"), { fromValidated }).toString(), validated);
    const QString fromDraft = addSaleItem(draft);
    // The reverse move passes because the line sits in a draft before the update. From then on its
    // stored sale is the validated one, and the line is judged by that.
    EXPECT_EQ(refusal(QStringLiteral("UPDATE sale_items SET sale_id = ?, quantity = 1000 WHERE id = ?"), { validated, fromDraft }), std::nullopt);

    // Payments, returns and cancellations rewrite the sale's own columns freely, and leave its lines alone.
    const QString lineId = addSaleItem(validated);
    const QStringList line = snapshot(QStringLiteral("sale_items"), lineId);
    // The assignments run one after another on the same sale: 400 paid of 1000 leaves 600 due,
    // then paid, then cancelled, then new totals. No step is undone in between, so the rewriting
    // is shown to be free in each of the states passed through.
    for (const char* assignment : { "paid_amount = 400, balance_due = 600, status = 'partially_paid'", "balance_due = 0, status = 'paid'",
                                    "balance_due = 0, status = 'cancelled', notes = 'Annulée : erreur'", "total_amount = 1, subtotal = 1" }) {
        SCOPED_TRACE(assignment);
        EXPECT_EQ(refusal(QStringLiteral("UPDATE sales SET %1 WHERE id = ?").arg(QLatin1String(assignment)), { validated }), std::nullopt);
    }
    // Changes to the sale do not reach down into its lines: the complete row, versions and
    // timestamps included, is what it was before the four updates.
    EXPECT_EQ(snapshot(QStringLiteral("sale_items"), lineId), line);
    // Once the sale is back to draft (no operation does it, the table allows it) its lines are free again.
    m_database->customStatement(QStringLiteral("UPDATE sales SET status = 'draft' WHERE id = ?"), { validated });
    // The freeze is not a mark left on the line. The status of the sale is looked up at each
    // update, so the same line was closed a moment ago and is open now.
    EXPECT_EQ(refusal(QStringLiteral("UPDATE sale_items SET unit_price = 0 WHERE id = ?"), { lineId }), std::nullopt);
}

// ---- Payments -----------------------------------------------------------------------------------

TEST_F(SalesFinanceRulesTest, APaymentKeepsItsAmountMethodDirectionCurrencyAndDate)
{
    const QString immutable = QStringLiteral("Un paiement validé est immuable.");
    // The other method has to exist. With an unknown id the foreign key could refuse the
    // statement, and the test would then see the engine's message in place of the rule's.
    const QString otherMethod = addPaymentMethod(QStringLiteral("card"));
    // The rule reacts to a guarded column being named in the SET list, even when it receives its
    // own value, and one such column is enough to refuse the whole statement: cancelling alone
    // passes, cancelling together with "amount = amount" does not. Code that updates a payment
    // must therefore leave these columns out entirely and not write them back unchanged.
    const struct {
        const char* assignment;
        bool refused;
    } cases[] = {
        { "amount = amount", true },
        { "amount = amount + 1", true },
        { "payment_method_id = payment_method_id", true },
        { "payment_method_id = :other", true },
        { "direction = 'out'", true },
        { "currency_code = currency_code", true },
        { "payment_date = payment_date", true },
        { "status = 'cancelled', amount = amount", true },
        { "status = 'cancelled'", false },
        { "deleted_at = CURRENT_TIMESTAMP", false },
        { "transaction_reference = 'Mobile Money · 7781'", false },
        { "party_type = 'customer', party_id = 'c-1'", false },
        { "sync_status = 'synced', version = version + 1, updated_at = CURRENT_TIMESTAMP", false },
        { "establishment_id = establishment_id", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        // A new payment for each case, because the accepted ones change the row.
        const QString paymentId = addPayment();
        const QStringList before = snapshot(QStringLiteral("payments"), paymentId);
        QString assignment = QString::fromLatin1(c.assignment);
        // The id is written into the text in quotes, because the statement is run with the
        // payment's id as its only bound value.
        assignment.replace(QStringLiteral(":other"), QStringLiteral("'%1'").arg(otherMethod));
        const std::optional<QString> result = refusal(QStringLiteral("UPDATE payments SET %1 WHERE id = ?").arg(assignment), { paymentId });
        if (c.refused) {
            EXPECT_EQ(result, immutable);
            EXPECT_EQ(snapshot(QStringLiteral("payments"), paymentId), before);
        } else {
            EXPECT_EQ(result, std::nullopt);
        }
    }
}

// ---- Expenses -----------------------------------------------------------------------------------

TEST_F(SalesFinanceRulesTest, AnExpenseAmountMustBePositive)
{
    const QString message = QStringLiteral("Le montant d'une dépense doit être positif.");
    // The limit lies between 0 and 1: an expense of one minor unit is valid, an expense of nothing
    // is not.
    const struct {
        qint64 amount;
        bool accepted;
    } cases[] = { { 1, true }, { 250000, true }, { 0, false }, { -1, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        const int before = count(QStringLiteral("expenses"));
        // One block serves both outcomes. If the insert passes, the line after it demands that the
        // case was meant to pass; if it throws, the handler demands the opposite and compares the
        // message.
        try {
            m_database->expenses().insert(ExpensesCompanion::insert(newId(), m_establishment, m_user, c.amount, QStringLiteral("Carburant"), at(9)));
            EXPECT_TRUE(c.accepted);
        } catch (const DatabaseError& error) {
            EXPECT_FALSE(c.accepted);
            EXPECT_EQ(error.message(), message);
        }
        // A relative count, because the accepted expenses of earlier cases stay in the table.
        EXPECT_EQ(count(QStringLiteral("expenses")), before + (c.accepted ? 1 : 0));
    }
    // Only inserts are watched.
    const QString expenseId = addExpense(false);
    // The description is changed because it is free on a stored expense; a new amount would run
    // into the separate rule on updates, which has its own message.
    EXPECT_EQ(refusal(QStringLiteral("UPDATE expenses SET description = 'Loyer avril' WHERE id = ?"), { expenseId }), std::nullopt);
}

TEST_F(SalesFinanceRulesTest, ARecordedExpenseIsFixedExceptForItsLabelsAndItsCancellation)
{
    const QString immutable = QStringLiteral("Une dépense enregistrée est immuable ; annulez-la puis ressaisissez-la.");
    // The category, establishment, method and payment created here are real rows, so swapping them
    // in satisfies the foreign keys and leaves the decision to the rule under test.
    const QString categoryId = newId();
    m_database->expenseCategories().insert(ExpenseCategoriesCompanion::insert(categoryId, m_establishment, QStringLiteral("Loyer")));
    const QString otherEstablishment = addEstablishment(QStringLiteral("EST02"));
    const QString otherMethod = addPaymentMethod(QStringLiteral("transfer"));
    const QString otherPayment = addPayment(5000);

    // State of the expense before the assignment. Unpaid has neither method nor payment, which is
    // needed to try NULL against NULL and NULL against a value.
    enum class Start { Paid, Unpaid, Cancelled };
    // `params` fills the placeholders of `assignment` in order. The id for the WHERE clause is not
    // part of it; the loop adds it at the end.
    struct Case {
        const char* label;
        Start start;
        QString assignment;
        SqlParams params;
        bool refused;
    };
    // In contrast to payments, this rule compares old and new values: "amount = amount" passes and
    // "amount = amount + 1" does not. NULL counts as a value, so none to none is fine while none
    // to something, or the reverse, is refused. Dates are compared as moments: 09:00 at UTC+1
    // rewritten as 08:00 UTC is the same, one second later is not. A cancelled expense can have
    // its reason and labels edited but can never leave that status.
    const Case cases[] = {
        { "category, label, payee, reference and number", Start::Paid,
          QStringLiteral("category_id = ?, description = 'Loyer mars', payee = 'M. Ngono', reference = 'Q-12', expense_number = 'DEP-1'"),
          { categoryId }, false },
        { "the same amount and date again", Start::Paid, QStringLiteral("amount = amount, expense_date = expense_date"), {}, false },
        { "the same moment written in UTC", Start::Paid, QStringLiteral("expense_date = ?"), { at(9).toUTC() }, false },
        { "the same establishment, method and payment", Start::Paid,
          QStringLiteral("establishment_id = establishment_id, payment_method_id = payment_method_id, payment_id = payment_id"), {}, false },
        { "no method and no payment, still none", Start::Unpaid, QStringLiteral("payment_method_id = NULL, payment_id = NULL"), {}, false },
        { "cancellation with its reason and time", Start::Paid,
          QStringLiteral("status = 'cancelled', cancel_reason = 'Saisie en double', cancelled_at = CURRENT_TIMESTAMP"), {}, false },
        { "amount by one minor unit", Start::Paid, QStringLiteral("amount = amount + 1"), {}, true },
        { "amount among free columns", Start::Paid, QStringLiteral("description = 'Loyer', amount = 4999"), {}, true },
        { "a date one second later", Start::Paid, QStringLiteral("expense_date = ?"), { at(9).addSecs(1) }, true },
        { "another establishment", Start::Paid, QStringLiteral("establishment_id = ?"), { otherEstablishment }, true },
        { "another method", Start::Paid, QStringLiteral("payment_method_id = ?"), { otherMethod }, true },
        { "method taken away", Start::Paid, QStringLiteral("payment_method_id = NULL"), {}, true },
        { "another payment", Start::Paid, QStringLiteral("payment_id = ?"), { otherPayment }, true },
        { "payment taken away", Start::Paid, QStringLiteral("payment_id = NULL"), {}, true },
        { "a method given to an expense without one", Start::Unpaid, QStringLiteral("payment_method_id = ?"), { m_method }, true },
        { "a payment given to an expense without one", Start::Unpaid, QStringLiteral("payment_id = ?"), { otherPayment }, true },
        { "cancelled set back to validated", Start::Cancelled, QStringLiteral("status = 'validated'"), {}, true },
        { "cancelled set to another status", Start::Cancelled, QStringLiteral("status = 'draft'"), {}, true },
        { "cancelled stays cancelled with a new reason", Start::Cancelled,
          QStringLiteral("status = 'cancelled', cancel_reason = 'Doublon', cancelled_at = CURRENT_TIMESTAMP"), {}, false },
        { "cancelled: category and payee", Start::Cancelled, QStringLiteral("category_id = ?, payee = 'Eneo'"), { categoryId }, false },
        { "cancelled: the same amount", Start::Cancelled, QStringLiteral("amount = amount"), {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A cancelled case starts from a paid expense, because only Unpaid is built without method
        // and payment.
        const QString expenseId = addExpense(c.start != Start::Unpaid);
        if (c.start == Start::Cancelled) {
            // Checks that exactly one row was cancelled. Without that, the cancelled cases would
            // run against a validated expense, and the ones expected to pass would still pass and
            // prove nothing.
            ASSERT_EQ(m_database->expenses().update(
                          ExpensesCompanion { .status = QStringLiteral("cancelled"),
                                              .cancelReason = std::optional<QString>(QStringLiteral("Erreur de montant")),
                                              .cancelledAt = std::optional<QDateTime>(at(15)) },
                          QStringLiteral("id = ?"), { expenseId }),
                      1);
        }
        const QStringList before = snapshot(QStringLiteral("expenses"), expenseId);
        // A copy, because the case is const. The expense's id goes last, as the WHERE placeholder
        // comes after those of the assignment.
        SqlParams params = c.params;
        params.append(expenseId);
        const std::optional<QString> result = refusal(QStringLiteral("UPDATE expenses SET %1 WHERE id = ?").arg(c.assignment), params);
        // A refused statement must leave the complete row alone, including free columns named
        // beside a guarded one, such as the description in "amount among free columns".
        if (c.refused) {
            EXPECT_EQ(result, immutable);
            EXPECT_EQ(snapshot(QStringLiteral("expenses"), expenseId), before);
        } else {
            EXPECT_EQ(result, std::nullopt);
        }
    }
}

// ---- Returns ------------------------------------------------------------------------------------

TEST_F(SalesFinanceRulesTest, ReturnsNeverExceedWhatWasSold)
{
    const QString tooMuch = QStringLiteral("Quantité retournée supérieure à la quantité vendue.");
    // Each case sells 3000 and asks whether one more line of `quantity` fits. After 1000 and 1000,
    // another 1000 reaches 3000 and passes, while 1001 makes 3001 and fails. The quantity must be
    // above zero by itself: -1000 after 3000 would bring the sum to 2000 and is still refused.
    // Lines of a return that was taken back do not count, so 3000 fits again; a line added to such
    // a return is not held to the ceiling but must still be positive.
    const struct {
        const char* label;
        std::vector<qint64> earlier;  // lines of earlier returns of the same sale line
        qint64 quantity;
        bool accepted;
        // Taken back (deleted): the earlier returns, or the new one.
        bool earlierTakenBack = false;
        // Default values let the cases without any return taken back leave both flags out.
        bool newTakenBack = false;
    } cases[] = {
        { "the whole line at once", {}, 3000, true },
        { "one thousandth more than sold", {}, 3001, false },
        { "the rest after 2000", { 2000 }, 1000, true },
        { "one more than the rest after 2000", { 2000 }, 1001, false },
        { "the rest after two earlier returns", { 1000, 1000 }, 1000, true },
        { "one more than the rest after two earlier returns", { 1000, 1000 }, 1001, false },
        { "anything once wholly returned", { 3000 }, 1, false },
        { "nothing", {}, 0, false },
        { "a negative quantity", {}, -1000, false },
        { "a negative quantity bringing the sum back within the sale", { 3000 }, -1000, false },
        { "the whole line again once the earlier return is taken back", { 3000 }, 3000, true, true },
        { "one more than sold, an earlier return taken back", { 3000 }, 3001, false, true },
        { "a line of a return taken back, beyond what stands", { 3000 }, 3000, true, false, true },
        { "a negative quantity in a return taken back", {}, -1000, false, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new sale and line for each case, so quantities returned in one case do not count in
        // the next.
        const QString saleId = addSale(QStringLiteral("paid"));
        const QString itemId = addSaleItem(saleId, 3000, 1000);
        // Soft-deletes the return itself and leaves its lines untouched; the rule finds out
        // through the return that they no longer count. updated_at is copied simply to have a
        // moment in deleted_at.
        const auto takeBack = [&](const QString& id) {
            m_database->customStatement(QStringLiteral("UPDATE sale_returns SET deleted_at = updated_at WHERE id = ?"), { id });
        };
        // Each earlier quantity goes into a return of its own, so the sum has to reach across
        // returns and not only within one. The line is added while the return still stands, and
        // the return is taken back afterwards.
        for (qint64 earlier : c.earlier) {
            const QString earlierId = addReturn(saleId);
            addReturnItem(earlierId, itemId, earlier);
            if (c.earlierTakenBack)
                takeBack(earlierId);
        }
        const QString returnId = addReturn(saleId);
        // Done before the line is added, because the rule runs at the insert and has to find the
        // return already deleted.
        if (c.newTakenBack)
            takeBack(returnId);
        // Taken after the earlier returns are in place, so the difference at the end is due to the
        // new line alone.
        const int before = count(QStringLiteral("sale_return_items"));
        try {
            addReturnItem(returnId, itemId, c.quantity);
            EXPECT_TRUE(c.accepted);
        } catch (const DatabaseError& error) {
            EXPECT_FALSE(c.accepted);
            EXPECT_EQ(error.message(), tooMuch);
        }
        EXPECT_EQ(count(QStringLiteral("sale_return_items")), before + (c.accepted ? 1 : 0));
    }
}

TEST_F(SalesFinanceRulesTest, ReturnedQuantitiesCountPerSaleLineOverEveryRow)
{
    const QString tooMuch = QStringLiteral("Quantité retournée supérieure à la quantité vendue.");
    const QString saleId = addSale(QStringLiteral("paid"));
    // Two lines of the same product on the same sale, which makes the sale line the only thing
    // that separates their returned quantities.
    const QString first = addSaleItem(saleId, 2000);
    const QString second = addSaleItem(saleId, 2000);
    const QString returnId = addReturn(saleId);

    // Another line of the same sale, even wholly returned, takes nothing from this one.
    addReturnItem(returnId, first, 2000);
    EXPECT_NO_THROW(addReturnItem(addReturn(saleId), second, 2000));

    // A soft-deleted return line still counts.
    const QString third = addSaleItem(saleId, 2000);
    // This line is soft-deleted by itself while its return stays live. That is the opposite of the
    // case where the return is taken back, and the outcome is the opposite too: the 1500 go on
    // counting.
    const QString softDeleted = addReturnItem(returnId, third, 1500);
    m_database->customStatement(QStringLiteral("UPDATE sale_return_items SET deleted_at = CURRENT_TIMESTAMP WHERE id = ?"), { softDeleted });
    try {
        // 1500 already returned plus 1000 makes 2500, above the 2000 sold, so the insert has to be
        // refused.
        addReturnItem(addReturn(saleId), third, 1000);
        ADD_FAILURE() << "accepted";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), tooMuch);
    }
    // 1500 plus 500 comes to exactly 2000, which is still allowed. It also shows that the refused
    // 1000 was not counted.
    EXPECT_NO_THROW(addReturnItem(addReturn(saleId), third, 500));
}

TEST_F(SalesFinanceRulesTest, AReturnAndItsLinesAreFixedOnceWritten)
{
    // Like the rule on payments, these two react to a guarded column being assigned, even to its
    // own value. For a return they guard the sale, the total and the credited and refunded
    // amounts; for a line the sold line, the quantity and the amount. Reason, number, tax and the
    // restocked flag remain open. A null message marks the cases that must pass.
    const struct {
        const char* table;
        const char* assignment;
        const char* refusedWith;  // nullptr: accepted
    } cases[] = {
        { "sale_returns", "sale_id = sale_id", "Un retour validé est immuable." },
        { "sale_returns", "total_amount = total_amount", "Un retour validé est immuable." },
        { "sale_returns", "credited_amount = 0", "Un retour validé est immuable." },
        { "sale_returns", "refunded_amount = refunded_amount + 1", "Un retour validé est immuable." },
        { "sale_returns", "reason = 'Erreur de taille'", nullptr },
        { "sale_returns", "sync_status = 'synced', version = version + 1", nullptr },
        { "sale_returns", "tax_amount = 10, return_number = 'AV-2'", nullptr },
        { "sale_return_items", "sale_item_id = sale_item_id", "Une ligne de retour est immuable." },
        { "sale_return_items", "quantity = quantity", "Une ligne de retour est immuable." },
        { "sale_return_items", "amount = amount + 1", "Une ligne de retour est immuable." },
        { "sale_return_items", "restocked = 0", nullptr },
        { "sale_return_items", "tax_amount = 3, sync_status = 'synced'", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.assignment);
        const QString saleId = addSale(QStringLiteral("paid"));
        const QString returnId = addReturn(saleId);
        // The return and its line are both built in each round, although a case touches only one
        // of them, so either table can be the target.
        const QString lineId = addReturnItem(returnId, addSaleItem(saleId), 1000);
        const QString table = QString::fromLatin1(c.table);
        // The id has to belong to the table named in the case. With the other one the update would
        // match no row, and a rule that should refuse it would never run.
        const QString id = table == QStringLiteral("sale_returns") ? returnId : lineId;
        const QStringList before = snapshot(table, id);
        const std::optional<QString> result = refusal(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?").arg(table, QLatin1String(c.assignment)), { id });
        if (c.refusedWith) {
            EXPECT_EQ(result, QString::fromUtf8(c.refusedWith));
            EXPECT_EQ(snapshot(table, id), before);
        } else {
            EXPECT_EQ(result, std::nullopt);
        }
    }
}

// ---- Promotions and held tickets ----------------------------------------------------------------

TEST_F(SalesFinanceRulesTest, APromotionIsInsertedOnlyWithTheValuesOfItsKind)
{
    // Start of every promotion in this test, given as text so that it reaches the database exactly
    // as written, offset included.
    const QString start = QStringLiteral("2024-03-01T00:00:00.000 +01:00");
    // A null QVariant is bound as SQL NULL, meaning that the value was not given; that is
    // different from a 0 in the same place.
    const QVariant none;
    // What the insert rule asks: "percent" needs a rate from 1 to 10000, "price" a price of 0 or
    // more, "multibuy" a paid quantity of at least 1 and below the bought one. Values that belong
    // to another kind are ignored, so a rate of 20000 beside a valid price does no harm, and a
    // kind the rule does not know needs none. The end may equal the start but not come before it,
    // whatever the kind.
    const struct {
        const char* label;
        const char* kind;
        QVariant percent, price, buy, pay;
        QVariant endsAt;
        bool accepted;
    } cases[] = {
        { "percent of 1 basis point", "percent", 1, none, none, none, none, true },
        { "percent of 100 %", "percent", 10000, none, none, none, none, true },
        { "percent above 100 %", "percent", 10001, none, none, none, none, false },
        { "percent of 0", "percent", 0, none, none, none, none, false },
        { "negative percent", "percent", -500, none, none, none, none, false },
        { "percent without a rate", "percent", none, 500, none, none, none, false },
        { "price of 0", "price", none, 0, none, none, none, true },
        { "price with a rate beyond 100 % beside it", "price", 20000, 1500, none, none, none, true },
        { "negative price", "price", none, -1, none, none, none, false },
        { "price without a price", "price", 500, none, none, none, none, false },
        { "buy 3 pay 2", "multibuy", none, none, 3, 2, none, true },
        { "buy 2 pay 1", "multibuy", none, none, 2, 1, none, true },
        { "buy 2 pay 2", "multibuy", none, none, 2, 2, none, false },
        { "buy 2 pay 3", "multibuy", none, none, 2, 3, none, false },
        { "buy 3 pay 0", "multibuy", none, none, 3, 0, none, false },
        { "buy missing", "multibuy", none, none, none, 2, none, false },
        { "pay missing", "multibuy", none, none, 3, none, none, false },
        { "another kind without values", "bundle", none, none, none, none, none, true },
        { "ending when it starts", "percent", 1000, none, none, none, start, true },
        { "ending a day later", "percent", 1000, none, none, none, QStringLiteral("2024-03-02T00:00:00.000 +01:00"), true },
        { "ending a millisecond before it starts", "percent", 1000, none, none, none, QStringLiteral("2024-02-29T23:59:59.999 +01:00"), false },
        { "ending before it starts, for another kind too", "bundle", none, none, none, none, QStringLiteral("2024-02-20T00:00:00.000 +01:00"),
          false },
        // Moments, not texts, are compared: 23:30 UTC is after midnight at UTC+1 …
        { "ending later, written in UTC", "percent", 1000, none, none, none, QStringLiteral("2024-02-29T23:30:00.000Z"), true },
        // … and 00:30 at UTC+2 is before it.
        { "ending earlier, written at another offset", "percent", 1000, none, none, none, QStringLiteral("2024-03-01T00:30:00.000 +02:00"),
          false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString id = newId();
        // Plain SQL instead of the companion, so that each column can be NULL and the end date can
        // be written with the offset the case calls for. 23:30 UTC on 29 February is 00:30 at
        // UTC+1 on 1 March, half an hour after the start, although its text sorts before it.
        const std::optional<QString> result = refusal(
            QStringLiteral("INSERT INTO promotions (id, establishment_id, name, kind, target_type, percent_bp, price, buy_quantity, "
                           "pay_quantity, starts_at, ends_at) VALUES (?, ?, 'Promo', ?, 'all', ?, ?, ?, ?, ?, ?)"),
            { id, m_establishment, QString::fromLatin1(c.kind), c.percent, c.price, c.buy, c.pay, start, c.endsAt });
        EXPECT_EQ(result, c.accepted ? std::nullopt : std::optional<QString>(QStringLiteral("Promotion invalide.")));
        // Looks the row up by its id, because the accepted promotions of other cases remain in the
        // table.
        EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM promotions WHERE id = ?"), { id }).toInt(), c.accepted ? 1 : 0);
    }

    // Only inserts are watched: an edit may leave values the insert would refuse.
    const QString id = newId();
    m_database->customStatement(QStringLiteral("INSERT INTO promotions (id, establishment_id, name, kind, target_type, percent_bp, starts_at) "
                                               "VALUES (?, ?, 'Promo', 'percent', 'all', 1000, ?)"),
                                { id, m_establishment, start });
    // A rate of 0 and an end years before the start would both be refused on insert. Code that
    // edits promotions has to check such values itself.
    EXPECT_EQ(refusal(QStringLiteral("UPDATE promotions SET percent_bp = 0, ends_at = '2020-01-01T00:00:00.000Z' WHERE id = ?"), { id }), std::nullopt);
}

TEST_F(SalesFinanceRulesTest, AHeldTicketKeepsItsCartTextAsItCame)
{
    // The text collects what storage could spoil: accents, typographic quotes, an escaped line
    // break that must stay a backslash and an n, and a JSON null.
    QString payload = QStringLiteral("[{\"productId\":\"p\",\"name\":\"Thé « vert » l'été\\n\",\"sku\":null,\"quantity\":1500}");
    // Grows the text to at least 200000 UTF-16 units to show that a long cart is not cut short.
    // One of the repeated characters lies outside the basic plane, so it takes two units in a
    // QString and four bytes in UTF-8.
    while (payload.size() < 200000)
        payload += QStringLiteral(",{\"name\":\"Café ☕ 🍞\",\"unitPrice\":250}");
    // Closes the array, so the payload is well-formed JSON from end to end.
    payload += QLatin1Char(']');
    const QString id = newId();
    HeldTicketsCompanion ticket = HeldTicketsCompanion::insert(id, m_establishment, m_user, QStringLiteral("Mme Bella"), payload);
    ticket.customerId = std::optional<QString>(m_customer);
    // The item count and the amounts are stored as given; they are not worked out from the
    // payload, which holds far more entries than the 2 written here.
    ticket.itemCount = 2;
    ticket.totalAmount = 4750;
    ticket.globalDiscount = 250;
    m_database->heldTickets().insert(ticket);

    const HeldTicket stored = *m_database->heldTickets().findById(id);
    // The comparison covers the whole text, so a single altered, lost or re-encoded character
    // fails the test.
    EXPECT_EQ(stored.payload, payload);
    EXPECT_EQ(stored.customerId, m_customer);
    EXPECT_EQ(stored.globalDiscount, 250);
    // The JSON form carries the cart as a text, not as a nested structure.
    const nlohmann::ordered_json json = stored.toJson();
    // Asserted first because get<std::string>() throws on a value of another type. A nested
    // structure here would mean that the cart had been parsed and could come back with a different
    // layout.
    ASSERT_TRUE(json.at("payload").is_string());
    EXPECT_EQ(QString::fromStdString(json.at("payload").get<std::string>()), payload);
}

// ---- Older files --------------------------------------------------------------------------------

class SalesFinanceUpgradeTest : public DatabaseTest
{
protected:
    // Replaces the test's file by one built as it was at `version`; `fill` writes rows into it.
    void buildFileAsOf(int version, const std::function<void(DatabaseConnection&)>& fill = {})
    {
        // The open database is closed before its file is removed, so nothing keeps a handle on the
        // old content and the connection below starts from an empty path.
        m_database.reset();
        QFile::remove(databasePath());
        // Local to this function, so the connection is gone when the call returns and the caller
        // can open the same path. `fill` may use its reference only while it runs.
        DatabaseConnection old([this] { return databasePath(); }, QString::fromLatin1(key));
        // Builds the schema as it stood at `version` and no further. Rows written by `fill` must
        // therefore keep to the columns of that time.
        SchemaMigration::createAsOf(old, version);
        if (fill)
            fill(old);
    }

    // Looks by name alone, whatever the type, so one helper serves tables, indexes and triggers,
    // which sqlite_master lists together.
    static bool exists(DatabaseConnection& connection, const QString& name)
    {
        return connection.selectValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = ?"), { name }).toInt() == 1;
    }

    static bool hasColumn(DatabaseConnection& connection, const QString& table, const QString& column)
    {
        return connection.selectValue(QStringLiteral("SELECT count(*) FROM pragma_table_info(?) WHERE name = ?"), { table, column }).toInt() == 1;
    }
};

TEST_F(SalesFinanceUpgradeTest, EachStepBringsItsTablesColumnsAndRules)
{
    // The step that brings each table, column or rule.
    const struct {
        const char* name;
        int step;
    } tables[] = {
        { "sales", 1 }, { "sale_items", 1 }, { "sale_payments", 1 }, { "invoices", 1 }, { "payment_methods", 1 }, { "payments", 1 },
        { "cash_registers", 1 }, { "cash_sessions", 1 }, { "cash_transactions", 1 }, { "expense_categories", 1 }, { "expenses", 1 },
        { "aisles", 9 }, { "held_tickets", 9 }, { "sale_returns", 9 }, { "sale_return_items", 9 }, { "promotions", 9 },
        { "loyalty_transactions", 12 },
    };
    // Columns with step 1 came with their table; those with step 3 were added to tables that
    // already existed, so an older file has the table without them.
    const struct {
        const char* table;
        const char* column;
        int step;
    } columns[] = {
        { "expense_categories", "name", 1 }, { "expense_categories", "is_active", 3 }, { "expenses", "status", 1 },
        { "expenses", "expense_number", 3 }, { "expenses", "payee", 3 }, { "expenses", "reference", 3 }, { "expenses", "payment_id", 3 },
        { "expenses", "cancel_reason", 3 }, { "expenses", "cancelled_at", 3 },
    };
    // Indexes and triggers by the step that creates them. The trigger on returned quantities
    // stands at 13, beyond the last version built below, so the loop sees it missing from each old
    // file and present only after the upgrade.
    const struct {
        const char* name;
        int step;
    } statements[] = {
        { "idx_sales_est_date", 1 }, { "trg_sale_items_frozen", 1 }, { "trg_payments_immutable", 1 }, { "idx_expenses_est_date", 3 },
        { "trg_expenses_immutable", 3 }, { "trg_expenses_amount", 3 }, { "idx_held_tickets_est", 9 }, { "trg_sale_return_items_qty", 13 },
        { "trg_promotions_values", 9 }, { "idx_promotions_est", 9 }, { "idx_loyalty_customer", 12 }, { "idx_loyalty_sale", 12 },
    };
    // The versions lie around the steps in the lists: 2 and 3, 8 and 9, 11 and 12. Building the
    // file just before and at a step shows that its additions arrive there, neither sooner nor
    // later.
    for (int version : { 1, 2, 3, 8, 9, 11, 12 }) {
        SCOPED_TRACE(version);
        // Runs while the old file is open. Comparing existence with "step <= version" checks both
        // directions: what is due must be there, and what comes later must not.
        buildFileAsOf(version, [&](DatabaseConnection& old) {
            for (const auto& t : tables)
                EXPECT_EQ(exists(old, QString::fromLatin1(t.name)), t.step <= version) << t.name;
            for (const auto& c : columns) {
                // A column can only be looked for where its table already exists; at an earlier
                // version there is nothing to compare.
                if (exists(old, QString::fromLatin1(c.table))) {
                    EXPECT_EQ(hasColumn(old, QString::fromLatin1(c.table), QString::fromLatin1(c.column)), c.step <= version) << c.column;
                }
            }
            for (const auto& s : statements)
                EXPECT_EQ(exists(old, QString::fromLatin1(s.name)), s.step <= version) << s.name;
        });

        // Opening the old file through the ordinary path is what brings it up to date. The next
        // round resets m_database before it builds another file, so the reference taken below is
        // valid for this round only.
        m_database = openDatabase();
        DatabaseConnection& upgraded = m_database->connection();
        // The stored version must equal the current one: whichever version the file started from,
        // the remaining steps were run to the end.
        EXPECT_EQ(upgraded.selectValue(QStringLiteral("PRAGMA user_version")).toInt(), Schema::currentVersion);
        for (const auto& t : tables)
            EXPECT_TRUE(exists(upgraded, QString::fromLatin1(t.name))) << t.name;
        for (const auto& c : columns)
            EXPECT_TRUE(hasColumn(upgraded, QString::fromLatin1(c.table), QString::fromLatin1(c.column))) << c.column;
        for (const auto& s : statements)
            EXPECT_TRUE(exists(upgraded, QString::fromLatin1(s.name))) << s.name;
    }
}

TEST_F(SalesFinanceUpgradeTest, ExpensesRecordedBeforeStepThreeReadBackAndCanBeCancelled)
{
    // The ids are made outside the lambda because the rows written into the old file are looked up
    // again after the upgrade.
    const QString establishment = newId();
    const QString category = newId();
    const QString expense = newId();
    // Version 2 is the last one before step 3, so these expenses lack the number, payee, payment
    // and cancellation columns. The rows are written as plain SQL naming only columns of that
    // time.
    buildFileAsOf(2, [&](DatabaseConnection& old) {
        const QString organization = newId();
        old.execute(QStringLiteral("INSERT INTO organizations (id, name, currency_code) VALUES (?, 'Boutique', 'XAF')"), { organization });
        old.execute(QStringLiteral("INSERT INTO establishments (id, organization_id, name, code) VALUES (?, ?, 'Boutique', 'EST01')"),
                    { establishment, organization });
        old.execute(QStringLiteral("INSERT INTO expense_categories (id, establishment_id, name) VALUES (?, ?, 'Loyer')"), { category, establishment });
        // No status is given, so the row takes the default of its day. The user 'u-1' has no row
        // of its own, which is accepted because the user of an expense is not an enforced
        // reference.
        old.execute(QStringLiteral("INSERT INTO expenses (id, establishment_id, category_id, user_id, amount, description, expense_date) "
                                   "VALUES (?, ?, ?, 'u-1', 80000, 'Loyer janvier', '2024-01-31T09:00:00.000 +01:00')"),
                    { expense, establishment, category });
    });

    m_database = openDatabase();
    // The column did not exist when the category was written. Existing categories must come out of
    // the upgrade active, otherwise they would look switched off without anyone having done so.
    EXPECT_TRUE(m_database->expenseCategories().findById(category)->isActive);
    const Expense before = *m_database->expenses().findById(expense);
    EXPECT_EQ(before.status, QStringLiteral("validated"));
    for (const std::optional<QString>& empty : { before.expenseNumber, before.payee, before.reference, before.paymentId, before.cancelReason })
        EXPECT_EQ(empty, std::nullopt);
    EXPECT_EQ(before.cancelledAt, std::nullopt);

    // The rules of step 3 hold on the upgraded file too.
    EXPECT_THROW(m_database->customStatement(QStringLiteral("UPDATE expenses SET amount = 1 WHERE id = ?"), { expense }), DatabaseError);
    // updateReturning() gives back the rows as they are after the update, so one call shows both
    // that the cancellation is allowed on an old expense and what it stored.
    const std::vector<Expense> cancelled = m_database->expenses().updateReturning(
        ExpensesCompanion { .status = QStringLiteral("cancelled"),
                            .cancelReason = std::optional<QString>(QStringLiteral("Payé deux fois")),
                            .cancelledAt = std::optional<QDateTime>(at(16)) },
        QStringLiteral("id = ?"), { expense });
    // Stops the test if no row came back, because the lines below read the first element.
    ASSERT_EQ(cancelled.size(), 1u);
    EXPECT_EQ(cancelled[0].status, QStringLiteral("cancelled"));
    EXPECT_EQ(cancelled[0].cancelReason, QStringLiteral("Payé deux fois"));
    EXPECT_EQ(cancelled[0].paymentId, std::nullopt);
    // The original amount has survived both the refused change to 1 and the cancellation.
    EXPECT_EQ(cancelled[0].amount, 80000);
    // Deletion is refused on the upgraded file as well, with the same message as on a new one,
    // even though the expense is now cancelled.
    try {
        m_database->customStatement(QStringLiteral("DELETE FROM expenses WHERE id = ?"), { expense });
        ADD_FAILURE() << "deleted";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Une dépense ne peut pas être supprimée."));
    }
}

} // namespace
