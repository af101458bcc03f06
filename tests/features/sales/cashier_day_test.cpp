// A cashier's whole day on the real screens, by keyboard and scanner only: the goods received by
// scanning them into a new purchase, twenty sales by scanner (one with a discount larger than the
// sale, refused; one held and recalled from the list of held tickets), a return found with F8,
// and the cash close. Nothing piles up: at most one sale detail at a time, and every notice is
// drawn above whatever the till shows.

#include "pos_page_fixture.h"

#include "features/cash/presentation/pages/cash_page.h"
#include "features/purchases/presentation/pages/new_purchase_page.h"
#include "features/retail/presentation/widgets/return_dialog.h"

#include "core/database/generated/purchase_tables.h"

#include <QComboBox>

namespace {

// Plays a cashier's work on the main window with scans, key presses and a few mouse clicks, from
// receiving goods to closing the till. The fixture adds ten products and a supplier; the tests
// then go through the purchase, till and cash screens and check both the widgets and the database.
// The answer to a dialog is registered before the key that opens it, and an answer that opens a
// second dialog registers the next one first. After a dialog the main window is activated again,
// and the search must have the keyboard before the next scan, or the code would go elsewhere.
inline constexpr char riceCode[] = "3001112223334";
inline constexpr char sugarCode[] = "3005556667778";

class CashierDayTest : public PosPageTest
{
protected:
    // The purchases too, for the morning's delivery.
    QStringList modules() const override
    {
        return { QStringLiteral("retail"), QStringLiteral("inventory"), QStringLiteral("suppliers"), QStringLiteral("purchases") };
    }

    void SetUp() override
    {
        PosPageTest::SetUp();
        const AppSession& session = m_context->requireSession();
        m_context->database().suppliers().insertReturning(
            SuppliersCompanion::insert(newId(), session.establishment.id, QStringLiteral("Grossiste du marché")));
        // The number in the code is padded to two digits: i = 3 gives Article 4 with
        // 6151100000003. Prices run from 1000 to 1900 and costs from 400 to 850.
        for (int i = 0; i < 10; ++i) {
            ProductsCompanion values =
                ProductsCompanion::insert(newId(), session.establishment.id, QStringLiteral("Article %1").arg(i + 1));
            values.salePrice = 1000 + 100 * i;
            values.purchasePrice = 400 + 50 * i;
            values.barcode = QStringLiteral("61511000000%1").arg(i, 2, 10, QLatin1Char('0'));
            values.isStockable = true;
            m_received << m_context->database().products().insertReturning(values).id;
            // What is left from yesterday: the day sells each of them twice.
            m_context->service<InventoryService>().receive(session, m_received.back(), 2000, 400 + 50 * i,
                                                           QStringLiteral("Stock initial"));
        }
    }

    // The notice on view, over everything the window shows at its centre.
    ::testing::AssertionResult noticeOnTop(const QString& expected)
    {
        // Three conditions must hold: the notice is visible with the expected text, nothing in its
        // overlay covers its centre, and no other top-level window is open. The last needs its own
        // loop because childAt() knows nothing of separate windows. Menus and tooltips are let
        // through.
        NoticeView* notice = Notices::current();
        if (!notice || !notice->isVisible())
            return ::testing::AssertionFailure() << "no notice on view";
        if (notice->message() != expected)
            return ::testing::AssertionFailure() << "notice " << notice->message().toStdString();
        QWidget* overlay = notice->parentWidget();
        const QPoint centre = notice->rect().center();
        // childAt() gives the topmost visible child at that point. It must be the notice or one of
        // its parts. Null, when nothing is drawn there, fails too, since isAncestorOf() is false
        // for it.
        QWidget* drawn = overlay ? overlay->childAt(notice->mapTo(overlay, centre)) : nullptr;
        if (drawn != notice && !notice->isAncestorOf(drawn))
            return ::testing::AssertionFailure() << "covered by " << (drawn ? drawn->metaObject()->className() : "nothing");
        // No window of its own lies over the main window either.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != m_app.get() && top->isVisible() && !top->inherits("QMenu") && top->windowType() != Qt::ToolTip)
                return ::testing::AssertionFailure() << "a window is open: " << top->objectName().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Once the dialog has the keyboard, as it has when it opens.
    static void waitForKeyboard(QWidget* dialog)
    {
        // Keys sent before the focus arrives would reach another widget. A timeout is not reported
        // here, so it is left to the caller's own checks to fail.
        waitUntil([dialog] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; },
                  std::chrono::seconds(5));
    }

    // Hidden details are not counted, so one that has been put away but not yet deleted does not
    // disturb the result.
    int shownSaleDetails(PosPage* till)
    {
        int shown = 0;
        for (SaleDetailDialog* detail : till->findChildren<SaleDetailDialog*>())
            shown += detail->isVisible() ? 1 : 0;
        for (QWidget* top : QApplication::topLevelWidgets())
            shown += qobject_cast<SaleDetailDialog*>(top) && top->isVisible() && !till->isAncestorOf(top) ? 1 : 0;
        return shown;
    }

    QStringList m_received;
};

TEST_F(CashierDayTest, AWholeDayByKeyboardAndScanner)
{
    // The morning's delivery: ten products scanned into a new purchase, one of them twice.
    m_app->router().go(QStringLiteral("/purchases/new"));
    auto* purchase = m_app->findChild<NewPurchasePage*>();
    ASSERT_NE(purchase, nullptr);
    auto* supplier = purchase->findChild<QComboBox*>(QStringLiteral("supplierField"));
    // The suppliers may arrive after the page is shown, and Down has nothing to select until they
    // do.
    ASSERT_TRUE(waitUntil([&] { return supplier->count() == 1; }));
    supplier->setFocus();
    QTest::keyClick(supplier, Qt::Key_Down);
    ASSERT_EQ(supplier->currentText(), QStringLiteral("Grossiste du marché"));
    auto* search = purchase->findChild<QLineEdit*>(QStringLiteral("productSearch"));
    search->setFocus();
    for (int i = 0; i < 10; ++i) {
        scan(QStringLiteral("61511000000%1").arg(i, 2, 10, QLatin1Char('0')));
        // The search must end empty and focused, or the next code would be added to this one or
        // land in another field.
        EXPECT_TRUE(search->text().isEmpty()) << "the search kept the code of scan " << i;
        EXPECT_EQ(QApplication::focusWidget(), search);
    }
    // The code of i = 3 again: the fourth line goes to 2 instead of an eleventh line appearing.
    scan(QStringLiteral("6151100000003"));
    ASSERT_EQ(purchase->lines().size(), 10U);
    EXPECT_EQ(purchase->lines()[3].quantity->text(), QStringLiteral("2"));
    // The dialog that saving brings up is turned down, and the purchase must be recorded all the
    // same.
    answerNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    auto* save = purchase->findChild<QPushButton*>(QStringLiteral("savePurchaseButton"));
    save->setFocus();
    QTest::keyClick(save, Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("purchases")) == 1; }));
    // Eleven scans of one unit each make 11000 in thousandths. The filter leaves out the opening
    // stock received in SetUp().
    EXPECT_EQ(m_context->database()
                  .connection()
                  .selectValue(QStringLiteral("SELECT SUM(quantity_in) FROM stock_movements WHERE movement_type = 'purchase' "
                                              "AND reference_type = 'purchase'"))
                  .toLongLong(),
              11000);
    QApplication::processEvents();
    clearNotices();

    // Twenty sales by scanner.
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    m_app->activateWindow();
    ASSERT_TRUE(searchHasTheKeyboard(till));
    const QString articleOne = QStringLiteral("6151100000000");
    // sale % 10 goes through the ten articles twice, from 1 to 9 and then 0, so each is sold two
    // times, within the two opening units and the delivery.
    for (int sale = 1; sale <= 20; ++sale) {
        SCOPED_TRACE(sale);
        scan(QString::fromLatin1(riceCode));
        scan(QStringLiteral("61511000000%1").arg(sale % 10, 2, 10, QLatin1Char('0')));
        ASSERT_EQ(till->cart().size(), 2U);
        EXPECT_EQ(shownSaleDetails(till), 0) << "the first scan did not put the last sale away";

        if (sale == 5) {
            // A discount larger than the sale: refused over its prompt, the amount kept, the
            // totals as they were.
            const QString total = till->totalLabel()->text();
            // Set inside the answer and checked after the key, so the test also fails if the
            // prompt does not open at all.
            bool refusedOverPrompt = false;
            QString kept;
            answerNextDialog([&](QWidget* dialog) {
                waitForKeyboard(dialog);
                auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"));
                QTest::keyClicks(field, QStringLiteral("50000"));
                QTest::keyClick(field, Qt::Key_Return);
                refusedOverPrompt = dialog->isVisible() && Notices::current()
                    && Notices::current()->message() == QStringLiteral("La remise dépasse le montant de la vente.")
                    && Notices::current()->window() == dialog;
                kept = field->text();
                clearNotices();
                // The refusal leaves the prompt open, so it has to be closed here before the sale
                // can go on.
                QTest::keyClick(field, Qt::Key_Escape);
            });
            press(Qt::Key_F9);
            EXPECT_TRUE(refusedOverPrompt);
            EXPECT_EQ(kept, QStringLiteral("50000"));
            EXPECT_EQ(till->globalDiscount(), 0);
            EXPECT_EQ(till->totalLabel()->text(), total);
            m_app->activateWindow();
        }

        if (sale == 8) {
            // Held under a name, another customer served meanwhile, then recalled from the list by
            // the keyboard alone.
            answerPrompt(QStringLiteral("Mme Eyenga"));
            press(Qt::Key_F6);
            EXPECT_TRUE(till->cart().empty());
            EXPECT_TRUE(noticeOnTop(QStringLiteral("« Mme Eyenga » mis en attente.")));
            clearNotices();
            m_app->activateWindow();
            ASSERT_TRUE(searchHasTheKeyboard(till));
            // This sale is made while the cart of sale 8 is on hold, and it is the extra one in
            // the count at the end of the day.
            scan(QString::fromLatin1(sugarCode));
            payCash(till, QStringLiteral("1000"));
            ASSERT_TRUE(till->cart().empty());
            clearNotices();
            bool recalled = false;
            answerNextDialog([&](QWidget* dialog) {
                auto* held = qobject_cast<HeldTicketsDialog*>(dialog);
                ASSERT_NE(held, nullptr);
                waitForKeyboard(dialog);
                ASSERT_EQ(held->tickets().size(), 1U);
                EXPECT_EQ(QApplication::focusWidget(), held->listWidget());
                // With one ticket in the list, Down and Up must leave row 0 current. Enter then
                // recalls it, which closes the dialog.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
                EXPECT_EQ(held->currentRow(), 0);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                recalled = !held->isVisible();
            });
            press(Qt::Key_F7);
            EXPECT_TRUE(recalled);
            // The rice and the article held earlier are back, and the loop goes on to pay for them
            // as sale 8.
            ASSERT_EQ(till->cart().size(), 2U);
            m_app->activateWindow();
            ASSERT_TRUE(searchHasTheKeyboard(till));
        }

        payCash(till, QStringLiteral("10000"));
        ASSERT_TRUE(till->cart().empty());
        EXPECT_LE(shownSaleDetails(till), 1);
        // The sale's notice is read above the sale's detail.
        EXPECT_TRUE(noticeOnTop(till->lastSaleLabel()->text()));
        // Cleared so that the next check meets the notice of its own sale, not this one.
        clearNotices();
        m_app->activateWindow();
        ASSERT_TRUE(searchHasTheKeyboard(till));
    }
    // Twenty from the loop and the sugar sold in between. The zero on the next line shows that the
    // discount refused in sale 5 was not saved with it.
    EXPECT_EQ(count(QStringLiteral("sales")), 21);
    EXPECT_EQ(count(QStringLiteral("sales"), QStringLiteral("discount_amount > 0")), 0);

    // A return found with F8: one rice back, refunded in cash.
    const Sale first = m_context->database().sales().select().front();
    answerNextDialog([&](QWidget* dialog) {
        auto* returns = qobject_cast<ReturnDialog*>(dialog);
        ASSERT_NE(returns, nullptr);
        waitForKeyboard(dialog);
        // The number is typed wherever the dialog has put the keyboard by itself. That a sale is
        // then found confirms it was the search field.
        QWidget* field = QApplication::focusWidget();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, first.invoiceNumber);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(returns->sale());
        // value(0) gives null on an empty list, which the next line tests. Row 0 is the rice,
        // scanned first in the twenty sales of the loop.
        auto* quantity = returns->findChildren<QLineEdit*>(QStringLiteral("returnQuantityField")).value(0);
        ASSERT_NE(quantity, nullptr);
        quantity->setFocus();
        QTest::keyClicks(quantity, QStringLiteral("1"));
        auto* reason = returns->findChild<QLineEdit*>(QStringLiteral("returnReasonField"));
        reason->setFocus();
        QTest::keyClicks(reason, QStringLiteral("Sac dechire"));
        QTest::keyClick(reason, Qt::Key_Return);
        waitUntil([&] { return !returns->isVisible(); }, std::chrono::seconds(5));
        // Validation should have closed the dialog. If it has not, it is closed here, so the test
        // goes on and fails on the count of returns instead of being left with an open dialog.
        if (returns->isVisible())
            returns->reject();
    });
    press(Qt::Key_F8);
    EXPECT_EQ(count(QStringLiteral("sale_returns")), 1);
    EXPECT_LE(shownSaleDetails(till), 1);
    // Its confirmation is read above the last sale's detail.
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_TRUE(Notices::current()->message().startsWith(QStringLiteral("Retour ")));
    // Given the notice's own message, noticeOnTop() tests its position alone; the wording was
    // tested just before.
    EXPECT_TRUE(noticeOnTop(Notices::current()->message()));
    clearNotices();

    // The cash close: the counted amount typed, Enter, the summary closed with Enter.
    m_app->router().go(QStringLiteral("/cash"));
    auto* cash = m_app->findChild<CashPage*>();
    ASSERT_NE(cash, nullptr);
    auto* close = cash->findChild<QPushButton*>(QStringLiteral("closeCashButton"));
    // The button may be created after the page itself, so it is looked up again once the wait has
    // succeeded; the pointer found earlier can be null.
    ASSERT_TRUE(waitUntil([&] { return cash->findChild<QPushButton*>(QStringLiteral("closeCashButton")) != nullptr; }));
    close = cash->findChild<QPushButton*>(QStringLiteral("closeCashButton"));
    answerNextDialog([](QWidget* form) {
        waitForKeyboard(form);
        QWidget* field = QApplication::focusWidget();
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->window(), form);
        QTest::keyClicks(field, QStringLiteral("60000"));
        answerNextDialog([](QWidget* summary) {
            EXPECT_EQ(summary->objectName(), QStringLiteral("cashClosedDialog"));
            waitForKeyboard(summary);
            // If nothing has the focus, the key goes to the summary itself.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : summary, Qt::Key_Return);
        });
        QTest::keyClick(field, Qt::Key_Return);
    });
    close->setFocus();
    QTest::keyClick(close, Qt::Key_Space);
    EXPECT_EQ(count(QStringLiteral("cash_sessions"), QStringLiteral("closed_at IS NOT NULL")), 1);
}

TEST_F(CashierDayTest, HeldTicketsByKeyboardAndANewCustomerWithTheNameTyped)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    ASSERT_TRUE(searchHasTheKeyboard(till));
    for (const QString& label : { QStringLiteral("Table 1"), QStringLiteral("Table 2") }) {
        scan(QString::fromLatin1(riceCode));
        // The tickets are held in this order, so the list later shows Table 1 on row 0 and Table 2
        // on row 1.
        answerPrompt(label);
        press(Qt::Key_F6);
        clearNotices();
        m_app->activateWindow();
        ASSERT_TRUE(searchHasTheKeyboard(till));
    }
    ASSERT_EQ(count(QStringLiteral("held_tickets"), QStringLiteral("status = 'held'")), 2);

    // Down marks the second ticket; Delete asks, and abandons it once confirmed; Escape closes.
    size_t left = 0;
    answerNextDialog([&](QWidget* dialog) {
        auto* held = qobject_cast<HeldTicketsDialog*>(dialog);
        ASSERT_NE(held, nullptr);
        waitForKeyboard(dialog);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(held->currentRow(), 1);
        answerNextDialog([](QWidget* confirmation) {
            QTest::mouseClick(confirmation->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        // The shorter list is awaited for up to three seconds before the remaining ticket is read,
        // as the removal may show with a delay.
        waitUntil([&] { return held->tickets().size() == 1; }, std::chrono::seconds(3));
        left = held->tickets().size();
        EXPECT_EQ(held->tickets().front().label, QStringLiteral("Table 1"));
        // With a row gone, the focus may be nowhere; Escape is then sent to the dialog.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
        EXPECT_FALSE(held->isVisible());
    });
    press(Qt::Key_F7);
    // The count started at 0, so 1 also proves that the list opened and its answer ran.
    EXPECT_EQ(left, 1U);
    EXPECT_TRUE(till->cart().empty());

    // A name typed in the customer picker that finds nobody goes to "Nouveau client" with it.
    m_app->activateWindow();
    ASSERT_TRUE(searchHasTheKeyboard(till));
    scan(QString::fromLatin1(riceCode));
    QString offered;
    answerNextDialog([&](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("customerField"));
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Mme Eyenga"));
        // The form is turned down once its name has been read, so it is not submitted. The picker
        // beneath it is closed afterwards, from the inside out.
        answerNextDialog([&](QWidget* form) {
            offered = form->findChild<QLineEdit*>(QStringLiteral("customerNameField"))->text();
            qobject_cast<QDialog*>(form)->reject();
        });
        QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("newCustomerButton")), Qt::LeftButton);
        qobject_cast<QDialog*>(dialog)->reject();
    });
    press(Qt::Key_F4);
    EXPECT_EQ(offered, QStringLiteral("Mme Eyenga"));
}

TEST_F(CashierDayTest, TheHotelsNightsAreNotSoldAtTheShopsTill)
{
    const AppSession& session = m_context->requireSession();
    // The night belongs to the same establishment and its name begins with the text searched for
    // below, so an empty result cannot be put down to a lack of matches.
    ProductsCompanion night = ProductsCompanion::insert(newId(), session.establishment.id, QStringLiteral("Nuitée — Standard"));
    night.sku = QStringLiteral("NUIT-STANDARD");
    night.productType = QStringLiteral("service");
    night.isStockable = false;
    m_context->database().products().insertReturning(night);
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    typeAndWait(till, QStringLiteral("Nuit"));
    EXPECT_TRUE(till->results().empty());
    till->searchField()->clear();
    // The list must have content before it is inspected: over an empty one the loop below would
    // check nothing.
    ASSERT_TRUE(waitUntil([&] { return !till->searching() && !till->results().empty(); }));
    for (const Product& offered : till->results())
        EXPECT_NE(offered.sku.value_or(QString()), QStringLiteral("NUIT-STANDARD"));
    // Nor by its code.
    m_app->activateWindow();
    ASSERT_TRUE(searchHasTheKeyboard(till));
    // A scan puts an article straight into the cart, so keeping the night out of the results would
    // not be enough. It must end with the sentence for a code that finds no article.
    scan(QStringLiteral("NUIT-STANDARD"));
    EXPECT_TRUE(till->cart().empty());
    EXPECT_EQ(noticeText(), QStringLiteral("Aucun article pour « NUIT-STANDARD »."));
}

} // namespace
