// The payment dialog as the cashier meets it: a code scanned or a runaway figure in the cash field
// is refused in the dialog and never becomes a sale; change above the sale is given only once the
// cashier agreed; and the fields and the main button keep their place while the messages under
// them come and go, so that a click lands where it was aimed.

#include "pos_page_fixture.h"

#include "core/errors/failures.h"

namespace {

class PaymentDialogTest : public PosPageTest
{
protected:
    void SetUp() override
    {
        PosPageTest::SetUp();
        const AppSession& session = m_context->requireSession();
        m_context->database().paymentMethods().insertReturning(PaymentMethodsCompanion::insert(
            newId(), session.establishment.id, QStringLiteral("Virement"), QStringLiteral("bank_transfer")));
        m_methods = m_context->database().paymentMethods().select(QStringLiteral("establishment_id = ?"),
                                                                  { session.establishment.id }, QStringLiteral("rowid"));
    }

    QLineEdit* field(QWidget* dialog, const char* code) const
    {
        return dialog->findChild<QLineEdit*>(QStringLiteral("paymentField_") + QString::fromLatin1(code));
    }

    // A till sale of one bottle of oil (1 200) with the payment dialog answered by `answer`.
    void checkoutOil(PosPage* till, std::function<void(PaymentDialog*)> answer)
    {
        till->add(product(m_oil));
        answerNextDialog([answer = std::move(answer)](QWidget* dialog) {
            auto* payment = qobject_cast<PaymentDialog*>(dialog);
            ASSERT_NE(payment, nullptr);
            answer(payment);
            if (payment->isVisible())
                payment->reject();
        });
        till->checkout();
        ASSERT_TRUE(waitUntil([&] { return !till->checkingOut(); }));
    }

    std::vector<PaymentMethod> m_methods;
};

TEST_F(PaymentDialogTest, ACodeInTheCashFieldIsRefusedThereAndRecordsNoSale)
{
    const QString codeSentence = QStringLiteral(
        "Ce montant ressemble à un code scanné, pas à des espèces reçues : tapez la somme remise par le client.");
    struct Case {
        const char* typed;
        QString refusal;
    };
    const std::vector<Case> cases {
        { oilBarcode, codeSentence },              // the product's own barcode, scanned into the field
        { "99999999999", codeSentence },           // a key held down
        { "10001200", codeSentence },              // ten million of change: no drawer holds it
        { "-5", QStringLiteral("Montant invalide.") },
        { "12a00", QStringLiteral("Montant invalide.") },
        { "99999999999999999999999", QStringLiteral("Montant invalide.") },
    };
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString refusal;
        QString kept;
        bool open = false;
        checkoutOil(till, [&](PaymentDialog* payment) {
            QLineEdit* cash = field(payment, "cash");
            ASSERT_NE(cash, nullptr);
            // The dialog takes the keyboard once its window is active.
            ASSERT_TRUE(waitUntil([cash] { return QApplication::focusWidget() == cash; }, std::chrono::seconds(5)));
            // As the scanner sends it: the characters over the amount selected, then Enter.
            scan(QString::fromLatin1(c.typed));
            refusal = payment->errorLabel()->text();
            kept = cash->text();
            open = payment->isVisible() && payment->errorLabel()->isVisible();
        });
        EXPECT_TRUE(open) << "the dialog closed";
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(kept, QString::fromLatin1(c.typed)) << "the typing was lost";
        EXPECT_EQ(count(QStringLiteral("sales")), 0);
        EXPECT_EQ(count(QStringLiteral("payments")), 0);
        EXPECT_EQ(till->cart().size(), 1U) << "the cart is kept for a second try";
        // « Vider » asks first when the cart holds lines.
        answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click(); });
        QTest::mouseClick(till->clearButton(), Qt::LeftButton);
        clearNotices();
    }

    // The rule is the engine's: the sale service refuses the same tender by itself.
    CheckoutRequest request { .lines = { { .productId = m_oil, .name = QStringLiteral("Huile végétale 1 l"), .quantity = 1000,
                                           .unitPrice = 1200, .isStockable = true } } };
    request.payments = { { .paymentMethodId = m_methods.front().id, .amount = 99999999999LL, .affectsCash = true } };
    ASSERT_TRUE(m_methods.front().affectsCash);
    try {
        m_context->service<SalesService>().checkout(m_context->requireSession(), request);
        ADD_FAILURE() << "the sale was recorded";
    } catch (const ValidationException& refusal) {
        EXPECT_EQ(refusal.message(), codeSentence);
    }
    EXPECT_EQ(count(QStringLiteral("sales")), 0);
}

TEST_F(PaymentDialogTest, ChangeThatNoNoteExplainsIsGivenOnlyOnceTheCashierAgrees)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);

    // A 10 000 note for a bottle of 1 200: 8 800 back, no question.
    checkoutOil(till, [&](PaymentDialog* payment) {
        field(payment, "cash")->setText(QStringLiteral("10000"));
        QTest::mouseClick(payment->confirmButton(), Qt::LeftButton);
    });
    ASSERT_EQ(count(QStringLiteral("sales")), 1);

    // 20 000 given: 18 800 back is more than the sale and more than one note. Declined, the
    // dialog stays with the amount selected for correction; 2 000 then gives 800 back at once.
    QString question;
    QString keptAfterNo;
    bool selectedAfterNo = false;
    checkoutOil(till, [&](PaymentDialog* payment) {
        QLineEdit* cash = field(payment, "cash");
        cash->setText(QStringLiteral("20000"));
        answerNextDialog([&](QWidget* ask) {
            question = ask->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text();
            qobject_cast<QDialog*>(ask)->reject();
        });
        QTest::keyClick(cash, Qt::Key_Return);
        keptAfterNo = cash->text();
        selectedAfterNo = payment->focusWidget() == cash && cash->selectedText() == cash->text();
        EXPECT_TRUE(payment->isVisible());
        EXPECT_EQ(count(QStringLiteral("sales")), 1);
        QTest::keyClicks(cash, QStringLiteral("2000"));
        QTest::keyClick(cash, Qt::Key_Return);
    });
    EXPECT_EQ(question, QStringLiteral("La monnaie à rendre, 18\u202F800\u00A0FCFA, dépasse le montant encaissé (1\u202F200\u00A0FCFA). "
                                       "Vérifiez la somme reçue du client : rendre 18\u202F800\u00A0FCFA ?"));
    EXPECT_EQ(keptAfterNo, QStringLiteral("20000"));
    EXPECT_TRUE(selectedAfterNo);
    ASSERT_EQ(count(QStringLiteral("sales")), 2);

    // Agreed: the same 20 000 is a real sale with 18 800 back.
    checkoutOil(till, [&](PaymentDialog* payment) {
        field(payment, "cash")->setText(QStringLiteral("20000"));
        answerNextDialog([](QWidget* ask) { QTest::keyClick(ask, Qt::Key_Return); });
        QTest::mouseClick(payment->confirmButton(), Qt::LeftButton);
    });
    EXPECT_EQ(count(QStringLiteral("sales")), 3);
    EXPECT_EQ(count(QStringLiteral("payments"), QStringLiteral("amount = 1200")), 3);
    EXPECT_EQ(count(QStringLiteral("cash_transactions"), QStringLiteral("amount = 1200")), 3);
}

TEST_F(PaymentDialogTest, FieldsAndButtonsKeepTheirPlaceWhateverTheMessagesUnderThem)
{
    // With and without a customer: a hand-over on account (the laundry's, a wholesale order) shows
    // the credit left due, a counter sale the refusal.
    for (const bool customer : { true, false }) {
        SCOPED_TRACE(customer ? "with a customer" : "without a customer");
        PaymentDialog dialog(*m_context, 15000, m_methods, customer, QStringLiteral("Encaisser et remettre"), m_app.get());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QLineEdit* cash = field(&dialog, "cash");
        const auto places = [&] {
            return std::vector<QRect> { dialog.geometry(),
                                        QRect(field(&dialog, "card")->mapTo(&dialog, QPoint()), field(&dialog, "card")->size()),
                                        QRect(field(&dialog, "bank_transfer")->mapTo(&dialog, QPoint()),
                                              field(&dialog, "bank_transfer")->size()),
                                        QRect(dialog.confirmButton()->mapTo(&dialog, QPoint()), dialog.confirmButton()->size()) };
        };
        const std::vector<QRect> before = places();
        const auto same = [&](const char* state) {
            QApplication::processEvents();
            EXPECT_EQ(places(), before) << state;
        };

        cash->setFocus();
        cash->end(false);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(cash, Qt::Key_Backspace);
        ASSERT_TRUE(cash->text().isEmpty());
        if (customer)
            EXPECT_EQ(dialog.balanceLabel()->text(), QStringLiteral("Reste dû (crédit client) : 15\u202F000\u00A0FCFA"));
        else
            EXPECT_FALSE(dialog.errorLabel()->text().isEmpty());
        same("cash cleared");
        if (customer)
            saveScreenshot(&dialog, QStringLiteral("payment-credit-left-due.png"));

        QTest::keyClicks(cash, QStringLiteral("5000"));
        same("part paid");
        cash->setText(QStringLiteral("20000"));
        EXPECT_FALSE(dialog.changeLabel()->text().isEmpty());
        same("change shown");
        field(&dialog, "card")->setText(QStringLiteral("20000"));
        EXPECT_EQ(dialog.errorLabel()->text(), QStringLiteral("Les paiements hors espèces dépassent le montant de la vente."));
        same("refusal shown");
        if (!customer)
            saveScreenshot(&dialog, QStringLiteral("payment-refusal.png"));
        field(&dialog, "card")->clear();
        cash->setText(QString::fromLatin1(oilBarcode));
        same("code refused");
        dialog.reject();
    }
}

TEST_F(PaymentDialogTest, TheOpeningCashAmountFollowsWhatTheOtherMethodsLeaveUntilTyped)
{
    // 15 000 to collect, the cash field pre-filled; the person then writes, in this order, into
    // the fields named. Each step says what the cash field and the messages then show.
    struct Step {
        const char* code;
        const char* typed;  // a null text empties the field
        const char* cash;
        QString change;
        QString error;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::pair<const char*, qint64>> returned;  // (method code, amount) on confirming
    };
    const std::vector<Case> cases {
        { "the whole by card: nothing in cash, no change",
          { { "card", "15000", "", "", "" } },
          { { "card", 15000 } } },
        { "the whole by transfer", { { "bank_transfer", "15000", "", "", "" } }, { { "bank_transfer", 15000 } } },
        { "a part by card, the rest in cash",
          { { "card", "5000", "10000", "", "" } },
          { { "cash", 10000 }, { "card", 5000 } } },
        { "card then transfer for the whole",
          { { "card", "5000", "10000", "", "" }, { "bank_transfer", "10000", "", "", "" } },
          { { "card", 5000 }, { "bank_transfer", 10000 } } },
        { "a card amount taken back: the cash comes back to the whole",
          { { "card", "15000", "", "", "" }, { "card", nullptr, "15000", "", "" } },
          { { "cash", 15000 } } },
        { "20 000 typed in cash: 5 000 to give back",
          { { "cash", "20000", "20000", QStringLiteral("Monnaie à rendre : 5\u202F000\u00A0FCFA"), "" } },
          { { "cash", 20000 } } },
        { "cash typed, then a card part: the typed cash stays",
          { { "cash", "20000", "20000", QStringLiteral("Monnaie à rendre : 5\u202F000\u00A0FCFA"), "" },
            { "card", "5000", "20000", QStringLiteral("Monnaie à rendre : 10\u202F000\u00A0FCFA"), "" } },
          { { "cash", 20000 }, { "card", 5000 } } },
        { "20 000 by card, the cash emptied: refused",
          { { "cash", nullptr, "", "", QStringLiteral("Un client doit être sélectionné pour une vente à crédit ou un paiement partiel.") },
            { "card", "20000", "", "", QStringLiteral("Les paiements hors espèces dépassent le montant de la vente.") } },
          {} },
        { "20 000 by card over the untouched cash: refused",
          { { "card", "20000", "", "", QStringLiteral("Les paiements hors espèces dépassent le montant de la vente.") } },
          {} },
        // "12" is read on the way (14 988 left in cash); "12a" does not read and changes nothing.
        { "an unreadable card amount leaves the cash as it was",
          { { "card", "12a", "14988", "", QStringLiteral("Montant invalide.") } },
          {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PaymentDialog dialog(*m_context, 15000, m_methods, false, QStringLiteral("Encaisser"), m_app.get());
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.code);
            QLineEdit* typedInto = field(&dialog, step.code);
            ASSERT_NE(typedInto, nullptr);
            typedInto->setFocus();
            typedInto->selectAll();
            if (step.typed)
                QTest::keyClicks(typedInto, QString::fromLatin1(step.typed));
            else
                QTest::keyClick(typedInto, Qt::Key_Delete);
            EXPECT_EQ(field(&dialog, "cash")->text(), QString::fromLatin1(step.cash));
            EXPECT_EQ(dialog.changeLabel()->text(), step.change);
            EXPECT_EQ(dialog.errorLabel()->text(), step.error);
        }
        EXPECT_EQ(dialog.confirmButton()->isEnabled(), !c.returned.empty());
        if (!c.returned.empty()) {
            const std::optional<std::vector<PaymentInput>> inputs = dialog.collect();
            ASSERT_TRUE(inputs);
            std::vector<std::pair<QString, qint64>> got;
            for (const PaymentInput& input : *inputs) {
                for (const PaymentMethod& method : m_methods)
                    if (method.id == input.paymentMethodId)
                        got.emplace_back(method.code, input.amount);
            }
            std::vector<std::pair<QString, qint64>> wanted;
            for (const auto& [code, amount] : c.returned)
                wanted.emplace_back(QString::fromLatin1(code), amount);
            EXPECT_EQ(got, wanted);
        }
        dialog.reject();
    }
}

} // namespace
