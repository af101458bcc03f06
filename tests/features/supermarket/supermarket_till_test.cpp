// The till of a supermarket: each line priced with its best running promotion, the promotion
// said under the line and in the sale's note, variable-weight labels added with their weight;
// and nothing of it while the module is off.

#include "features/sales/pos_page_fixture.h"

#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/supermarket/data/supermarket_service.h"

#include <QTimeZone>

namespace {

// Reads as prefix 21, PLU 00042, weight 01250 in grams and check digit 9.
constexpr char hamLabel[] = "2100042012509";  // PLU 00042, 1.250 kg

} // namespace

// Drives the real till page with the supermarket module on. Promotions are saved before the cart
// is filled, and each test then reads the cart lines, the totals or the stored sale.
class SupermarketTillTest : public PosPageTest
{
protected:
    // The modules of the shop under test. The derived fixture below overrides this list to run the
    // same helpers without the supermarket.
    QStringList modules() const override { return { QStringLiteral("retail"), QStringLiteral("supermarket") }; }

    SupermarketService& supermarket() { return m_context->service<SupermarketService>(); }

    // Starts in 2020 and has no end, so it is running whatever the real date; these tests set no
    // fixed clock. The rate is in basis points: 500 is 5 %.
    Promotion percentOn(const QString& name, qint64 bp, const QString& targetType, const std::optional<QString>& targetId)
    {
        return supermarket().savePromotion(m_context->requireSession(),
                                           PromotionDraft { .name = name,
                                                            .kind = QStringLiteral("percent"),
                                                            .targetType = targetType,
                                                            .targetId = targetId,
                                                            .percentBp = bp,
                                                            .startsAt = QDateTime(QDate(2020, 1, 1), QTime(0, 0)) });
    }

    // Not stockable, so it can be sold without a stock balance being prepared. The sku is the PLU
    // written without its leading zeros.
    QString addWeighed(const QString& name, qint64 pricePerKilo, const QString& sku)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_context->requireSession().establishment.id, name);
        values.salePrice = pricePerKilo;
        values.sku = sku;
        values.isStockable = false;
        return m_context->database().products().insertReturning(values).id;
    }

    // Types the code and then Return into the search field, the way a scanner acting as a keyboard
    // does.
    void scan(PosPage* till, const QString& code)
    {
        QTest::keyClicks(till->searchField(), code);
        QTest::keyClick(till->searchField(), Qt::Key_Return);
    }

    void payInCash(PosPage* till)
    {
        // Registered before checkout(), which opens the payment dialog; the dialog is confirmed as
        // proposed. An ASSERT in here leaves the helper, not the test that called it.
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
        // Hidden labels are passed over, so the count of texts is the count of lines with a
        // promotion on display.
        for (QLabel* label : till->findChildren<QLabel*>(QStringLiteral("cartLinePricing")))
            if (label->isVisible())
                texts << label->text();
        return texts;
    }

    Sale onlySale()
    {
        const std::vector<Sale> sales = m_context->database().sales().select();
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value. With no sale an empty one is returned and the caller's checks fail without a
        // crash.
        EXPECT_EQ(sales.size(), 1U);
        return sales.empty() ? Sale {} : sales.front();
    }
};

TEST_F(SupermarketTillTest, EachLineTakesItsBestPromotionShownUnderItAndNamedOnceInTheNote)
{
    const QString sugar = m_context->database().products().selectOne(QStringLiteral("name = 'Sucre en morceaux'"))->id;
    percentOn(QStringLiteral("Tout à −5 %"), 500, QStringLiteral("all"), std::nullopt);
    percentOn(QStringLiteral("Huile en fête"), 1000, QStringLiteral("product"), m_oil);
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_rice));
    till->add(product(m_oil));
    till->add(product(sugar));

    // Rice 2 500 and sugar 900 at 5 %, oil 1 200 at 10 % (better than 5 %, never both).
    const QString nbsp = QString(QChar(0x00A0));
    // The labels are waited for, then compared in cart order. Oil falls under both promotions and
    // shows the larger discount alone: 120 rather than 60.
    EXPECT_TRUE(waitUntil([&] { return pricingTexts(till).size() == 3; }));
    EXPECT_EQ(pricingTexts(till), (QStringList { QStringLiteral("Tout à −5 % (−5 %) : −") + nbsp + QStringLiteral("125") + nbsp + QStringLiteral("FCFA"),
                                                 QStringLiteral("Huile en fête (−10 %) : −") + nbsp + QStringLiteral("120") + nbsp + QStringLiteral("FCFA"),
                                                 QStringLiteral("Tout à −5 % (−5 %) : −") + nbsp + QStringLiteral("45") + nbsp + QStringLiteral("FCFA") }));
    EXPECT_EQ(till->totals().discount, 125 + 120 + 45);
    // 4 600 before discount less 290 makes 4 310, and the stored sale must carry the same amount.
    EXPECT_EQ(till->totals().total, 2500 + 1200 + 900 - 290);

    payInCash(till);
    const Sale sale = onlySale();
    // The promotion on everything served two lines but is named once, and names follow the order
    // of the cart lines.
    EXPECT_EQ(sale.notes, QStringLiteral("Promotions : Tout à −5 %, Huile en fête"));
    EXPECT_EQ(sale.totalAmount, 4310);
    // Read in order of insertion, so that index 1 is the oil: 1 200 less 120 is 1 080.
    const std::vector<SaleItem> items =
        m_context->database().saleItems().select(QStringLiteral("sale_id = ?"), { sale.id }, QStringLiteral("rowid"));
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[1].lineTotal, 1080);
}

TEST_F(SupermarketTillTest, ACartWithoutPromotedLineGivesASaleWithoutNote)
{
    // The promotion is running but targets oil. With rice alone in the cart, the note must stay
    // null and not become an empty list of names.
    percentOn(QStringLiteral("Huile en fête"), 1000, QStringLiteral("product"), m_oil);
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_rice));
    EXPECT_TRUE(pricingTexts(till).isEmpty());
    EXPECT_EQ(till->totals().discount, 0);
    payInCash(till);
    EXPECT_EQ(onlySale().notes, std::nullopt);
}

TEST_F(SupermarketTillTest, AWeightLabelAddsItsProductWithItsWeight)
{
    const QString ham = addWeighed(QStringLiteral("Jambon à la coupe"), 6000, QStringLiteral("42"));
    // A product whose own barcode reads as a label of the same PLU is found by its barcode.
    const QString packed = addProduct(QStringLiteral("Jambon emballé"), 2500, QStringLiteral("2100042020009"));
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    scan(till, QString::fromLatin1(hamLabel));
    scan(till, QStringLiteral("2100042020009"));
    ASSERT_EQ(till->cart().size(), 2U);
    EXPECT_EQ(till->cart()[0].productId, ham);
    // Quantities are in thousandths: 1250 is 1.25 kg, and at 6 000 the kilogram makes 7 500. The
    // packed ham is one piece, 1000.
    EXPECT_EQ(till->cart()[0].quantity, 1250);
    EXPECT_EQ(till->cart()[1].productId, packed);
    EXPECT_EQ(till->cart()[1].quantity, 1000);
    EXPECT_EQ(till->totals().total, 7500 + 2500);
}

// The same till and helpers with the supermarket module left out of the shop's modules.
class SupermarketOffTillTest : public SupermarketTillTest
{
protected:
    QStringList modules() const override { return { QStringLiteral("retail") }; }
};

TEST_F(SupermarketOffTillTest, WithTheModuleOffNoPromotionAppliesAndNoLabelIsRead)
{
    // The promotion and the weighed article are stored all the same, so their lack of effect comes
    // from the module being off and not from missing data.
    percentOn(QStringLiteral("Tout à −5 %"), 500, QStringLiteral("all"), std::nullopt);
    addWeighed(QStringLiteral("Jambon à la coupe"), 6000, QStringLiteral("42"));
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_rice));
    EXPECT_TRUE(pricingTexts(till).isEmpty());
    EXPECT_EQ(till->totals().discount, 0);
    scan(till, QString::fromLatin1(hamLabel));
    // The end of the search is waited for; a count taken earlier would prove nothing, as the ham
    // might still be added. The one line is the rice.
    ASSERT_TRUE(waitUntil([&] { return !till->searching(); }));
    EXPECT_EQ(till->cart().size(), 1U);
    payInCash(till);
    EXPECT_EQ(onlySale().notes, std::nullopt);
}

TEST_F(SupermarketTillTest, PicturesOfTheTillWithPromotedLines)
{
    const QString ham = addWeighed(QStringLiteral("Jambon à la coupe"), 6000, QStringLiteral("42"));
    percentOn(QStringLiteral("Huile en fête"), 1000, QStringLiteral("product"), m_oil);
    supermarket().savePromotion(m_context->requireSession(),
                                PromotionDraft { .name = QStringLiteral("Riz 3 pour 2"),
                                                 .kind = QStringLiteral("multibuy"),
                                                 .targetType = QStringLiteral("product"),
                                                 .targetId = m_rice,
                                                 .buyQuantity = 3,
                                                 .payQuantity = 2,
                                                 .startsAt = QDateTime(QDate(2020, 1, 1), QTime(0, 0)) });
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        m_context->language().set(language);
        // Carries out the deletions Qt has queued with deleteLater(), so that widgets discarded
        // after the language change are gone before the till is looked up.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PosPage* till = page();
        ASSERT_NE(till, nullptr);
        till->add(product(m_rice));
        // Adds two pieces to the one already there, in thousandths. Three are needed for the "3
        // pour 2" promotion to apply.
        till->changeQuantity(0, 2000);
        till->add(product(m_oil));
        scan(till, QString::fromLatin1(hamLabel));
        // Three lines but two promotion texts: rice and oil have a promotion, the ham has none.
        ASSERT_TRUE(waitUntil([&] { return till->cart().size() == 3U && pricingTexts(till).size() == 2; }));
        EXPECT_EQ(till->cart()[2].productId, ham);
        saveScreenshot(m_app.get(), QStringLiteral("till-promotions-%1.png").arg(language == AppLanguage::fr ? u"fr" : u"en"));
        // The cart is emptied so that the next language starts from nothing and again reaches
        // exactly three lines.
        till->clearCart();
    }
}
