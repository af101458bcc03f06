// Figures past the bounds a shop can need, sent straight to the services the screens call: each is
// refused with its sentence and leaves every table and the sync queue as they were; figures at
// the bounds are computed exactly, and a report over the largest accepted stock refuses its
// figures instead of showing them wrapped.

#include "sales_test.h"

#include "features/catalog/data/catalog_service.h"
#include "features/customers/data/customer_service.h"
#include "features/expenses/data/expense_service.h"
#include "features/purchases/data/purchase_service.h"
#include "features/reports/data/report_service.h"
#include "features/retail/data/return_service.h"
#include "features/suppliers/data/supplier_service.h"

#include "core/database/generated/partner_tables.h"
#include "core/utils/input_bounds.h"

#include <functional>
#include <limits>

namespace {

// Sends oversized figures and texts to the sales, cash, stock, purchase, return, expense, catalog,
// customer and supplier services. The fixture grants the permissions and the supplier these calls
// need, so that a refusal comes from the figure and not from a missing right. The first test runs
// a table of actions, taking a snapshot around each and comparing the sentence; the others try the
// till's opening float, exact results at the bounds, and reports over a stock too valuable to
// total. Quantities are in thousandths, so a line's value is quantity × unit price / 1000.
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
// A barcode scanned into a quantity field: 6,151,100,000,017 units.
constexpr qint64 scannedBarcode = 6'151'100'000'017LL * 1000;
// The smallest amount that must be refused. With the test that accepts the bound itself, this pins
// the limit from both sides; pastQuantity does the same for quantities.
constexpr qint64 pastAmount = Bounds::maxAmount + 1;
constexpr qint64 pastQuantity = Bounds::maxQuantity + 1;

// Extends the sales fixture with rights and a supplier for the services beyond the checkout.
class HostileValuesTest : public SalesTest
{
protected:
    void SetUp() override
    {
        // Has to run first: the session and database used below come from the base fixture.
        SalesTest::SetUp();
        for (const char* code : { "cash.update", "inventory.update", "inventory.validate", "purchases.create",
                                  "purchases.validate", "purchases.update", "finance.create", "catalog.create",
                                  "catalog.update", "retail.validate", "reports.view", "customers.create",
                                  "suppliers.create" })
            m_session.permissions.insert(QString::fromLatin1(code));
        SuppliersCompanion supplier = SuppliersCompanion::insert(newId(), m_shop, QStringLiteral("Grossiste"));
        m_supplier = m_database->suppliers().insertReturning(supplier).id;
    }

    // A product with just a name and a price. Each case changes one field of it, so that field is
    // what the refusal is about.
    ProductDraft draft() const
    {
        ProductDraft values;
        values.name = QStringLiteral("Savon");
        values.salePrice = 500;
        return values;
    }

    // Set in SetUp, after the base fixture; the purchase orders are placed with this supplier.
    QString m_supplier;
};

// The action is stored rather than run, so that the loop can take a snapshot before calling it.
// The label only serves to name the case when it fails.
struct HostileCase {
    const char* what;
    std::function<void()> action;
    QString message;
};

} // namespace

// The figures range from one past a bound to the largest 64-bit value, which a service must reject
// before doing arithmetic that could overflow.
TEST_F(HostileValuesTest, every_figure_past_its_bound_is_refused_and_writes_nothing)
{
    // The cash movement and the closing count need an open till. The closing is refused, so the
    // till is still open for the cases that follow.
    openCash(5000);
    const QString rice = m_rice;
    const auto expense = [this](qint64 amount) {
        ExpenseService(*m_database).create(m_session, { .amount = amount, .description = QStringLiteral("Loyer"),
                                                         .paymentMethodId = m_cashMethod });
    };
    const auto order = [this](qint64 quantity, qint64 cost) {
        PurchaseService(*m_database).createOrder(m_session, { { .productId = m_oil, .quantity = quantity, .unitCost = cost } },
                                                 QString(), m_supplier);
    };
    // Applies the change to a fresh draft, so nothing carries over from one product case to the
    // next.
    const auto product = [this](const std::function<void(ProductDraft&)>& change) {
        ProductDraft values = draft();
        change(values);
        CatalogService(*m_database).createProduct(m_session, values);
    };
    // The actions capture locals by reference, which holds because the table is run within this
    // same function.
    const std::vector<HostileCase> cases = {
        { "checkout quantity scanned from a barcode",
          [&] {
              // 6,151,100,000,017 units would also exceed the stock and the 100 paid, but the
              // sentence expected is about the quantity: the bound comes before those rules.
              m_service->checkout(m_session, { .lines = { line(rice, scannedBarcode, 100) }, .payments = { cash(100) } });
          },
          QStringLiteral("Quantité invalide pour « Riz 5 kg ».") },
        { "checkout price", [&] { m_service->checkout(m_session, simple(pastAmount, { cash(1) })); },
          QStringLiteral("Prix ou remise invalide pour « Riz 5 kg ».") },
        { "checkout payment",
          [&] { m_service->checkout(m_session, simple(1000, { cash(pastAmount) })); },
          QStringLiteral("Montant invalide.") },
        { "cash movement in",
          [&] {
              CashService(*m_database).manualMovement(m_session, pastAmount, QStringLiteral("Apport"), true);
          },
          QStringLiteral("Montant invalide.") },
        { "cash count at closing",
          [&] { CashService(*m_database).close(m_session, int64Max); },
          QStringLiteral("Montant compté invalide.") },
        { "stock entry of a barcode",
          [&] {
              // Unlike a sale, an entry has no stock level to stop it, so the bound is what keeps
              // a scanned code from becoming stock.
              InventoryService(*m_database).receive(m_session, rice, scannedBarcode, 400, QStringLiteral("Entrée"));
          },
          QStringLiteral("Quantité invalide.") },
        { "stock entry cost",
          [&] {
              InventoryService(*m_database).receive(m_session, rice, 1000, pastAmount, QStringLiteral("Entrée"));
          },
          QStringLiteral("Montant invalide.") },
        { "stock loss",
          [&] {
              InventoryService(*m_database).recordLoss(m_session, rice, pastQuantity, QStringLiteral("Casse"));
          },
          QStringLiteral("Quantité invalide.") },
        { "stock count",
          [&] {
              // The counted quantity comes before the product in this call, unlike receive and
              // recordLoss.
              InventoryService(*m_database).adjustToCount(m_session, pastQuantity, rice, QStringLiteral("Inventaire"));
          },
          QStringLiteral("Quantité comptée invalide.") },
        { "purchase line of the largest cost", [&] { order(1000 * 1000, int64Max); },
          QStringLiteral("Montant invalide.") },
        { "purchase line quantity", [&] { order(pastQuantity, 1); }, QStringLiteral("Quantité invalide.") },
        { "purchase line worth more than an amount", [&] { order(10'000'000'000LL, 1'000'000'000LL); },
          QStringLiteral("Montant invalide.") },
        { "return quantity",
          [&] {
              // Neither the sale nor the sale item exists, yet the quantity is what gets refused,
              // so the figure is checked before the sale is looked up.
              ReturnService(*m_database).createReturn(m_session, { { .saleItemId = newId(), .quantity = scannedBarcode } },
                                                        QStringLiteral("Erreur"), std::nullopt, newId());
          },
          QStringLiteral("Quantité invalide.") },
        { "expense", [&] { expense(pastAmount); }, QStringLiteral("Montant invalide.") },
        { "product sale price", [&] { product([](ProductDraft& d) { d.salePrice = pastAmount; }); },
          QStringLiteral("Montant invalide.") },
        { "product cost", [&] { product([](ProductDraft& d) { d.purchasePrice = int64Max; }); },
          QStringLiteral("Montant invalide.") },
        { "product opening stock", [&] { product([](ProductDraft& d) { d.initialStock = scannedBarcode; }); },
          QStringLiteral("Quantité invalide.") },
        { "product description of a workbook cell",
          [&] { product([](ProductDraft& d) { d.description = QString(Bounds::maxText + 1, u'x'); }); },
          QStringLiteral("Description : texte trop long (10000 caractères au plus).") },
        { "customer address",
          [&] {
              // One character past the limit. The sentence names the field, so the user knows
              // which text to shorten.
              CustomerService(*m_database).create(m_session, { .fullName = QStringLiteral("Awa"),
                                                               .address = QString(Bounds::maxText + 1, u'a') });
          },
          QStringLiteral("Adresse : texte trop long (10000 caractères au plus).") },
        { "customer credit limit",
          [&] { CustomerService(*m_database).create(m_session, { .fullName = QStringLiteral("Awa"), .creditLimit = pastAmount }); },
          QStringLiteral("Plafond de crédit invalide.") },
        { "supplier address",
          [&] {
              SupplierService(*m_database).create(m_session, { .name = QStringLiteral("Grossiste Nord"),
                                                               .address = QString(Bounds::maxText + 1, u'a') });
          },
          QStringLiteral("Adresse : texte trop long (10000 caractères au plus).") },
        { "expense payee",
          [&] {
              // Amount, description and payment method are valid here, leaving the payee as the
              // one reason to refuse.
              ExpenseService(*m_database).create(m_session, { .amount = 1000, .description = QStringLiteral("Loyer"),
                                                              .paymentMethodId = m_cashMethod,
                                                              .payee = QString(Bounds::maxText + 1, u'p') });
          },
          QStringLiteral("Bénéficiaire : texte trop long (10000 caractères au plus).") },
    };

    for (const HostileCase& hostile : cases) {
        SCOPED_TRACE(hostile.what);
        // Taken anew for each case, so a row written by one action is reported under that case and
        // not under the next ones.
        const DatabaseSnapshot before = snapshot();
        EXPECT_EQ(businessRefusalOf([&] { hostile.action(); }), hostile.message);
        EXPECT_EQ(snapshot(), before);
    }
}

// Kept apart from the table above, where a till is already open, so that the float itself is what
// is refused.
TEST_F(HostileValuesTest, a_cash_float_past_the_money_bound_is_refused)
{
    const DatabaseSnapshot before = snapshot();
    // This float lies 1,807 below the 64-bit maximum: stored as given, a sale of 2,000 would be
    // enough to overflow the expected balance.
    EXPECT_EQ(businessRefusalOf([&] { openCash(9'223'372'036'854'774'000LL); }), QStringLiteral("Fond de caisse invalide."));
    EXPECT_EQ(snapshot(), before);
}

// Accepts what sits exactly on a bound and checks the result to the last unit.
TEST_F(HostileValuesTest, figures_at_the_bounds_are_exact)
{
    // The drawer at the largest float, then the largest movement: twice the bound, exactly.
    const CashSession opened = openCash(Bounds::maxAmount);
    CashService(*m_database).manualMovement(m_session, Bounds::maxAmount, QStringLiteral("Apport"), true);
    // The bound applies to each entry and not to the running balance, which may therefore go past
    // it.
    EXPECT_EQ(m_database->cashSessions().findById(opened.id)->expectedBalance, 2 * Bounds::maxAmount);

    // A billion units at a thousand francs: 10^12 francs, exactly, on the line and the order.
    const Purchase purchase = PurchaseService(*m_database).createOrder(
        m_session, { { .productId = m_oil, .quantity = Bounds::maxQuantity, .unitCost = 1000 } }, QString(), m_supplier);
    // 10^12 thousandths × 1000 / 1000 = 10^12. The multiplication comes to 10^15 before the
    // division, well within 64 bits.
    EXPECT_EQ(purchase.totalAmount, 1'000'000'000'000LL);

    // A line's value past 64 bits is refused, not wrapped.
    EXPECT_EQ(businessRefusalOf([] { lineValue(Bounds::maxQuantity, Bounds::maxAmount); }), QStringLiteral("Montant invalide."));
    // The product before division is 9 × 10^18, just under the 64-bit maximum of about 9.22 ×
    // 10^18, so this is close to the largest value that can still be computed exactly.
    EXPECT_EQ(lineValue(Bounds::maxQuantity, 9'000'000), 9'000'000'000'000'000LL);
}

// Each figure is acceptable alone, but their product is not. The reports must then fail with a
// sentence, since a wrapped total would look like a real one.
TEST_F(HostileValuesTest, reports_over_the_largest_accepted_stock_refuse_their_figures_instead_of_wrapping)
{
    // The largest quantity at the largest cost: a value of 10^24, beyond any 64-bit figure.
    InventoryService(*m_database).receive(m_session, m_oil, Bounds::maxQuantity - stock(m_oil), Bounds::maxAmount,
                                          QStringLiteral("Entrée"));
    EXPECT_EQ(stock(m_oil), Bounds::maxQuantity);
    // Sets the product's cost directly, so the valuation does not depend on what the stock entry
    // does to it.
    m_database->customStatement(QStringLiteral("UPDATE products SET purchase_price = ? WHERE id = ?"),
                                { Bounds::maxAmount, m_oil });
    const ReportService reports(*m_database);
    const ReportPeriod period = ReportPeriod::of(PeriodKind::month, m_now);
    const QString refusal = QStringLiteral("Un total dépasse la limite des montants : le calcul est refusé.");
    // Both the full report and the stock report are tried, as each is called on its own and must
    // refuse with the same sentence.
    EXPECT_EQ(businessRefusalOf([&] { reports.build(m_session, period); }), refusal);
    EXPECT_EQ(businessRefusalOf([&] { reports.stock(m_session, period); }), refusal);
}
