// The till inside the application: a whole sale from the search to the stored sale, with the
// mouse and with the keyboard alone, held tickets, the payment dialog's amounts, the answers of
// searches that arrive late, and pictures of the screen and its dialogs.

#include "pos_page_fixture.h"

#include "support/database_snapshot.h"

#include "core/database/generated/pharmacy_tables.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

TEST_F(PosPageTest, ASaleFromSearchAndScanToCashWithChangeThenAHeldTicketPaidByCard)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    EXPECT_FALSE(till->checkoutButton()->isEnabled());

    // Found by name, added with Enter.
    typeAndWait(till, QStringLiteral("riz"));
    ASSERT_EQ(till->results().size(), 1U);
    QTest::keyClick(till->searchField(), Qt::Key_Return);
    // Scanned: the barcode's characters arrive fast, ended by Enter.
    QTest::keyClicks(till->searchField(), QString::fromLatin1(oilBarcode));
    QTest::keyClick(till->searchField(), Qt::Key_Return);
    ASSERT_EQ(till->cart().size(), 2U);
    EXPECT_EQ(till->cart()[0].productId, m_rice);
    EXPECT_EQ(till->cart()[1].productId, m_oil);
    EXPECT_EQ(till->cart()[1].unitPrice, 1200);
    EXPECT_TRUE(till->searchField()->text().isEmpty());

    // Quantities: plus on the rice, 1,5 typed for the oil; then a discount on the sale.
    till->changeQuantity(0, 1000);
    answerPrompt(QStringLiteral("1,5"));
    till->editQuantity(1);
    answerPrompt(QStringLiteral("500"));
    press(Qt::Key_F9);
    EXPECT_EQ(till->cart()[0].quantity, 2000);
    EXPECT_EQ(till->cart()[1].quantity, 1500);
    EXPECT_EQ(till->globalDiscount(), 500);
    EXPECT_EQ(till->totals().gross, 6800);
    EXPECT_EQ(till->totals().total, 6300);
    EXPECT_EQ(till->totalLabel()->text(), QStringLiteral("6\u202F300\u00A0FCFA"));

    // Cash: 10 000 given, 3 700 back.
    QString changeShown;
    answerNextDialog([&](QWidget* dialog) {
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        ASSERT_NE(payment, nullptr);
        QLineEdit* cash = payment->findChild<QLineEdit*>(QStringLiteral("paymentField_cash"));
        ASSERT_NE(cash, nullptr);
        EXPECT_EQ(cash->text(), QStringLiteral("6300"));
        cash->setText(QStringLiteral("10000"));
        changeShown = payment->changeLabel()->text();
        QTest::mouseClick(payment->confirmButton(), Qt::LeftButton);
    });
    QTest::mouseClick(till->checkoutButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !till->checkingOut(); }));
    EXPECT_EQ(changeShown, QStringLiteral("Monnaie à rendre : 3\u202F700\u00A0FCFA"));
    EXPECT_TRUE(till->cart().empty());
    EXPECT_EQ(till->globalDiscount(), 0);
    const std::vector<Sale> sales = m_context->database().sales().select();
    ASSERT_EQ(sales.size(), 1U);
    EXPECT_EQ(sales[0].totalAmount, 6300);
    EXPECT_EQ(sales[0].paidAmount, 6300);
    EXPECT_EQ(sales[0].status, QStringLiteral("paid"));
    EXPECT_EQ(count(QStringLiteral("sale_items")), 2);
    EXPECT_EQ(count(QStringLiteral("cash_transactions"), QStringLiteral("amount = 6300")), 1);
    // The sale's detail opens beside the till, which it does not block.
    auto* detail = till->findChild<SaleDetailDialog*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_FALSE(detail->isModal());
    detail->close();
    clearNotices();

    // Held with a discount, resumed from the list with it, paid by card.
    till->add(*m_context->database().products().findById(m_oil));
    answerPrompt(QStringLiteral("200"));
    till->editDiscount();
    answerPrompt(QStringLiteral("Mme Ngo"));
    press(Qt::Key_F6);
    EXPECT_TRUE(till->cart().empty());
    ASSERT_EQ(count(QStringLiteral("held_tickets"), QStringLiteral("status = 'held'")), 1);
    ASSERT_TRUE(waitUntil([&] { return till->heldButton()->text() == u"1"; }));
    clearNotices();
    answerNextDialog([](QWidget* dialog) {
        ASSERT_NE(qobject_cast<HeldTicketsDialog*>(dialog), nullptr);
        auto* resume = dialog->findChild<QPushButton*>(QStringLiteral("resumeButton"));
        ASSERT_NE(resume, nullptr);
        QTest::mouseClick(resume, Qt::LeftButton);
    });
    press(Qt::Key_F7);
    ASSERT_EQ(till->cart().size(), 1U);
    EXPECT_EQ(till->cart()[0].productId, m_oil);
    EXPECT_EQ(till->globalDiscount(), 200);
    EXPECT_TRUE(waitUntil([&] { return till->heldButton()->text().isEmpty(); }));
    EXPECT_EQ(count(QStringLiteral("held_tickets"), QStringLiteral("status = 'resumed'")), 1);
    answerNextDialog([](QWidget* dialog) {
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        ASSERT_NE(payment, nullptr);
        payment->findChild<QLineEdit*>(QStringLiteral("paymentField_cash"))->clear();
        payment->findChild<QLineEdit*>(QStringLiteral("paymentField_card"))->setText(QStringLiteral("1000"));
        QTest::mouseClick(payment->confirmButton(), Qt::LeftButton);
    });
    press(Qt::Key_F12);
    ASSERT_TRUE(waitUntil([&] { return !till->checkingOut(); }));
    EXPECT_TRUE(till->cart().empty());
    EXPECT_EQ(count(QStringLiteral("sales")), 2);
    EXPECT_EQ(count(QStringLiteral("payments"), QStringLiteral("amount = 1000 AND payment_method_id IN (SELECT id FROM "
                                                               "payment_methods WHERE code = 'card')")),
              1);
    // The second sale names the ticket it finished; the first, never held, names none.
    EXPECT_EQ(count(QStringLiteral("sales"), QStringLiteral("held_ticket_id = (SELECT id FROM held_tickets)")), 1);
    EXPECT_EQ(count(QStringLiteral("sales"), QStringLiteral("held_ticket_id IS NULL")), 1);
}

TEST_F(PosPageTest, TheWholeSaleWithTheKeyboardAlone)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    ASSERT_TRUE(waitUntil([&] { return till->searchField()->hasFocus(); }));
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClicks(focused, QStringLiteral("sucre"));
    ASSERT_TRUE(waitUntil([&] { return !till->searching() && till->results().size() == 1; }));
    press(Qt::Key_Return);
    ASSERT_EQ(till->cart().size(), 1U);

    // Escape in the payment dialog keeps the cart; Enter confirms the amount it proposes.
    answerNextDialog([](QWidget* dialog) {
        // Under load the dialog may take its focus a little after it shows.
        waitUntil([dialog] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; },
                  std::chrono::seconds(5));
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused && focused->window() == dialog ? focused : dialog, Qt::Key_Escape);
    });
    press(Qt::Key_F12);
    EXPECT_EQ(till->cart().size(), 1U);
    EXPECT_EQ(count(QStringLiteral("sales")), 0);
    EXPECT_TRUE(till->checkoutButton()->isEnabled());

    answerNextDialog([](QWidget* dialog) {
        waitUntil([dialog] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; },
                  std::chrono::seconds(5));
        QWidget* field = QApplication::focusWidget();
        if (!field || field->window() != dialog) {
            // Never left open: a dialog that keeps waiting would hang the whole test program.
            ADD_FAILURE() << "the payment dialog did not take the keyboard focus";
            static_cast<QDialog*>(dialog)->reject();
            return;
        }
        EXPECT_EQ(field->objectName(), QStringLiteral("paymentField_cash"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    press(Qt::Key_F12);
    // One cart is sent once: until the engine answers, the checkout is refused.
    EXPECT_FALSE(till->checkoutButton()->isEnabled());
    // A second dialog would block here: the guard closes it and says so. It dies with the test.
    bool secondDialog = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            secondDialog = true;
            qobject_cast<QDialog*>(modal)->reject();
        }
    });
    guard.start(1000);
    till->checkout();
    ASSERT_TRUE(waitUntil([&] { return !till->checkingOut(); }));
    EXPECT_FALSE(secondDialog);
    EXPECT_TRUE(till->cart().empty());
    EXPECT_EQ(count(QStringLiteral("sales"), QStringLiteral("status = 'paid' AND total_amount = 900")), 1);
    // Ready for the next customer: the focus is back in the search field.
    EXPECT_EQ(m_app->focusWidget(), till->searchField());
}

TEST_F(PosPageTest, OnlyTheLatestSearchAnswerIsKeptAndNoneAfterTheScreenCloses)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    const QStringList texts { QStringLiteral("riz"), QStringLiteral("huile"), QStringLiteral("sucre") };
    for (int round = 0; round < 30; ++round)
        till->runSearch(texts[round % 3]);
    ASSERT_TRUE(waitUntil([&] { return !till->searching(); }));
    ASSERT_EQ(till->results().size(), 1U);
    EXPECT_EQ(till->results()[0].name, QStringLiteral("Sucre en morceaux"));

    // A search still running when the screen goes: its answer is dropped.
    till->runSearch(QStringLiteral("riz"));
    m_app->router().go(QStringLiteral("/cash"));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    EXPECT_EQ(m_app->findChild<PosPage*>(), nullptr);
}

TEST_F(PosPageTest, PaymentDialogAmountsChangeAndCredit)
{
    const AppSession& session = m_context->requireSession();
    const std::vector<PaymentMethod> methods = m_context->database().paymentMethods().select(
        QStringLiteral("establishment_id = ?"), { session.establishment.id }, QStringLiteral("rowid"));
    const auto idOf = [&](const QString& code) {
        for (const PaymentMethod& method : methods)
            if (method.code == code)
                return method.id;
        return QString();
    };
    struct Case {
        const char* cash;
        const char* card;
        bool customer;
        const char* error;
        const char* balance;
        bool enabled;
    };
    const std::vector<Case> cases {
        { "15000", "", false, "", "", true },
        { "20000", "", false, "", "", true },
        { "", "20000", false, "Les paiements hors espèces dépassent le montant de la vente.", "", false },
        { "", "", false, "Un client doit être sélectionné pour une vente à crédit ou un paiement partiel.", "", false },
        { "", "", true, "", "Reste dû (crédit client) : 15\u202F000\u00A0FCFA", true },
        { "abc", "", true, "Montant invalide.", "", false },
        { "-5", "", true, "Montant invalide.", "", false },
        { "15000", "0", false, "", "", true },
    };
    for (const Case& c : cases) {
        PaymentDialog dialog(*m_context, 15000, methods, c.customer, QStringLiteral("Valider la vente"), nullptr);
        if (&c == &cases.front()) {
            EXPECT_EQ(dialog.field(idOf(QStringLiteral("cash")))->text(), QStringLiteral("15000"));
            EXPECT_TRUE(dialog.field(idOf(QStringLiteral("card")))->text().isEmpty());
        }
        dialog.field(idOf(QStringLiteral("cash")))->setText(QString::fromUtf8(c.cash));
        dialog.field(idOf(QStringLiteral("card")))->setText(QString::fromUtf8(c.card));
        EXPECT_EQ(dialog.errorLabel()->text(), QString::fromUtf8(c.error)) << c.cash << "/" << c.card;
        EXPECT_EQ(dialog.balanceLabel()->text(), QString::fromUtf8(c.balance)) << c.cash << "/" << c.card;
        EXPECT_EQ(dialog.confirmButton()->isEnabled(), c.enabled) << c.cash << "/" << c.card;
    }

    PaymentDialog dialog(*m_context, 15000, methods, false, QStringLiteral("Valider la vente"), nullptr);
    dialog.field(idOf(QStringLiteral("cash")))->setText(QStringLiteral("20000"));
    EXPECT_EQ(dialog.changeLabel()->text(), QStringLiteral("Monnaie à rendre : 5\u202F000\u00A0FCFA"));
    ASSERT_TRUE(dialog.collect());
    EXPECT_EQ(*dialog.collect(), (std::vector<PaymentInput> { { .paymentMethodId = idOf(QStringLiteral("cash")),
                                                                 .amount = 20000, .affectsCash = true } }));

    // A confirmed mobile-money reference travels with its input and empties the other fields.
    PaymentMethodsCompanion momo = PaymentMethodsCompanion::insert(newId(), session.establishment.id,
                                                                   QStringLiteral("Mobile money"), QStringLiteral("mobile_money"));
    std::vector<PaymentMethod> withMomo = methods;
    withMomo.push_back(m_context->database().paymentMethods().insertReturning(momo));
    PaymentDialog verified(*m_context, 15000, withMomo, false, QStringLiteral("Valider la vente"), nullptr);
    const QString momoId = withMomo.back().id;
    ASSERT_NE(verified.verifyButton(momoId), nullptr);
    EXPECT_EQ(verified.verifyButton(momoId)->text(), QStringLiteral("Demander le paiement au client"));
    verified.setVerified(momoId, 15000, QStringLiteral("Mobile Money · MP123"));
    EXPECT_TRUE(verified.field(idOf(QStringLiteral("cash")))->text().isEmpty());
    EXPECT_TRUE(verified.field(momoId)->isReadOnly());
    EXPECT_EQ(verified.fieldLabel(momoId)->text(), QStringLiteral("Mobile money — vérifié"));
    ASSERT_TRUE(verified.collect());
    EXPECT_EQ(verified.collect()->front().reference, QStringLiteral("Mobile Money · MP123"));
    QTest::mouseClick(verified.verifyButton(momoId), Qt::LeftButton);
    EXPECT_EQ(verified.fieldLabel(momoId)->text(), QStringLiteral("Mobile money"));
    EXPECT_FALSE(verified.field(momoId)->isReadOnly());
    EXPECT_EQ(verified.field(momoId)->text(), QStringLiteral("15000"));
    EXPECT_FALSE(verified.collect()->front().reference);

    // askPayments loads the shop's methods itself and gives back what was confirmed.
    QWidget place;
    answerNextDialog([](QWidget* dialog) {
        QTest::mouseClick(qobject_cast<PaymentDialog*>(dialog)->confirmButton(), Qt::LeftButton);
    });
    const std::optional<std::vector<PaymentInput>> asked =
        askPayments(*m_context, &place, QStringLiteral("Encaisser"), 4000, false);
    ASSERT_TRUE(asked);
    EXPECT_EQ(*asked, (std::vector<PaymentInput> { { .paymentMethodId = idOf(QStringLiteral("cash")), .amount = 4000,
                                                      .affectsCash = true } }));

    // No method at all: only a customer's credit or a zero total can be confirmed.
    EXPECT_FALSE(PaymentDialog(*m_context, 15000, {}, false, QStringLiteral("OK"), nullptr).confirmButton()->isEnabled());
    EXPECT_TRUE(PaymentDialog(*m_context, 15000, {}, true, QStringLiteral("OK"), nullptr).confirmButton()->isEnabled());
    EXPECT_TRUE(PaymentDialog(*m_context, 0, {}, false, QStringLiteral("OK"), nullptr).confirmButton()->isEnabled());
}

TEST_F(PosPageTest, CodesQuantitiesAndDiscountAnswers)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);

    // Enter on a blank field does nothing, not even a notice.
    QTest::keyClicks(till->searchField(), QStringLiteral("   "));
    QTest::keyClick(till->searchField(), Qt::Key_Return);
    EXPECT_TRUE(till->cart().empty());
    EXPECT_EQ(Notices::current(), nullptr);
    till->searchField()->clear();

    // An unknown code with several products shown: a notice, the text stays.
    ASSERT_TRUE(waitUntil([&] { return !till->searching() && till->results().size() == 3; }));
    QTest::keyClicks(till->searchField(), QStringLiteral("XYZ"));
    ASSERT_TRUE(waitUntil([&] { return !till->searching(); }));
    till->runSearch(QString());
    ASSERT_TRUE(waitUntil([&] { return !till->searching() && till->results().size() == 3; }));
    QTest::keyClick(till->searchField(), Qt::Key_Return);
    EXPECT_EQ(noticeText(), QStringLiteral("Aucun article pour « XYZ »."));
    EXPECT_EQ(till->searchField()->text(), QStringLiteral("XYZ"));
    EXPECT_TRUE(till->cart().empty());
    clearNotices();
    till->searchField()->clear();

    // A part of a name that is no code, with exactly one product shown, adds that product.
    typeAndWait(till, QStringLiteral("morceaux"));
    QTest::keyClick(till->searchField(), Qt::Key_Return);
    ASSERT_EQ(till->cart().size(), 1U);
    // The same barcode twice: one line of 2, at the price it was added with.
    QTest::keyClicks(till->searchField(), QString::fromLatin1(oilBarcode));
    QTest::keyClick(till->searchField(), Qt::Key_Return);
    QTest::keyClicks(till->searchField(), QString::fromLatin1(oilBarcode));
    QTest::keyClick(till->searchField(), Qt::Key_Return);
    ASSERT_EQ(till->cart().size(), 2U);
    EXPECT_EQ(till->cart()[1].quantity, 2000);

    struct Answer {
        const char* typed;
        qint64 quantity;  // of the oil line afterwards; 0: removed
    };
    // A quantity that is none is refused over its prompt, which keeps it.
    const auto refused = answerPromptExpectingRefusal(QStringLiteral("abc"));
    till->editQuantity(1);
    EXPECT_EQ(*refused, std::optional<QString>(QStringLiteral("Quantité invalide.")));
    EXPECT_EQ(till->cart()[1].quantity, 2000);
    for (const Answer& answer : { Answer { "1,5", 1500 }, Answer { "0", 0 } }) {
        answerPrompt(QString::fromUtf8(answer.typed));
        till->editQuantity(1);
        if (answer.quantity == 0) {
            EXPECT_EQ(till->cart().size(), 1U) << answer.typed;
        } else {
            EXPECT_EQ(till->cart()[1].quantity, answer.quantity) << answer.typed;
        }
    }
    // Minus: 1500 leaves 500, 500 removes the line.
    till->changeQuantity(0, 500);
    till->changeQuantity(0, -1000);
    EXPECT_EQ(till->cart()[0].quantity, 500);
    till->changeQuantity(0, -1000);
    EXPECT_TRUE(till->cart().empty());
    EXPECT_FALSE(till->checkoutButton()->isEnabled());

    // The sale's discount is between 0 and what the lines are worth: anything else is refused
    // over its prompt with its sentence, and the discount stays as it was.
    till->add(product(m_rice));
    struct Discount {
        QString typed;
        std::optional<QString> refusal;
        qint64 kept;
    };
    for (const Discount& discount : std::vector<Discount> {
             { QStringLiteral("9000"), QStringLiteral("La remise dépasse le montant de la vente."), 0 },
             { QStringLiteral("-5"), QStringLiteral("Le montant ne peut pas être négatif."), 0 },
             { QStringLiteral("300"), std::nullopt, 300 },
             { QStringLiteral("trois"), QStringLiteral("Montant invalide."), 300 },
             { QStringLiteral("2500"), std::nullopt, 2500 } }) {
        const auto refusal = answerPromptExpectingRefusal(discount.typed);
        till->editDiscount();
        EXPECT_EQ(*refusal, discount.refusal) << discount.typed.toStdString();
        EXPECT_EQ(till->globalDiscount(), discount.kept) << discount.typed.toStdString();
    }
    // "Vider" keeps the customer but forgets the discount.
    // « Vider » asks first when the cart holds lines.
    answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click(); });
    QTest::mouseClick(till->clearButton(), Qt::LeftButton);
    EXPECT_TRUE(till->cart().empty());
    EXPECT_EQ(till->globalDiscount(), 0);
}

TEST_F(PosPageTest, TheCustomerIsChosenWithTheKeyboardAndForgottenAfterTheSale)
{
    const AppSession& session = m_context->requireSession();
    CustomersCompanion values = CustomersCompanion::insert(newId(), session.establishment.id, QStringLiteral("Jean Mbarga"));
    m_context->database().customers().insertReturning(values);
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_rice));
    // The customer picker: part of the name typed, the proposal taken with the arrow and Enter.
    answerNextDialog([](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("customerField"));
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }, std::chrono::seconds(5)));
        QTest::keyClicks(field, QStringLiteral("mbar"));
        if (!waitUntil([] { return QApplication::activePopupWidget() != nullptr; }, std::chrono::seconds(5))) {
            ADD_FAILURE() << "no customer was proposed";
            qobject_cast<QDialog*>(dialog)->reject();
            return;
        }
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
    });
    press(Qt::Key_F4);
    ASSERT_TRUE(till->customer());
    EXPECT_EQ(till->customerLabel()->text(), QStringLiteral("Jean Mbarga"));

    // With a customer, nothing paid leaves the sale on his account.
    answerNextDialog([](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("paymentField_cash"))->clear();
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        EXPECT_EQ(payment->balanceLabel()->text(), QStringLiteral("Reste dû (crédit client) : 2\u202F500\u00A0FCFA"));
        QTest::mouseClick(payment->confirmButton(), Qt::LeftButton);
    });
    press(Qt::Key_F12);
    ASSERT_TRUE(waitUntil([&] { return !till->checkingOut(); }));
    EXPECT_EQ(count(QStringLiteral("sales"), QStringLiteral("status = 'validated' AND balance_due = 2500")), 1);
    EXPECT_FALSE(till->customer());
    EXPECT_EQ(till->customerLabel()->text(), QStringLiteral("Client comptoir"));
}

TEST_F(PosPageTest, DecliningToHoldTheCurrentCartOpensNoList)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_rice));
    answerNextDialog([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("confirmDialog"));
        qobject_cast<QDialog*>(dialog)->reject();
    });
    press(Qt::Key_F7);
    ASSERT_EQ(till->cart().size(), 1U);

    // A blank name: the service names the ticket, the notice shows that name.
    answerPrompt(QString());
    till->hold();
    const std::vector<HeldTicket> held = m_context->database().heldTickets().select();
    ASSERT_EQ(held.size(), 1U);
    EXPECT_TRUE(held[0].label.startsWith(QStringLiteral("Ticket 1 — ")));
    EXPECT_EQ(noticeText(), QStringLiteral("« %1 » mis en attente.").arg(held[0].label));
    EXPECT_TRUE(till->cart().empty());
}

TEST_F(PosPageTest, LoyaltyPointsAreRedeemedWithinTheCartAndTheBalance)
{
    const AppSession& session = m_context->requireSession();
    LoyaltySettings settings = m_context->service<LoyaltyService>().settings();
    settings.enabled = true;
    settings.pointValue = 5;
    settings.minRedeem = 100;
    m_context->service<LoyaltyService>().saveSettings(session, settings);
    CustomersCompanion values = CustomersCompanion::insert(newId(), session.establishment.id, QStringLiteral("Jean Mbarga"));
    const Customer customer = m_context->database().customers().insertReturning(values);
    m_context->service<LoyaltyService>().adjust(session, customer.id, 300, QStringLiteral("Bienvenue"));

    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_rice));
    till->setCustomer(customer);
    auto* points = till->findChild<QLabel*>(QStringLiteral("posPoints"));
    EXPECT_EQ(points->text(), QStringLiteral("300 points"));

    const auto tooMany = answerPromptExpectingRefusal(QStringLiteral("301"));
    till->useLoyalty();
    EXPECT_EQ(*tooMany, std::optional<QString>(QStringLiteral("Au plus 300 points sur ce panier.")));
    clearNotices();
    // The programme's own refusals are said inside the prompt too, which keeps the typing.
    const auto tooFew = answerPromptExpectingRefusal(QStringLiteral("50"));
    till->useLoyalty();
    EXPECT_EQ(*tooFew, std::optional<QString>(QStringLiteral("Minimum 100 points par utilisation.")));
    EXPECT_EQ(points->text(), QStringLiteral("300 points"));
    clearNotices();
    answerPrompt(QStringLiteral("200"));
    till->useLoyalty();
    EXPECT_EQ(points->text(), QStringLiteral("100 points"));
    EXPECT_EQ(till->totals().total, 1500);

    answerNextDialog([](QWidget* dialog) {
        QTest::mouseClick(qobject_cast<PaymentDialog*>(dialog)->confirmButton(), Qt::LeftButton);
    });
    till->checkout();
    ASSERT_TRUE(waitUntil([&] { return !till->checkingOut(); }));
    EXPECT_EQ(count(QStringLiteral("sales"), QStringLiteral("total_amount = 1500 AND status = 'paid'")), 1);
    EXPECT_TRUE(till->cart().empty());
}

TEST_F(PosPageTest, EmptyingAFullCartIsAskedFirst)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    for (int i = 0; i < 10; ++i)
        till->add(product(m_rice));
    till->add(product(m_oil));
    const std::vector<CartLine> cart = till->cart();
    auto* clear = till->findChild<QPushButton*>(QStringLiteral("clearCartButton"));
    ASSERT_NE(clear, nullptr);
    // « Annuler » keeps every line.
    QString question;
    answerNextDialog([&](QWidget* dialog) {
        if (auto* message = dialog->findChild<QLabel*>(QStringLiteral("confirmMessage")))
            question = message->text();
        dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
    clear->click();
    EXPECT_EQ(question, QStringLiteral("Retirer toutes les lignes du panier ?"));
    EXPECT_EQ(till->cart(), cart);
    // Enter, or a scanner's Return, keeps every line too.
    answerNextDialog([](QWidget* dialog) { QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return); });
    clear->click();
    EXPECT_EQ(till->cart(), cart);
    answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click(); });
    clear->click();
    EXPECT_TRUE(till->cart().empty());
}

TEST_F(PosPageTest, AStarMakesAFavouriteAndF11FillsTheScreen)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    QToolButton* star = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* tile : till->findChildren<QWidget*>(QStringLiteral("productTile")))
            if (tile->isVisible() && tile->property("productId").toString() == m_oil)
                star = tile->findChild<QToolButton*>(QStringLiteral("favoriteStar"));
        return star != nullptr;
    }));
    EXPECT_EQ(star->toolTip(), QStringLiteral("Ajouter aux favoris"));
    QTest::mouseClick(star, Qt::LeftButton);
    EXPECT_EQ(noticeText(), QStringLiteral("« Huile végétale 1 l » ajouté aux favoris."));
    ASSERT_TRUE(waitUntil([&] { return till->favorites().size() == 1; }));
    EXPECT_TRUE(till->cart().empty());

    press(Qt::Key_F11);
    EXPECT_TRUE(m_context->posFullscreen().isOn());
    EXPECT_EQ(till->fullscreenButton()->toolTip(), QStringLiteral("Quitter le plein écran (F11)"));
    press(Qt::Key_F11);
    EXPECT_FALSE(m_context->posFullscreen().isOn());
}

class PosPageWithoutCashTest : public PosPageTest
{
protected:
    bool openCash() const override { return false; }
};

TEST_F(PosPageWithoutCashTest, ARefusedCheckoutKeepsTheWholeCart)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    ASSERT_TRUE(waitUntil([&] { return till->findChild<QWidget*>(QStringLiteral("noCashSession"))->isVisible(); }));
    till->add(product(m_rice));
    answerPrompt(QStringLiteral("100"));
    till->editDiscount();
    // The checkout runs with the dialog open and busy; its refusal shows over it, the amounts
    // given back to the cashier, and nothing is written.
    const DatabaseSnapshot before = databaseSnapshot(m_context->database());
    std::optional<QString> refusal;
    bool busy = false;
    QString kept;
    answerNextDialog([&](QWidget* dialog) {
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        ASSERT_NE(payment, nullptr);
        QLineEdit* cash = payment->findChild<QLineEdit*>(QStringLiteral("paymentField_cash"));
        cash->setText(QStringLiteral("5000"));
        QTest::mouseClick(payment->confirmButton(), Qt::LeftButton);
        busy = payment->isBusy() && !payment->confirmButton()->isEnabled() && !cash->isEnabled();
        payment->reject();  // refused while the checkout runs
        EXPECT_TRUE(waitUntil([&] { return !payment->isBusy(); }));
        EXPECT_TRUE(payment->isVisible());
        EXPECT_TRUE(payment->confirmButton()->isEnabled());
        EXPECT_TRUE(cash->isEnabled());
        kept = cash->text();
        EXPECT_EQ(databaseSnapshot(m_context->database()), before);
        refusal = cancelIfRefused(payment);
    });
    till->checkout();
    ASSERT_TRUE(waitUntil([&] { return !till->checkingOut(); }));
    EXPECT_TRUE(busy);
    EXPECT_EQ(refusal, QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces."));
    EXPECT_EQ(kept, QStringLiteral("5000"));
    EXPECT_EQ(databaseSnapshot(m_context->database()), before);
    ASSERT_EQ(till->cart().size(), 1U);
    EXPECT_EQ(till->globalDiscount(), 100);
    EXPECT_TRUE(till->checkoutButton()->isEnabled());
    EXPECT_EQ(count(QStringLiteral("sales")), 0);
}

class PosPageWithoutRetailTest : public PosPageTest
{
protected:
    QStringList modules() const override { return { QStringLiteral("sales") }; }
};

TEST_F(PosPageWithoutRetailTest, RetailKeysDoNothingAndTheKeyListIsShorter)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_rice));
    EXPECT_FALSE(till->holdButton()->isVisible());
    EXPECT_FALSE(till->heldButton()->isVisible());
    // None of these opens a dialog: the test would stop on an unanswered one.
    for (const Qt::Key key : { Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F11 })
        press(key);
    EXPECT_FALSE(m_context->posFullscreen().isOn());
    EXPECT_EQ(till->cart().size(), 1U);
    EXPECT_EQ(count(QStringLiteral("held_tickets")), 0);

    int rows = 0;
    answerNextDialog([&](QWidget* dialog) {
        rows = static_cast<int>(dialog->findChildren<QLabel*>(QStringLiteral("shortcutKey")).size());
        qobject_cast<QDialog*>(dialog)->accept();
    });
    till->showShortcuts();
    EXPECT_EQ(rows, 7);
}

TEST_F(PosPageTest, PicturesOfTheTillAndItsDialogs)
{
    m_context->service<RetailService>().hold(m_context->requireSession(), std::nullopt, 0, QStringLiteral("Mme Ngo"),
                                             { { .productId = m_rice, .name = QStringLiteral("Riz parfumé 5 kg"),
                                                 .quantity = 2000, .unitPrice = 2500, .isStockable = true } },
                                             5000);
    m_context->service<RetailService>().toggleFavorite(m_context->requireSession(), m_oil);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        m_context->language().set(language);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PosPage* till = page();
        ASSERT_NE(till, nullptr);
        ASSERT_EQ(till->favorites().size(), 1U);
        const QString lang = PosPageTest::language();
        for (const QString& id : { m_rice, m_oil })
            till->add(*m_context->database().products().findById(id));
        till->changeQuantity(0, 2000);
        saveScreenshot(m_app.get(), QStringLiteral("pos-cart-%1.png").arg(lang));

        answerNextDialog([lang](QWidget* dialog) {
            qobject_cast<PaymentDialog*>(dialog)->findChild<QLineEdit*>(QStringLiteral("paymentField_cash"))->setText(
                QStringLiteral("10000"));
            saveScreenshot(dialog, QStringLiteral("pos-payment-%1.png").arg(lang));
            qobject_cast<QDialog*>(dialog)->reject();
        });
        till->checkout();

        m_context->posFullscreen().toggle();
        QApplication::processEvents();
        saveScreenshot(m_app.get(), QStringLiteral("pos-fullscreen-%1.png").arg(lang));
        m_context->posFullscreen().toggle();

        // « Vider » asks first when the cart holds lines.
        answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click(); });
        QTest::mouseClick(till->clearButton(), Qt::LeftButton);
        answerNextDialog([lang](QWidget* dialog) {
            saveScreenshot(dialog, QStringLiteral("pos-held-tickets-%1.png").arg(lang));
            qobject_cast<QDialog*>(dialog)->reject();
        });
        till->showHeld();
        EXPECT_TRUE(till->cart().empty());
    }
}

// A sale of ten lines at 1366 × 768: its detail inside the till scrolls its lines and keeps its
// buttons below them, all inside the till; the « Vente … enregistrée » notice lies beside the
// detail, not over its totals.
TEST_F(PosPageTest, ATenLineSaleDetailScrollsItsLinesAboveItsButtons)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    for (int i = 0; i < 10; ++i)
        till->add(product(addProduct(QStringLiteral("Article de rayon %1").arg(i + 1), 150 + 10 * i,
                                     QStringLiteral("2100000000%1").arg(i, 3, 10, QLatin1Char('0')))));
    ASSERT_EQ(till->cart().size(), 10U);
    payCash(till, QString::number(till->totals().total));
    SaleDetailDialog* detail = till->saleDetail();
    ASSERT_NE(detail, nullptr);
    QApplication::processEvents();

    const auto inDetail = [detail](const QWidget* widget) { return QRect(widget->mapTo(detail, QPoint()), widget->size()); };
    auto* scroll = detail->findChild<QScrollArea*>(QStringLiteral("saleDetailScroll"));
    auto* actions = detail->findChild<QWidget*>(QStringLiteral("saleDetailActions"));
    auto* close = detail->findChild<QPushButton*>(QStringLiteral("closeButton"));
    ASSERT_TRUE(scroll && actions && close);
    EXPECT_TRUE(QRect(QPoint(), till->size()).contains(QRect(detail->mapTo(till, QPoint()), detail->size())))
        << "the detail runs out of the till";
    EXPECT_LE(inDetail(scroll).bottom(), inDetail(actions).top()) << "the buttons are drawn over the lines";
    EXPECT_LE(inDetail(actions).bottom(), inDetail(close).top());
    EXPECT_LE(inDetail(close).bottom(), detail->height());
    EXPECT_GE(scroll->height(), 120) << "no room is left for the lines";
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the lines do not scroll";

    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_TRUE(Notices::current()->message().startsWith(QStringLiteral("Vente ")));
    QLabel* total = detail->findChild<QLabel*>(QStringLiteral("totalAmount"));
    ASSERT_NE(total, nullptr);
    scroll->ensureWidgetVisible(total);
    QApplication::processEvents();
    const QRect totalOnScreen(total->mapToGlobal(QPoint()), total->size());
    QFrame* card = Notices::current()->card();
    const QRect cardOnScreen(card->mapToGlobal(QPoint()), card->size());
    EXPECT_FALSE(cardOnScreen.intersects(totalOnScreen)) << "the notice lies over the detail's totals";
    EXPECT_FALSE(cardOnScreen.intersects(QRect(detail->mapToGlobal(QPoint()), detail->size())));
    saveScreenshot(m_app.get(), QStringLiteral("pos-sale-detail-ten-lines.png"));
}

// Leaving the till by the router while the cart holds lines asks « Mettre le panier en attente ? »;
// each answer does what it says and Enter stays. An empty cart leaves without a word.
TEST_F(PosPageTest, LeavingTheTillWithLinesAsksToHoldTheCart)
{
    const auto click = [](const char* name) {
        return [name](QWidget* dialog) {
            auto* button = dialog->findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr) << name;
            QTest::mouseClick(button, Qt::LeftButton);
        };
    };
    struct Case {
        const char* name;
        std::function<void(QWidget*)> answer;
        bool left;
        int held;
    };
    const std::vector<Case> cases {
        { "Enter", [](QWidget* dialog) { QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Return); },
          false, 0 },
        { "Rester", click("stayButton"), false, 0 },
        { "Quitter sans garder", click("leaveButton"), true, 0 },
        { "Mettre en attente",
          [click](QWidget* dialog) {
              answerPrompt(QStringLiteral("Mme Ngo"));
              click("holdButton")(dialog);
          },
          true, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosPage* till = page();
        ASSERT_NE(till, nullptr);
        till->add(product(m_rice));
        till->add(product(m_oil));
        QString title;
        answerNextDialog([&](QWidget* dialog) {
            title = dialog->windowTitle();
            c.answer(dialog);
        });
        m_app->router().go(QStringLiteral("/products"));
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(title, QStringLiteral("Mettre le panier en attente ?"));
        EXPECT_EQ(m_app->router().location() == u"/products", c.left) << m_app->router().location().toStdString();
        EXPECT_EQ(count(QStringLiteral("held_tickets"), QStringLiteral("status = 'held'")), c.held);
        if (!c.left) {
            ASSERT_EQ(m_app->findChild<PosPage*>(), till);
            EXPECT_EQ(till->cart().size(), 2U) << "the cart was touched";
            till->clearCart();
        }
        clearNotices();
    }
    // The ticket held keeps both lines.
    const std::vector<HeldTicket> held = m_context->database().heldTickets().select(QStringLiteral("status = 'held'"));
    ASSERT_EQ(held.size(), 1U);
    EXPECT_EQ(held.front().label, QStringLiteral("Mme Ngo"));

    // With nothing in the cart, the till is left at once.
    ASSERT_NE(page(), nullptr);
    m_app->router().go(QStringLiteral("/products"));
    EXPECT_EQ(m_app->router().location(), QStringLiteral("/products"));
}

// Whatever the screen, the detail of a ten-line sale leaves the scan field in sight: nothing lies
// over it, and the next scan lands there and starts the next sale.
TEST_F(PosPageTest, AfterATenLineSaleTheScanFieldStaysInSightAndTakesTheNextScan)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    std::vector<QString> codes;
    for (int i = 0; i < 10; ++i) {
        codes.push_back(QStringLiteral("2100000001%1").arg(i, 3, 10, QLatin1Char('0')));
        addProduct(QStringLiteral("Article de rayon %1").arg(i + 1), 150 + 10 * i, codes.back());
    }
    for (const QSize screen : { QSize(1366, 768), QSize(1600, 900) }) {
        SCOPED_TRACE(QStringLiteral("%1 × %2").arg(screen.width()).arg(screen.height()).toStdString());
        m_app->resize(screen);
        QApplication::processEvents();
        for (const QString& code : codes) {
            ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == till->searchField(); }));
            scan(code);
        }
        ASSERT_TRUE(waitUntil([&] { return till->cart().size() == 10U; })) << till->cart().size();
        payCash(till, QString::number(till->totals().total));
        ASSERT_NE(till->saleDetail(), nullptr);
        QApplication::processEvents();

        QLineEdit* field = till->searchField();
        const QRect fieldOnScreen(field->mapToGlobal(QPoint()), field->size());
        const QRect detailOnScreen(till->saleDetail()->mapToGlobal(QPoint()), till->saleDetail()->size());
        EXPECT_FALSE(fieldOnScreen.intersects(detailOnScreen)) << "the detail lies over the scan field";
        EXPECT_TRUE(QRect(QPoint(), till->size()).contains(QRect(till->saleDetail()->mapTo(till, QPoint()), till->saleDetail()->size())));
        // What lies on top at each corner and the middle of the field is the field itself.
        for (const QPoint point : { fieldOnScreen.topLeft() + QPoint(2, 2), fieldOnScreen.center(),
                                    fieldOnScreen.bottomRight() - QPoint(2, 2) }) {
            QWidget* shown = m_app->childAt(m_app->mapFromGlobal(point));
            EXPECT_TRUE(shown == field || (shown && field->isAncestorOf(shown)))
                << (shown ? shown->objectName().toStdString() : std::string("nothing"));
        }
        if (screen.width() == 1366)
            saveScreenshot(m_app.get(), QStringLiteral("pos-scan-field-beside-sale-detail.png"));

        // The next scan goes into the field and starts the next sale, the detail closing.
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
        scan(QString::fromLatin1(oilBarcode));
        ASSERT_TRUE(waitUntil([&] { return till->cart().size() == 1U; }));
        EXPECT_EQ(till->cart().front().productId, m_oil);
        ASSERT_TRUE(waitUntil([&] { return till->saleDetail() == nullptr; }));
        answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click(); });
        QTest::mouseClick(till->clearButton(), Qt::LeftButton);
        ASSERT_TRUE(till->cart().empty());
    }
}

} // namespace

// With the pharmacy, the till refuses a prescription-only medicine before any payment and offers
// to hold the cart, so that the cashier goes to the dispensing screen without losing the others.
class PharmacyTillTest : public PosPageTest
{
protected:
    QStringList modules() const override { return { QStringLiteral("retail"), QStringLiteral("pharmacy") }; }
};

TEST_F(PharmacyTillTest, ThePrescriptionRefusalOffersToHoldTheCart)
{
    PharmacyProductsCompanion record = PharmacyProductsCompanion::insert(newId(), m_oil);
    record.requiresPrescription = true;
    m_context->database().pharmacyProducts().insertReturning(record);
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_rice));
    till->add(product(m_oil));
    QString message;
    answerNextDialog([&](QWidget* dialog) {
        message = dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text();
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("leaveButton")), nullptr);
        answerPrompt(QStringLiteral("Ordonnance de Mme Ngo"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("holdButton")), Qt::LeftButton);
    });
    press(Qt::Key_F12);
    ASSERT_TRUE(waitUntil([&] { return !till->checkingOut(); }));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Ordonnance obligatoire pour : Huile végétale 1 l. Délivrez ces produits "
                                                  "depuis l'écran Délivrance (pharmacie).")))
        << message.toStdString();
    EXPECT_TRUE(till->cart().empty());
    EXPECT_EQ(count(QStringLiteral("sales")), 0);
    const std::vector<HeldTicket> held = m_context->database().heldTickets().select(QStringLiteral("status = 'held'"));
    ASSERT_EQ(held.size(), 1U);
    EXPECT_EQ(held.front().label, QStringLiteral("Ordonnance de Mme Ngo"));
    // The cart empty, the till is left for the dispensing screen without a question.
    m_app->router().go(QStringLiteral("/pharmacy"));
    EXPECT_NE(m_app->router().location(), QStringLiteral("/sales"));
}

TEST_F(PosPageTest, WithoutThePharmacyAPrescriptionOnlyMedicineIsRefusedOverThePaymentDialog)
{
    // The till of a shop without the pharmacy reaches the payment dialog; the sale engine refuses
    // the medicine there, and the dialog stays open with the amount typed.
    PharmacyProductsCompanion record = PharmacyProductsCompanion::insert(newId(), m_oil);
    record.requiresPrescription = true;
    m_context->database().pharmacyProducts().insertReturning(record);
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_oil));
    ASSERT_EQ(till->cart().size(), 1U);
    bool keptOpen = false;
    QString typed;
    answerNextDialog([&](QWidget* dialog) {
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        ASSERT_NE(payment, nullptr);
        payment->findChild<QLineEdit*>(QStringLiteral("paymentField_cash"))->clear();
        payment->findChild<QLineEdit*>(QStringLiteral("paymentField_card"))->setText(QStringLiteral("1200"));
        QTest::mouseClick(payment->confirmButton(), Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return noticeText() == u"« Huile végétale 1 l » est délivré uniquement sur ordonnance."; }));
        keptOpen = payment->isVisible();
        typed = payment->findChild<QLineEdit*>(QStringLiteral("paymentField_card"))->text();
        payment->reject();
    });
    press(Qt::Key_F12);
    ASSERT_TRUE(waitUntil([&] { return !till->checkingOut(); }));
    EXPECT_TRUE(keptOpen);
    EXPECT_EQ(typed, QStringLiteral("1200"));
    EXPECT_EQ(till->cart().size(), 1U);
    EXPECT_EQ(count(QStringLiteral("sales")), 0);
}
