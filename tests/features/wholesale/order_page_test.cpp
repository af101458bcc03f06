// The wholesale order screen: the customer's list, lines by packaging and by unit repriced on
// every change with their hints, the scan field, the pricing error, the validation into a sale
// (a refused one kept in its payment dialog), and its screenshots.

#include "wholesale_ui_test.h"

#include "support/database_snapshot.h"
#include "support/screenshots.h"

#include "features/wholesale/presentation/pages/wholesale_order_page.h"

#include "features/catalog/presentation/widgets/product_search_field.h"
#include "features/inventory/data/inventory_service.h"
#include "features/sales/presentation/widgets/payment_dialog.h"

#include "shared/widgets/session_money.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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

// The keyboard follows the order: from the customer to the product search, and back into the
// new search after each article chosen from it, so that the next name can be typed at once.
TEST_F(OrderPageTest, TheKeyboardStaysInTheSearchFromArticleToArticle)
{
    WholesaleOrderPage* order = page();
    order->selectCustomer(customer(m_reseller));
    EXPECT_EQ(order->window()->focusWidget(), order->productSearch()->lineEdit());
    emit order->productSearch()->chosen(product(m_water));
    ASSERT_EQ(order->lines().size(), 1u);
    EXPECT_EQ(order->window()->focusWidget(), order->productSearch()->lineEdit());
    emit order->productSearch()->chosen(product(m_rice));
    ASSERT_EQ(order->lines().size(), 2u);
    EXPECT_EQ(order->window()->focusWidget(), order->productSearch()->lineEdit());
}

TEST_F(OrderPageTest, ValidationRecordsTheSaleAndKeepsTheCustomer)
{
    WholesaleOrderPage* order = page();
    order->selectCustomer(customer(m_reseller));
    order->add(product(m_water));
    order->lines()[0].quantity->setText(QStringLiteral("3"));
    order->notesField()->setText(QStringLiteral("livraison jeudi"));
    const QString cardMethod = m_card;
    // The question that follows says the order is recorded, with no notice drawn under it; it
    // is declined and the keyboard is back in the product search.
    QString question;
    std::optional<QString> noticeUnder;
    answerNextDialog([&, cardMethod](QWidget* dialog) {
        auto* payment = static_cast<PaymentDialog*>(dialog);
        for (QLineEdit* field : payment->findChildren<QLineEdit*>())
            field->clear();
        payment->field(cardMethod)->setText(QStringLiteral("34200"));
        payment->confirmButton()->click();
        answerNextDialog([&](QWidget* ask) {
            question = ask->windowTitle();
            noticeUnder = noticeText();
            static_cast<QDialog*>(ask)->reject();
        });
    });
    order->validateButton()->click();
    EXPECT_TRUE(question.startsWith(QStringLiteral("Commande ")) && question.endsWith(QStringLiteral(" enregistrée"))) << question.toStdString();
    EXPECT_EQ(noticeUnder, QString());
    EXPECT_EQ(noticeText(), QString());
    EXPECT_EQ(order->window()->focusWidget(), order->entryField());
    EXPECT_EQ(order->entryField(), order->productSearch()->lineEdit());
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

// What a hurried hand or a scanner types into a line's cartons or price is refused as it is
// typed, with its sentence, the validation held and the typing kept; the stock is shown.
TEST_F(OrderPageTest, FiguresOutOfBoundsAreRefusedAsTyped)
{
    ProductsCompanion stockable;
    stockable.isStockable = true;
    db().products().update(stockable, QStringLiteral("id = ?"), { m_water });
    AppSession stocker = session();
    stocker.permissions.insert(QStringLiteral("inventory.create"));
    InventoryService(db()).receive(stocker, m_water, 500000, 500, QStringLiteral("Stock initial"));
    WholesaleOrderPage* order = page();
    order->selectCustomer(customer(m_reseller));
    order->add(product(m_water));
    ASSERT_EQ(order->lines().size(), 1u);
    const WholesaleOrderPage::Line& line = order->lines()[0];
    EXPECT_EQ(line.stock->text(), QStringLiteral("Stock : 500"));
    struct Case {
        QString quantity, price;
        QString refusal;
    };
    const DatabaseSnapshot before = databaseSnapshot(db());
    for (const Case& c : std::vector<Case> {
             { QStringLiteral("99999999999"), QString(), QStringLiteral("Quantité invalide pour « Eau ».") },
             { QStringLiteral("6151099999751"), QString(), QStringLiteral("Quantité invalide pour « Eau ».") },
             { QStringLiteral("-5"), QString(), QStringLiteral("Quantité invalide pour « Eau ».") },
             { QStringLiteral("douze"), QString(), QStringLiteral("Quantité invalide pour « Eau ».") },
             { QStringLiteral("2"), QStringLiteral("-5"), QStringLiteral("Prix invalide pour « Eau ».") },
             { QStringLiteral("2"), QStringLiteral("99999999999999999"), QStringLiteral("Prix invalide pour « Eau ».") } }) {
        SCOPED_TRACE((c.quantity + QStringLiteral(" / ") + c.price).toStdString());
        line.quantity->setText(c.quantity);
        line.unitPrice->setText(c.price);
        EXPECT_EQ(order->errorText(), c.refusal);
        EXPECT_FALSE(order->validateButton()->isEnabled());
        EXPECT_EQ(line.quantity->text(), c.quantity);
        EXPECT_EQ(databaseSnapshot(db()), before);
    }
    // A price typed by hand says so, not « Prix public ».
    line.quantity->setText(QStringLiteral("2"));
    line.unitPrice->setText(QStringLiteral("1000"));
    EXPECT_EQ(line.detail->text(), QStringLiteral("24 unités · Prix saisi · dès 100 : ") + money(900));
    EXPECT_TRUE(order->validateButton()->isEnabled());
}

// The line's boxes keep their place whatever width its total takes, so that the next click
// lands where it was aimed.
TEST_F(OrderPageTest, TheLinesBoxesKeepTheirPlaceAsTheTotalWidens)
{
    for (const QSize screen : { QSize(1366, 768), QSize(1600, 900) }) {
        SCOPED_TRACE(screen.width());
        m_window->resize(screen.width() - 248, screen.height() - 40);
        WholesaleOrderPage* order = page();
        order->selectCustomer(customer(m_reseller));
        order->add(product(m_water));
        order->add(product(m_rice));
        QApplication::processEvents();
        const auto places = [&](std::size_t at) {
            const WholesaleOrderPage::Line& line = order->lines()[at];
            return QList<int> { line.unit->mapTo(order, QPoint(0, 0)).x(), line.quantity->mapTo(order, QPoint(0, 0)).x(),
                                line.unitPrice->mapTo(order, QPoint(0, 0)).x(), line.total->mapTo(order, QPoint(0, 0)).x() };
        };
        const QList<int> first = places(0);
        for (const QString& cartons : { QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("80000"), QStringLiteral("8000000") }) {
            order->lines()[0].quantity->setText(cartons);
            order->lines()[0].unitPrice->setText(QStringLiteral("999999"));
            QApplication::processEvents();
            EXPECT_EQ(places(0), first) << cartons.toStdString() << " " << order->lines()[0].total->text().toStdString();
            EXPECT_EQ(places(1), first) << "the lines stay in columns";
            EXPECT_GE(order->lines()[0].total->width(), order->lines()[0].total->sizeHint().width()) << "the total is whole";
        }
        saveScreenshot(order, QStringLiteral("order_line_%1x%2.png").arg(screen.width()).arg(screen.height()));
    }
}

// A scanner day, from the order to its delivery note: a carton scanned into the scan field, its
// count typed, the order validated and paid from the keyboard, the question answered by Enter,
// the note prepared by Enter and its detail closed by Escape; the keyboard is then back in the
// scan field, ready for the next customer's first carton.
TEST_F(OrderPageTest, AScannerDayFromTheOrderToTheDeliveryNote)
{
    WholesaleOrderPage* order = page();
    order->selectCustomer(customer(m_reseller));
    order->scanField()->setFocus();
    QTest::keyClicks(order->scanField(), QStringLiteral("3000000000028"));
    QTest::keyClick(order->scanField(), Qt::Key_Return);
    ASSERT_EQ(order->lines().size(), 1u);
    EXPECT_EQ(order->window()->focusWidget(), order->scanField()) << "the next carton can be scanned at once";
    order->lines()[0].quantity->selectAll();
    QTest::keyClicks(order->lines()[0].quantity, QStringLiteral("3"));
    EXPECT_EQ(order->totalText(), QStringLiteral("Total TTC  ") + money(34200));

    QStringList opened;
    answerNextDialog([&](QWidget* payment) {
        opened << payment->metaObject()->className();
        answerNextDialog([&](QWidget* question) {
            opened << question->objectName();
            answerNextDialog([&](QWidget* note) {
                opened << note->objectName();
                answerNextDialog([&](QWidget* detail) {
                    opened << detail->metaObject()->className();
                    QTest::keyClick(detail, Qt::Key_Escape);
                });
                QTest::keyClick(note->focusWidget() ? note->focusWidget() : note, Qt::Key_Return);
            });
            QTest::keyClick(question, Qt::Key_Return);
        });
        // Paid by card (the drawer is closed): the card's amount typed, Enter confirms.
        auto* dialog = static_cast<PaymentDialog*>(payment);
        for (QLineEdit* field : dialog->findChildren<QLineEdit*>())
            field->clear();
        dialog->field(m_card)->setFocus();
        QTest::keyClicks(dialog->field(m_card), QStringLiteral("34200"));
        QTest::keyClick(dialog->field(m_card), Qt::Key_Return);
    });
    order->validateButton()->setFocus();
    QTest::keyClick(order->validateButton(), Qt::Key_Space);
    EXPECT_EQ(opened, (QStringList { QStringLiteral("PaymentDialog"), QStringLiteral("confirmDialog"), QStringLiteral("deliveryNoteDialog"),
                                     QStringLiteral("DeliveryNoteDetailDialog") }));
    ASSERT_EQ(db().sales().select().size(), 1u);
    ASSERT_EQ(db().deliveryNotes().select().size(), 1u);
    EXPECT_EQ(order->window()->focusWidget(), order->scanField());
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
