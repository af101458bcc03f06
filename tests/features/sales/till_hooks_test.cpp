// The till with hooks of the test's own in the application's till hooks: a label the catalogue
// does not know read as a product and its weight, a pricer whose price reaches the stored sale
// and its note, a check before payment that refuses or is declined, line consumers inside the
// sale's transaction, a scale weighing on F5 and on adding, and an action of the sale's detail.

#include "pos_page_fixture.h"

#include "support/database_snapshot.h"

#include "core/errors/failures.h"
#include "features/sales/application/till_hooks.h"
#include "features/sales/data/sales_service.h"

#include <deque>
#include <variant>

namespace {

constexpr char riceLabel[] = "2900017012503";  // a weight label: the rice, 1,250 kg

class LabelReader final : public ScanResolver
{
public:
    explicit LabelReader(Product product)
        : m_product(std::move(product))
    {
    }

    std::optional<ScannedItem> resolve(const TillContext&, const QString& code) override
    {
        codes << code;
        if (code != QLatin1String(riceLabel))
            return std::nullopt;
        return ScannedItem { .product = m_product, .quantity = 1250 };
    }

    QStringList codes;

private:
    Product m_product;
};

// The oil at 600 instead of 1 200, said under its line and in the sale's note.
class HalfPriceOil final : public CartPricer
{
public:
    explicit HalfPriceOil(QString oilId)
        : m_oilId(std::move(oilId))
    {
    }

    void open(const TillContext&) override { ++opened; }

    CartPricing price(const TillContext&, const std::vector<CartLine>& lines) override
    {
        CartPricing pricing;
        pricing.lines.resize(lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].productId != m_oilId)
                continue;
            pricing.lines[i] = LinePricing { .unitPrice = 600, .label = QStringLiteral("Huile à moitié prix") };
            pricing.notes << QStringLiteral("Promotions : Huile à moitié prix");
        }
        return pricing;
    }

    int opened = 0;

private:
    QString m_oilId;
};

// Refuses a cart holding `refused`, asks (and is told no) when `declined` is set.
class PrescriptionCheck final : public PaymentCheck
{
public:
    bool allows(const TillContext&, const std::vector<CartLine>& lines) override
    {
        ++calls;
        for (const CartLine& line : lines)
            if (line.productId == refused)
                throw BusinessException(QStringLiteral("Ordonnance obligatoire pour : ") + line.name + QStringLiteral("."));
        return !declined;
    }

    QString refused;
    bool declined = false;
    int calls = 0;
};

// Notes each line it is given, with what the database shows of the sale at that moment, and
// refuses the line of `refused`.
class RecipeConsumer final : public SoldLineConsumer
{
public:
    explicit RecipeConsumer(AppDatabase& database)
        : m_database(database)
    {
    }

    void consume(const AppSession&, const Sale& sale, const CartLine& line, const SaleItem& item) override
    {
        if (line.productId == refused)
            throw BusinessException(QStringLiteral("Ingrédient épuisé : farine."));
        // Inside the sale's transaction: the sale and this line's item are already there.
        seen.push_back({ line.productId, item.productId, m_database.sales().findById(sale.id).has_value(),
                         m_database.saleItems().findById(item.id).has_value() });
    }

    struct Seen {
        QString lineProduct;
        QString itemProduct;
        bool saleVisible;
        bool itemVisible;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    QString refused;

private:
    AppDatabase& m_database;
};

// Ready at once; weighs the rice when it is added; each weighing (on the worker) takes the next
// reading, a weight or a refusal's text.
class TestScale final : public TillScale
{
public:
    explicit TestScale(QString weighedId)
        : m_weighedId(std::move(weighedId))
    {
    }

    void open(const TillContext&) override { ++opened; }
    bool ready(const TillContext&) override { return true; }
    bool weighsOnAdd(const TillContext&, const Product& product) override { return product.id == m_weighedId; }

    qint64 weigh() override
    {
        const std::variant<qint64, QString> next = readings.front();
        readings.pop_front();
        if (const auto* refusal = std::get_if<QString>(&next))
            throw BusinessException(*refusal);
        return std::get<qint64>(next);
    }

    std::deque<std::variant<qint64, QString>> readings;
    int opened = 0;

private:
    QString m_weighedId;
};

class TillHooksTest : public PosPageTest
{
protected:
    TillHooks& hooks() { return m_context->service<TillHooks>(); }

    void scan(PosPage* till, const QString& code)
    {
        QTest::keyClicks(till->searchField(), code);
        QTest::keyClick(till->searchField(), Qt::Key_Return);
    }

    // Pays the amount offered in cash and waits for the engine's answer.
    void payInCash(PosPage* till)
    {
        answerNextDialog([](QWidget* dialog) {
            auto* payment = qobject_cast<PaymentDialog*>(dialog);
            ASSERT_NE(payment, nullptr);
            QTest::mouseClick(payment->confirmButton(), Qt::LeftButton);
        });
        till->checkout();
        ASSERT_TRUE(waitUntil([&] { return !till->checkingOut(); }));
    }

    static QStringList pricingTexts(PosPage* till)
    {
        QStringList texts;
        for (QLabel* label : till->findChildren<QLabel*>(QStringLiteral("cartLinePricing")))
            if (label->isVisible())
                texts << label->text();
        return texts;
    }
};

TEST_F(TillHooksTest, ALabelUnknownToTheCatalogueAndAPricersPriceReachTheStoredSale)
{
    auto labels = std::make_shared<LabelReader>(product(m_rice));
    auto pricer = std::make_shared<HalfPriceOil>(m_oil);
    hooks().addScanResolver(labels);
    hooks().addCartPricer(pricer);
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    EXPECT_EQ(pricer->opened, 1);

    // The label: the rice with its weight. The oil's barcode is the catalogue's, never asked.
    scan(till, QString::fromLatin1(riceLabel));
    scan(till, QString::fromLatin1(oilBarcode));
    ASSERT_EQ(till->cart().size(), 2U);
    EXPECT_EQ(till->cart()[0].productId, m_rice);
    EXPECT_EQ(till->cart()[0].quantity, 1250);
    EXPECT_EQ(till->cart()[1].productId, m_oil);
    EXPECT_EQ(labels->codes, QStringList { QString::fromLatin1(riceLabel) });

    // A code nobody knows: the notice, the text kept, the cart unchanged.
    scan(till, QStringLiteral("29999"));
    ASSERT_TRUE(waitUntil([&] { return !till->searching(); }));
    EXPECT_EQ(noticeText(), QStringLiteral("Aucun article pour « 29999 »."));
    EXPECT_EQ(till->cart().size(), 2U);
    clearNotices();
    till->searchField()->clear();

    // The cart keeps the catalogue's price; the lines priced for the sale carry the pricer's.
    EXPECT_EQ(till->cart()[1].unitPrice, 1200);
    EXPECT_EQ(till->effectiveLines()[1].unitPrice, 600);
    EXPECT_EQ(till->totals().total, 3125 + 600);
    EXPECT_EQ(till->totalLabel()->text(), QStringLiteral("3\u202F725\u00A0FCFA"));
    EXPECT_EQ(pricingTexts(till), QStringList { QStringLiteral("Huile à moitié prix") });

    // A second oil: priced again after the change.
    till->changeQuantity(1, 1000);
    EXPECT_EQ(till->totals().total, 3125 + 1200);

    payInCash(till);
    const std::vector<Sale> sales = m_context->database().sales().select();
    ASSERT_EQ(sales.size(), 1U);
    EXPECT_EQ(sales[0].totalAmount, 4325);
    EXPECT_EQ(sales[0].notes, QStringLiteral("Promotions : Huile à moitié prix"));
    const std::vector<SaleItem> items =
        m_context->database().saleItems().select(QStringLiteral("sale_id = ?"), { sales[0].id }, QStringLiteral("rowid"));
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].quantity, 1250);
    EXPECT_EQ(items[1].unitPrice, 600);
    EXPECT_EQ(items[1].lineTotal, 1200);
    EXPECT_TRUE(till->pricing().empty());
}

TEST_F(TillHooksTest, ChecksBeforePaymentRefuseOrAreDeclinedAndConsumersJoinTheSale)
{
    auto check = std::make_shared<PrescriptionCheck>();
    auto consumer = std::make_shared<RecipeConsumer>(m_context->database());
    hooks().addPaymentCheck(check);
    hooks().addLineConsumer(consumer);
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_rice));
    till->add(product(m_oil));
    const DatabaseSnapshot before = databaseSnapshot(m_context->database());

    // Refused, then declined: no payment dialog (an unanswered one would stop the test), the
    // cart as it was, nothing written.
    // The refusal comes with the offer to hold the cart; « Fermer » keeps it in the till.
    check->refused = m_rice;
    QString offered;
    answerNextDialog([&](QWidget* dialog) {
        offered = dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text();
        dialog->findChild<QPushButton*>(QStringLiteral("stayButton"))->click();
    });
    till->checkout();
    EXPECT_TRUE(offered.startsWith(QStringLiteral("Ordonnance obligatoire pour : Riz parfumé 5 kg.\n"))) << offered.toStdString();
    clearNotices();
    check->refused.clear();
    check->declined = true;
    till->checkout();
    EXPECT_EQ(Notices::current(), nullptr);
    EXPECT_EQ(check->calls, 2);
    EXPECT_EQ(till->cart().size(), 2U);
    EXPECT_TRUE(till->checkoutButton()->isEnabled());
    EXPECT_EQ(databaseSnapshot(m_context->database()), before);

    // A consumer's refusal refuses the whole sale, told over the payment dialog left open.
    check->declined = false;
    consumer->refused = m_oil;
    std::optional<QString> refusal;
    answerNextDialog([&](QWidget* dialog) {
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        ASSERT_NE(payment, nullptr);
        QTest::mouseClick(payment->confirmButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return !payment->isBusy(); }));
        EXPECT_EQ(databaseSnapshot(m_context->database()), before);
        refusal = cancelIfRefused(payment);
    });
    till->checkout();
    ASSERT_TRUE(waitUntil([&] { return !till->checkingOut(); }));
    EXPECT_EQ(refusal, QStringLiteral("Ingrédient épuisé : farine."));
    EXPECT_EQ(till->cart().size(), 2U);
    EXPECT_EQ(databaseSnapshot(m_context->database()), before);
    clearNotices();

    // Accepted: each line reached the consumer with its own item, inside the transaction.
    consumer->refused.clear();
    consumer->seen.clear();
    payInCash(till);
    EXPECT_TRUE(till->cart().empty());
    EXPECT_EQ(count(QStringLiteral("sales")), 1);
    const std::vector<RecipeConsumer::Seen> expected { { m_rice, m_rice, true, true }, { m_oil, m_oil, true, true } };
    EXPECT_EQ(consumer->seen, expected);
}

TEST_F(TillHooksTest, TheScaleWeighsOnF5AndOnAddingWhatItWeighs)
{
    // Without a scale, F5 says so.
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_oil));
    press(Qt::Key_F5);
    EXPECT_EQ(noticeText(), QStringLiteral("Aucune balance raccordée (Paramètres → Balance)."));
    clearNotices();
    // « Vider » asks first when the cart holds lines.
    answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click(); });
    QTest::mouseClick(till->clearButton(), Qt::LeftButton);

    // A scale opens with the next till.
    auto scale = std::make_shared<TestScale>(m_rice);
    hooks().addScale(scale);
    m_app->router().go(QStringLiteral("/"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    till = page();
    ASSERT_NE(till, nullptr);
    EXPECT_EQ(scale->opened, 1);

    scale->readings = { qint64 { 1480 }, QStringLiteral("Pesée instable : reposez l'article."), qint64 { 2000 } };
    const auto weighed = [&] { return waitUntil([&] { return !till->weighing(); }); };
    till->add(product(m_rice));  // weighed first: in the cart once the weight came
    EXPECT_TRUE(till->weighing());
    EXPECT_TRUE(till->cart().empty());
    ASSERT_TRUE(weighed());
    till->add(product(m_oil));  // by the unit
    ASSERT_EQ(till->cart().size(), 2U);
    EXPECT_EQ(till->cart()[0].quantity, 1480);
    EXPECT_EQ(till->cart()[1].quantity, 1000);
    // A failed weighing adds nothing.
    till->add(product(m_rice));
    ASSERT_TRUE(weighed());
    EXPECT_EQ(noticeText(), QStringLiteral("Pesée instable : reposez l'article."));
    EXPECT_EQ(till->cart()[0].quantity, 1480);
    clearNotices();
    // F5 weighs the last line; a quantity given is not weighed.
    press(Qt::Key_F5);
    ASSERT_TRUE(weighed());
    EXPECT_EQ(till->cart()[1].quantity, 2000);
    till->add(product(m_rice), 500);
    EXPECT_EQ(till->cart()[0].quantity, 1980);
    EXPECT_TRUE(scale->readings.empty());
}

TEST_F(TillHooksTest, AnActionOfTheSalesDetailIsOfferedByItsRightModuleAndCondition)
{
    int runs = 0;
    hooks().addSaleAction({ .label = QStringLiteral("Ordonnance"),
                            .objectName = QStringLiteral("prescriptionButton"),
                            .permission = QStringLiteral("sales.print"),
                            .module = QStringLiteral("retail"),
                            .offered = [](const SaleDetail& detail) { return detail.sale.status == u"paid"; },
                            .run = [&runs](AppContext&, const SaleDetail&, QWidget*) {
                                ++runs;
                                return true;
                            } });
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_oil));
    payInCash(till);
    auto* detail = till->findChild<SaleDetailDialog*>();
    ASSERT_NE(detail, nullptr);
    auto* button = detail->findChild<QPushButton*>(QStringLiteral("prescriptionButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    // Without its right the action is not offered.
    QSet<QString> rights = m_context->requireSession().permissions;
    rights.remove(QStringLiteral("sales.print"));
    narrowSession(*m_context, rights);
    detail->reload();
    EXPECT_EQ(detail->findChild<QPushButton*>(QStringLiteral("prescriptionButton")), nullptr);
    detail->close();
}

TEST_F(TillHooksTest, WithoutACounterAHoldKeepsTheCartAndAReturnOpensNothing)
{
    hooks().setCounter(nullptr);
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_rice));
    answerPrompt(QStringLiteral("Mme Ngo"));
    press(Qt::Key_F6);
    EXPECT_EQ(till->cart().size(), 1U);
    EXPECT_EQ(count(QStringLiteral("held_tickets")), 0);
    // An unanswered dialog would stop the test here.
    press(Qt::Key_F8);
    EXPECT_EQ(till->cart().size(), 1U);
    EXPECT_TRUE(till->favorites().empty());
}

} // namespace
