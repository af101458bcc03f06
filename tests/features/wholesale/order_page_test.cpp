// The wholesale order screen: the customer's list, lines by packaging and by unit repriced on
// every change with their hints, the scan field, the pricing error, the validation into a sale
// (a refused one kept in its payment dialog), and its screenshots.

#include "wholesale_ui_test.h"

#include "support/database_snapshot.h"
#include "support/screenshots.h"

#include "features/wholesale/presentation/pages/wholesale_order_page.h"

#include "features/catalog/presentation/widgets/product_search_field.h"
#include "features/sales/presentation/widgets/payment_dialog.h"

#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class OrderPageTest : public WholesaleUiTest
{
protected:
    WholesaleOrderPage* page() { return showPage(new WholesaleOrderPage(context())); }
    QString money(qint64 amount) { return formatMoney(&session(), amount); }
};

TEST_F(OrderPageTest, LinesFollowTheCustomersListAndEveryChange)
{
    WholesaleOrderPage* order = page();
    EXPECT_EQ(order->listHint(), QStringLiteral("Choisissez le client pour appliquer sa grille."));
    EXPECT_TRUE(order->showsEmptyState());
    EXPECT_FALSE(order->scanField()->isEnabled());
    EXPECT_FALSE(order->validateButton()->isEnabled());

    order->selectCustomer(customer(m_reseller));
    EXPECT_EQ(order->listHint(), QStringLiteral("Grille « Revendeurs » — remise 10 %"));
    EXPECT_TRUE(order->scanField()->isEnabled());

    // Scanning the water's own barcode adds it in its default carton.
    order->scanField()->setText(QStringLiteral("3000000000011"));
    order->scanCode(order->scanField()->text());
    EXPECT_TRUE(order->scanField()->text().isEmpty());
    ASSERT_EQ(order->lines().size(), 1u);
    EXPECT_EQ(order->lines()[0].pack->id, m_carton);
    EXPECT_EQ(order->lines()[0].detail->text(), QStringLiteral("12 unités · Prix de la grille · dès 100 : ") + money(900));
    EXPECT_EQ(order->lines()[0].total->text(), money(11400));

    // Nine cartons pass the tier of 100 units.
    order->lines()[0].quantity->setText(QStringLiteral("9"));
    EXPECT_EQ(order->lines()[0].detail->text(), QStringLiteral("108 unités · palier dès 100"));
    EXPECT_EQ(order->lines()[0].total->text(), money(97200));

    // By unit the same 9 means nine units.
    order->lines()[0].unit->setCurrentIndex(0);
    EXPECT_EQ(order->lines()[0].detail->text(), QStringLiteral("9 unités · Prix de la grille · dès 100 : ") + money(900));

    order->add(product(m_rice));
    ASSERT_EQ(order->lines().size(), 2u);
    EXPECT_FALSE(order->lines()[1].pack);
    EXPECT_EQ(order->lines()[1].detail->text(), QStringLiteral("1 unités · Remise de la grille"));
    EXPECT_EQ(order->lines()[1].unitPrice->placeholderText(), QStringLiteral("899"));
    EXPECT_EQ(order->totalText(), QStringLiteral("Total TTC  ") + money(9449));
    EXPECT_TRUE(order->validateButton()->isEnabled());

    // A half pack is not a number of packs: the error blocks validation until corrected.
    order->lines()[0].unit->setCurrentIndex(1);
    order->lines()[0].quantity->setText(QStringLiteral("1,5"));
    EXPECT_EQ(order->errorText(), QStringLiteral("Quantité invalide pour « Eau »."));
    EXPECT_FALSE(order->validateButton()->isEnabled());
    order->lines()[0].quantity->setText(QStringLiteral("2"));
    EXPECT_TRUE(order->errorText().isEmpty());
    EXPECT_TRUE(order->validateButton()->isEnabled());

    order->removeLine(0);
    ASSERT_EQ(order->lines().size(), 1u);
    EXPECT_EQ(order->totalText(), QStringLiteral("Total TTC  ") + money(899));
}

TEST_F(OrderPageTest, UnknownCodeAndCustomerWithoutList)
{
    WholesaleOrderPage* order = page();
    order->selectCustomer(customer(m_walkIn));
    EXPECT_EQ(order->listHint(), QStringLiteral("Aucune grille : prix public"));
    order->scanField()->setText(QStringLiteral(" 999 "));
    order->scanCode(order->scanField()->text());
    EXPECT_EQ(noticeText(), QStringLiteral("Code «  999  » inconnu."));
    EXPECT_TRUE(order->lines().empty());
    clearNotices();

    // The packaging's own barcode adds the product in that packaging.
    order->scanCode(QStringLiteral("3000000000028"));
    ASSERT_EQ(order->lines().size(), 1u);
    EXPECT_EQ(order->lines()[0].pack->id, m_carton);
    EXPECT_EQ(order->lines()[0].detail->text(), QStringLiteral("12 unités · Prix public"));
}

TEST_F(OrderPageTest, ValidationRecordsTheSaleAndKeepsTheCustomer)
{
    WholesaleOrderPage* order = page();
    order->selectCustomer(customer(m_reseller));
    order->add(product(m_water));
    order->lines()[0].quantity->setText(QStringLiteral("3"));
    order->notesField()->setText(QStringLiteral("livraison jeudi"));
    const QString cardMethod = m_card;
    answerNextDialog([cardMethod](QWidget* dialog) {
        auto* payment = static_cast<PaymentDialog*>(dialog);
        for (QLineEdit* field : payment->findChildren<QLineEdit*>())
            field->clear();
        payment->field(cardMethod)->setText(QStringLiteral("34200"));
        payment->confirmButton()->click();
        // The offer of a delivery note that follows is declined.
        answerNextDialog([](QWidget* offer) { static_cast<QDialog*>(offer)->reject(); });
    });
    order->validateButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Commande enregistrée."));
    EXPECT_TRUE(order->lines().empty());
    EXPECT_TRUE(order->notesField()->text().isEmpty());
    EXPECT_EQ(order->listHint(), QStringLiteral("Grille « Revendeurs » — remise 10 %"));
    const std::vector<Sale> sales = db().sales().select();
    ASSERT_EQ(sales.size(), 1u);
    EXPECT_EQ(sales[0].notes, QStringLiteral("Vente en gros — grille Revendeurs — livraison jeudi"));
    EXPECT_EQ(sales[0].totalAmount, 34200);
}

TEST_F(OrderPageTest, ARefusedValidationKeepsThePaymentDialogAndTheOrder)
{
    WholesaleOrderPage* order = page();
    order->selectCustomer(customer(m_reseller));
    order->add(product(m_water));
    order->lines()[0].quantity->setText(QStringLiteral("3"));
    // The whole amount in cash with no cash session open: refused over the payment dialog, left
    // open with the amounts; the order stays as typed and nothing is written.
    const DatabaseSnapshot before = databaseSnapshot(db());
    RefusedPress refused;
    answerNextDialog([&](QWidget* dialog) {
        auto* payment = static_cast<PaymentDialog*>(dialog);
        refused = pressExpectingRefusal(payment, [payment] { payment->confirmButton()->click(); },
                                        [&] { EXPECT_EQ(databaseSnapshot(db()), before); });
    });
    order->validateButton()->click();
    EXPECT_EQ(refused.refusal, QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces."));
    EXPECT_TRUE(refused.typed.contains(QStringLiteral("34200")));
    EXPECT_EQ(refused.kept, refused.typed);
    EXPECT_EQ(databaseSnapshot(db()), before);
    ASSERT_EQ(order->lines().size(), 1u);
    EXPECT_EQ(order->lines()[0].quantity->text(), QStringLiteral("3"));
    EXPECT_TRUE(order->validateButton()->isEnabled());
}

TEST_F(OrderPageTest, TypedPricesNeedTheRightToUpdate)
{
    QSet<QString> narrowed = rights();
    narrowed.remove(QStringLiteral("wholesale.update"));
    narrowSessionTo(narrowed);
    WholesaleOrderPage* order = page();
    order->selectCustomer(customer(m_reseller));
    order->add(product(m_rice));
    EXPECT_FALSE(order->lines()[0].unitPrice->isEnabled());
}

TEST_F(OrderPageTest, Screenshots)
{
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        m_window->resize(1200, 800);
        WholesaleOrderPage* order = page();
        order->selectCustomer(customer(m_reseller));
        order->add(product(m_water));
        order->lines()[0].quantity->setText(QStringLiteral("5"));
        order->add(product(m_rice));
        order->lines()[1].quantity->setText(QStringLiteral("12,5"));
        saveScreenshot(order, QStringLiteral("order") + suffix(language));
    }
}

} // namespace
