// The purchases list and the new purchase screen: the list's amounts and filters, the cart with
// its totals, saving, the search's sequence, and the screenshots.

#include "purchases_ui_test.h"

#include "support/screenshots.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/purchases/presentation/pages/new_purchase_page.h"
#include "features/purchases/presentation/pages/purchases_page.h"
#include "features/purchases/presentation/widgets/purchase_detail_dialog.h"

#include "core/database/generated/purchase_tables.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"

#include <QApplication>
#include <QRegion>
#include <QCheckBox>
#include <QComboBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace {

// Adds to the shared purchase fixture the two helpers its tests lean on: one opens the new
// purchase screen ready for use, the other writes amounts as the session shows them.
class PurchasePagesTest : public PurchasesUiTest
{
protected:
    // Returns once the opening search has been shown. The products come back through the event
    // loop, so a test that read results() straight after construction would find them empty. The
    // check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
    NewPurchasePage* openNew()
    {
        auto* page = showPage(new NewPurchasePage(context()));
        EXPECT_TRUE(waitUntil([page] { return page->searchesShown() > 0; }));
        return page;
    }

    // Expected amounts go through the same formatter as the widgets, with the same session, so the
    // tests do not spell out separators or a currency sign.
    QString money(qint64 amount) { return formatMoney(&session(), amount); }
};

// The remainder is what was received, less what was returned, less what was paid. A positive
// result is a debt, a negative one an advance, zero a dash; a cancelled order shows a dash
// whatever its amounts.
TEST_F(PurchasePagesTest, TheRemainderColumnShowsDebtsAdvancesAndSettledOrders)
{
    Purchase row;
    row.status = QStringLiteral("received");
    struct Case {
        qint64 received, returned, paid;
        QString status;
        QString text;
    };
    // Worked through: 50000 − 10000 − 40000 = 0 gives the dash; 0 − 0 − 20000 = −20000 is shown as
    // an advance of 20000, without its sign; 30000 − 0 − 10000 leaves 20000 to pay. The last row
    // would owe 30000 if its status were not cancelled.
    const Case cases[] = {
        { 50000, 10000, 40000, QStringLiteral("received"), QStringLiteral("—") },
        { 0, 0, 20000, QStringLiteral("ordered"), QStringLiteral("Avance ") + money(20000) },
        { 30000, 0, 10000, QStringLiteral("partially_received"), money(20000) },
        { 30000, 0, 0, QStringLiteral("cancelled"), QStringLiteral("—") },
    };
    // One row serves each case in turn. The three amounts and the status are all set again each
    // time, so nothing carries over from the case before; a new input to the text must be reset
    // here too.
    for (const Case& c : cases) {
        row.receivedAmount = c.received;
        row.returnedAmount = c.returned;
        row.paidAmount = c.paid;
        row.status = c.status;
        EXPECT_EQ(purchaseRemainderText(&session(), row), c.text);
    }
}

TEST_F(PurchasePagesTest, TheListFiltersByStatusAndSupplierAndScreenshots)
{
    // The first order stays to be received and the second is received at once. The status filter
    // below needs this difference to tell them apart.
    orderOfTenThousand();
    orderOfTenThousand(true);
    const QString other = suppliers().create(session(), { .name = QStringLiteral("Sans achat") }).id;
    // The page is built after the language is set, so each picture shows a screen made entirely in
    // its own language.
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        auto* page = showPage(new PurchasesPage(context(), std::nullopt));
        EXPECT_EQ(page->rows().size(), 2u);
        saveScreenshot(page, language == AppLanguage::fr ? QStringLiteral("purchases_fr.png") : QStringLiteral("purchases_en.png"));
    }
    // Back to French before the page under test is built: the chip texts expected further down are
    // French.
    I18n::setCurrent(AppLanguage::fr);
    auto* page = showPage(new PurchasesPage(context(), std::nullopt));
    // Segments are picked by position: 3 keeps the received orders and 0 shows them all. Adding or
    // moving a status in the filter shifts these numbers.
    page->statusFilter()->segments()[3]->click();
    // Fatal on purpose, since the next line reads the first row.
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows()[0].purchase.status, QStringLiteral("received"));
    page->statusFilter()->segments()[0]->click();
    EXPECT_EQ(page->rows().size(), 2u);
    // Typing is searched once it stops.
    QTest::keyClicks(page->searchField(), QStringLiteral("000002"));
    // The list still holds both rows when the keys have been sent, so the count is polled until
    // the delayed search has run and left one.
    EXPECT_TRUE(waitUntil([page] { return page->rows().size() == 1u; }));

    // The spy is attached before either click and records the signals in order, hence index 0 for
    // the new purchase and 1 for the reorder screen.
    QSignalSpy navigation(page, &PurchasesPage::navigationRequested);
    page->newButton()->click();
    page->reorderButton()->click();
    EXPECT_EQ(navigation.at(0).at(0).toString(), QStringLiteral("/purchases/new"));
    EXPECT_EQ(navigation.at(1).at(0).toString(), QStringLiteral("/purchases/reorder"));

    // This supplier has no purchase, so the list is empty and the chip is expected to carry an
    // ellipsis in place of the name. The supplier with orders, tried next, is shown by name.
    auto* filtered = showPage(new PurchasesPage(context(), other));
    EXPECT_TRUE(filtered->showsEmptyState());
    EXPECT_EQ(filtered->supplierChipText(), QStringLiteral("Fournisseur : …"));
    auto* own = showPage(new PurchasesPage(context(), m_supplier));
    EXPECT_EQ(own->supplierChipText(), QStringLiteral("Fournisseur : Brasseries du Cameroun"));

    // The rights are narrowed before the page is built. The pages opened earlier in the test were
    // made with the administrator's rights.
    narrowSessionTo({ QStringLiteral("purchases.view") });
    auto* reader = showPage(new PurchasesPage(context(), std::nullopt));
    // A button the user has no right to is not created at all, so its accessor returns null
    // instead of a disabled button. Code that uses newButton() has to allow for that.
    EXPECT_EQ(reader->newButton(), nullptr);
    EXPECT_NE(reader->reorderButton(), nullptr);
}

// Follows one line of the cart from the product being added to the order being refused. The labels
// are read right after each change without waiting, so the totals must be worked out in the same
// call that changes the text.
TEST_F(PurchasePagesTest, TheCartComputesLineAndOrderTotals)
{
    // A third product that the search must leave out: the type "service" also makes addProduct()
    // mark it as not stockable, which leaves rice and oil in the results.
    addProduct(QStringLiteral("Livraison"), 500, QStringLiteral("service"));
    NewPurchasePage* page = openNew();
    // Service products are never offered.
    EXPECT_EQ(page->results().size(), 2u);
    // An empty cart has a total of zero, not a dash, and still cannot be saved.
    EXPECT_EQ(page->totalLabel()->text(), QStringLiteral("TOTAL  ") + money(0));
    EXPECT_FALSE(page->saveButton()->isEnabled());

    const Product rice = *db().products().findById(m_rice);
    page->add(rice);
    page->add(rice);
    // The same product again is one more on its line, as a second scan of it is.
    ASSERT_EQ(page->lines().size(), 1u);
    EXPECT_EQ(page->lines()[0].quantity->text(), QStringLiteral("2"));
    // The cost starts from the product's purchase price, written in bare digits so that it can be
    // edited as it stands.
    EXPECT_EQ(page->lines()[0].cost->text(), QStringLiteral("2500"));
    EXPECT_TRUE(page->saveButton()->isEnabled());

    struct Case {
        QString quantity, cost, line, total;
    };
    // The line and the order follow different rules. 1,5 × 1000 gives 1500, and 0,333 × 10 = 3,33
    // is rounded to 3. A zero quantity or a negative cost can still be multiplied on its line (2 ×
    // −5 = −10), but makes the order's total a dash. Text that is no number gives a dash in both
    // places. A cost of 0 is accepted, as for goods given free.
    const Case cases[] = {
        { QStringLiteral("1,5"), QStringLiteral("1000"), money(1500), money(1500) },
        { QStringLiteral("0,333"), QStringLiteral("10"), money(3), money(3) },
        { QStringLiteral("0"), QStringLiteral("1000"), money(0), QStringLiteral("—") },
        { QStringLiteral("2"), QStringLiteral("-5"), money(-10), QStringLiteral("—") },
        { QStringLiteral("2"), QStringLiteral("abc"), QStringLiteral("—"), QStringLiteral("—") },
        { QStringLiteral("2"), QStringLiteral("0"), money(0), money(0) },
    };
    for (const Case& c : cases) {
        // Names the figures of the current case in a failure, since the checks of all cases share
        // the same lines.
        SCOPED_TRACE((c.quantity + QStringLiteral(" × ") + c.cost).toStdString());
        page->lines()[0].quantity->setText(c.quantity);
        page->lines()[0].cost->setText(c.cost);
        EXPECT_EQ(page->lines()[0].total->text(), c.line);
        EXPECT_EQ(page->totalLabel()->text(), QStringLiteral("TOTAL  ") + c.total);
    }
    // Amounts are held in the currency's smallest unit: 1999 in euros is written 19,99, with a
    // comma.
    EXPECT_EQ(NewPurchasePage::costText(1999, Currency::of(QStringLiteral("EUR"))), QStringLiteral("19,99"));

    // Without a supplier the notice says so, even with an invalid line.
    page->lines()[0].quantity->setText(QStringLiteral("0"));
    // Two things are wrong here, the missing supplier and the zero quantity. The supplier is
    // checked first, and one notice is shown for it.
    page->submit();
    EXPECT_EQ(noticeText(), QStringLiteral("Choisissez un fournisseur."));
    // Empties the notice so that the text read next can only come from the second submit.
    clearNotices();
    page->selectSupplier(m_supplier);
    page->submit();
    EXPECT_EQ(noticeText(), QStringLiteral("Les quantités doivent être positives."));
    // Neither refusal may leave a purchase behind, so the table is still empty after both.
    EXPECT_EQ(count(QStringLiteral("purchases")), 0);
}

// Each bad figure has its own sentence, and a refusal must change nothing: both lines stay, the
// typed text stays, and no purchase is written.
TEST_F(PurchasePagesTest, AFigureThatDoesNotReadIsRefusedOnItsLineWithItsSentence)
{
    // A barcode read by a scanner while the cursor stands in the quantity. It is a well-formed
    // whole number, so the range has to refuse it, not the parsing.
    const QString scan = QStringLiteral("6151100000019");
    struct Case {
        QString quantity, cost, refusal;
    };
    // Covers signs, words, sizes and zero for the quantity, then signs and words for the cost.
    // 99999999999 in thousandths is about 10^14 and would still fit in a qint64, so the limit
    // expected here lies well below overflow.
    const Case cases[] = {
        { QStringLiteral("-5"), QStringLiteral("2500"), QStringLiteral("La quantité ne peut pas être négative.") },
        { QStringLiteral("abc"), QStringLiteral("2500"), QStringLiteral("Quantité invalide.") },
        { QStringLiteral("99999999999"), QStringLiteral("2500"), QStringLiteral("Quantité invalide.") },
        { scan, QStringLiteral("2500"), QStringLiteral("Quantité invalide.") },
        { QStringLiteral("0"), QStringLiteral("2500"), QStringLiteral("Les quantités doivent être positives.") },
        { QStringLiteral("2"), QStringLiteral("-5"), QStringLiteral("Le montant ne peut pas être négatif.") },
        { QStringLiteral("2"), QStringLiteral("deux mille"), QStringLiteral("Montant invalide.") },
    };
    NewPurchasePage* page = openNew();
    page->selectSupplier(m_supplier);
    page->add(*db().products().findById(m_rice));
    // The faulty line is the second one, behind a valid one, so a check that stopped at the first
    // line would let these cases through.
    page->add(*db().products().findById(m_oil));
    // The reference is kept for the whole loop. It holds because the loop adds no line and a
    // refused submit leaves the list as it was.
    const NewPurchasePage::Line& oil = page->lines()[1];
    for (const Case& c : cases) {
        SCOPED_TRACE((c.quantity + QStringLiteral(" × ") + c.cost).toStdString());
        // Several cases expect the same sentence. Without this, a notice left by the case before
        // could pass for an answer to the current one.
        clearNotices();
        // Typed as a person would: the sign is kept, not dropped on the way.
        oil.quantity->clear();
        QTest::keyClicks(oil.quantity, c.quantity);
        // keyClicks() adds to the text already in the field, so the previous cost has to go first.
        oil.cost->clear();
        QTest::keyClicks(oil.cost, c.cost);
        // Checked before submitting: a field that swallowed the minus sign would turn −5 into an
        // acceptable 5.
        EXPECT_EQ(oil.quantity->text(), c.quantity);
        page->submit();
        EXPECT_EQ(noticeText(), c.refusal);
        EXPECT_EQ(page->lines().size(), 2u);
        EXPECT_EQ(page->lines()[1].quantity->text(), c.quantity);
        EXPECT_EQ(page->lines()[1].cost->text(), c.cost);
        EXPECT_EQ(count(QStringLiteral("purchases")), 0);
    }
}

// A scanner behaves as a keyboard that types the code and presses Enter, so the focus has to be
// back in the search field after each action on the screen, or the code ends up in another field.
TEST_F(PurchasePagesTest, TheKeyboardStaysInTheSearchForTheScans)
{
    // The rice gets a barcode of its own here, since the fixture's products are made without one.
    ProductsCompanion code;
    code.barcode = QStringLiteral("6151100000019");
    db().products().update(code, QStringLiteral("id = ?"), { m_rice });
    NewPurchasePage* page = openNew();
    m_window->activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active. Without
    // this wait the focus checks below could fail for reasons outside the page.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    // Plays one scan, and first waits for the focus to reach the search. It returns a bool so the
    // caller can stop with ASSERT_TRUE, and a failure names the widget that holds the keyboard
    // instead.
    auto scanned = [&] {
        if (!waitUntil([&] { return QApplication::focusWidget() == page->searchField(); })) {
            QWidget* focused = QApplication::focusWidget();
            ADD_FAILURE() << "the keyboard is in " << (focused ? focused->metaObject()->className() : "nothing") << " "
                          << (focused ? focused->objectName().toStdString() : std::string());
            return false;
        }
        // The keys go to whichever widget has the focus, as a real scanner's would, and not to the
        // search field by name.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("6151100000019"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return true;
    };
    // The first scan lands, on a screen just opened.
    ASSERT_TRUE(scanned());
    ASSERT_EQ(page->lines().size(), 1u);
    EXPECT_EQ(page->lines()[0].product.id, m_rice);

    // A supplier picked, then one created with « + » and Enter: the next scan lands too.
    page->supplierField()->setFocus(Qt::MouseFocusReason);
    // The answer is registered before the click that opens the dialog, because the supplier field
    // is read as soon as that click returns.
    answerNextDialog([](QWidget* modal) {
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("supplierName"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("Cimencam"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    page->newSupplierButton()->click();
    EXPECT_EQ(page->supplierField()->currentText(), QStringLiteral("Cimencam"));
    // The focus has been through the supplier list and a dialog since the first scan. The second
    // one must still raise the same line to 2.
    ASSERT_TRUE(scanned());
    EXPECT_EQ(page->lines()[0].quantity->text(), QStringLiteral("2"));
}

// Leaving the screen is reported by a signal, so the page stays alive here and one test can cancel
// three times: with nothing entered, with a refusal, and with an agreement.
TEST_F(PurchasePagesTest, CancellingAPurchaseWithLinesAsksFirst)
{
    NewPurchasePage* page = openNew();
    QSignalSpy navigation(page, &NewPurchasePage::navigationRequested);
    // Nothing typed: nothing to lose, nothing asked.
    page->cancel();
    ASSERT_EQ(navigation.size(), 1);

    page->add(*db().products().findById(m_rice));
    page->add(*db().products().findById(m_oil));
    // Declared outside the callback, which fills it while the dialog is open; it stays empty if no
    // question is asked, and the comparison below then fails.
    QString asked;
    answerNextDialog([&](QWidget* modal) {
        asked = modal->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text();
        qobject_cast<QDialog*>(modal)->reject();
    });
    page->findChild<QPushButton*>(QStringLiteral("cancelPurchaseButton"))->click();
    EXPECT_EQ(asked, QStringLiteral("Les lignes saisies seront perdues."));
    // Still the one navigation of the empty cart: turning the question down keeps the user on the
    // screen with both lines intact.
    EXPECT_EQ(navigation.size(), 1);
    EXPECT_EQ(page->lines().size(), 2u);

    answerNextDialog([](QWidget* modal) { modal->findChild<QPushButton*>(QStringLiteral("okButton"))->click(); });
    page->cancel();
    ASSERT_EQ(navigation.size(), 2);
    EXPECT_EQ(navigation.at(1).at(0).toString(), QStringLiteral("/purchases"));
}

// Compares the height of the fields in a cart of one line with that in a cart of ten. The scroll
// area must take the overflow while the fields keep their height.
TEST_F(PurchasePagesTest, TenLinesScrollAt1366By768InsteadOfBeingSqueezed)
{
    // The size is set before the page opens, so the reference height is measured at the same
    // window size as the ten lines.
    m_window->resize(1366, 768);
    NewPurchasePage* page = openNew();
    page->selectSupplier(m_supplier);
    page->add(*db().products().findById(m_rice));
    // The height a line's fields take when there is room.
    ASSERT_TRUE(waitUntil([&] { return page->lines()[0].quantity->height() >= page->lines()[0].quantity->sizeHint().height(); }));
    // The reference for the later comparison, taken once the layout has given the field at least
    // its preferred height. Read too early, it could be a height from before the layout ran.
    const int roomy = page->lines()[0].quantity->height();
    // Nine more products, Article 01 to Article 09, join the rice to make ten lines. Different
    // products are needed because adding the same one again raises its quantity and makes no new
    // line.
    for (int i = 1; i <= 9; ++i)
        page->add(*db().products().findById(addProduct(QStringLiteral("Article %1").arg(i, 2, 10, QLatin1Char('0')), 100 * i)));
    ASSERT_EQ(page->lines().size(), 10u);
    const auto roomyLines = [&] {
        return std::all_of(page->lines().begin(), page->lines().end(), [&](const NewPurchasePage::Line& line) {
            return line.quantity->height() == roomy && line.cost->height() == roomy;
        });
    };
    // Polled, because new heights are applied when the event loop runs the layout. The match is
    // exact, so a loss of one pixel on any line fails.
    EXPECT_TRUE(waitUntil(roomyLines));
    QScrollBar* bar = page->linesScroll()->verticalScrollBar();
    // A maximum above zero means the lines are taller than the area that shows them.
    EXPECT_GT(bar->maximum(), 0);
    // The bottom card stays on screen, under the lines.
    EXPECT_TRUE(page->saveButton()->isVisible());
    // isVisible() is also true for a widget that lies beyond the window's edge, so the button's
    // bottom edge is converted to window coordinates and compared with the height.
    EXPECT_LE(page->saveButton()->mapTo(m_window.get(), QPoint(0, page->saveButton()->height())).y(), m_window->height());
    saveScreenshot(m_window.get(), QStringLiteral("new_purchase_ten_lines_1366x768.png"));
    // The last line is below the fold, and can be scrolled into view.
    QLineEdit* last = page->lines().back().quantity;
    EXPECT_TRUE(last->visibleRegion().isEmpty());
    // Brings the last field into view by moving the bar, which is why the bar's value must have
    // left zero and the field must now have a visible region.
    page->linesScroll()->ensureWidgetVisible(last);
    EXPECT_GT(bar->value(), 0);
    EXPECT_FALSE(last->visibleRegion().isEmpty());
}

TEST_F(PurchasePagesTest, SavingWithReceiptCreatesAReceivedOrderAndOpensIt)
{
    NewPurchasePage* page = openNew();
    // These pages are filled for the pictures and never submitted, so the purchase saved further
    // down is the one row in the table.
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        auto* shot = showPage(new NewPurchasePage(context()));
        ASSERT_TRUE(waitUntil([shot] { return shot->searchesShown() > 0; }));
        shot->selectSupplier(m_supplier);
        shot->add(*db().products().findById(m_rice));
        shot->add(*db().products().findById(m_oil));
        saveScreenshot(shot, language == AppLanguage::fr ? QStringLiteral("new_purchase_fr.png")
                                                         : QStringLiteral("new_purchase_en.png"));
    }
    I18n::setCurrent(AppLanguage::fr);
    // A new page, opened after the return to French, for the part of the test that saves and
    // compares texts.
    page = openNew();
    page->selectSupplier(m_supplier);
    page->add(*db().products().findById(m_rice));
    page->lines()[0].quantity->setText(QStringLiteral("2"));
    // The spaces are there to be trimmed: the stored reference must be F-778 alone.
    page->invoiceField()->setText(QStringLiteral(" F-778 "));
    page->setDueDate(QDate(2026, 6, 30));
    EXPECT_EQ(page->saveButton()->text(), QStringLiteral("Enregistrer et réceptionner"));
    page->receiveNowBox()->setChecked(false);
    // The button's label follows the box, so the user sees before saving whether the stock will
    // move. The box is ticked again afterwards because the rest of the test needs the receipt.
    EXPECT_EQ(page->saveButton()->text(), QStringLiteral("Enregistrer la commande"));
    page->receiveNowBox()->setChecked(true);

    QSignalSpy navigation(page, &NewPurchasePage::navigationRequested);
    QString opened;
    answerNextDialog([&](QWidget* modal) {
        auto* detail = qobject_cast<PurchaseDetailDialog*>(modal);
        // A failed ASSERT leaves only this callback, not the test. The status then stays empty and
        // the wait further down reports it.
        ASSERT_NE(detail, nullptr);
        opened = detail->detail()->purchase.status;
        detail->accept();
    });
    page->submit();
    EXPECT_EQ(noticeText(), QStringLiteral("Achat enregistré et stock mis à jour."));
    // One navigation back to the list, in the same call as the save.
    ASSERT_EQ(navigation.size(), 1);
    EXPECT_EQ(navigation.at(0).at(0).toString(), QStringLiteral("/purchases"));
    // The detail may open after submit() has returned, so the test waits for the callback to have
    // filled the status.
    EXPECT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringLiteral("received"));
    const std::vector<Purchase> stored = db().purchases().select();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].supplierInvoiceRef, QStringLiteral("F-778"));
    // 2 units × 2500 = 5000.
    EXPECT_EQ(stored[0].totalAmount, 5000);
    EXPECT_EQ(stored[0].dueDate->date(), QDate(2026, 6, 30));
}

TEST_F(PurchasePagesTest, WithoutValidateRightTheOrderStaysToReceive)
{
    // Without the right to validate there is no box for receiving at once, and without the right
    // to create suppliers there is no button for it. Both are missing from the page, not greyed.
    narrowSessionTo({ QStringLiteral("purchases.view"), QStringLiteral("purchases.create") });
    NewPurchasePage* page = openNew();
    EXPECT_EQ(page->receiveNowBox(), nullptr);
    EXPECT_EQ(page->newSupplierButton(), nullptr);
    EXPECT_EQ(page->saveButton()->text(), QStringLiteral("Enregistrer la commande"));
    page->selectSupplier(m_supplier);
    page->add(*db().products().findById(m_oil));
    bool opened = false;
    // The saved order opens in a dialog here too; the flag shows that it did, and accepting it
    // closes it.
    answerNextDialog([&](QWidget* modal) {
        opened = true;
        qobject_cast<QDialog*>(modal)->accept();
    });
    page->submit();
    EXPECT_EQ(noticeText(), QStringLiteral("Commande enregistrée."));
    // The same submit() that receives the goods for a user with the right leaves the order as
    // "ordered" here.
    EXPECT_EQ(db().purchases().select().at(0).status, QStringLiteral("ordered"));
    EXPECT_TRUE(waitUntil([&] { return opened; }));
}

// Searches run in the background and may finish out of order. Each carries a number, and an answer
// to a request older than the one on show must not replace it.
TEST_F(PurchasePagesTest, AnOlderSearchAnswerArrivingLastIsDropped)
{
    NewPurchasePage* page = openNew();
    const int before = page->searchesShown();
    QTest::keyClicks(page->searchField(), QStringLiteral("Hu"));  // two requests
    ASSERT_TRUE(waitUntil([&] { return page->searchesShown() > before; }));
    // Holds whichever of the two answers has arrived, for "H" or for "Hu": the oil's name contains
    // the letter and the rice's does not.
    ASSERT_EQ(page->results().size(), 1u);
    // A late answer of an earlier request (every product) changes nothing.
    page->deliverSearch(1, { *db().products().findById(m_rice), *db().products().findById(m_oil) });
    // Request 1 came before the two typed letters. Had its answer been accepted, both products
    // would be back in the list, and Enter would no longer have a single result to add.
    ASSERT_EQ(page->results().size(), 1u);
    EXPECT_EQ(page->results()[0].id, m_oil);
    // Enter adds the only result.
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    ASSERT_EQ(page->lines().size(), 1u);
    EXPECT_TRUE(page->resultsList()->item(0)->data(Qt::UserRole).toBool());
}

// Here the dialog is closed with its save button, where the keyboard test presses Enter in the
// name field. Either way the new supplier must be selected without a further step.
TEST_F(PurchasePagesTest, ASupplierCreatedFromTheScreenIsChosenAtOnce)
{
    NewPurchasePage* page = openNew();
    answerNextDialog([](QWidget* modal) {
        auto* form = modal->findChild<QLineEdit*>(QStringLiteral("supplierName"));
        ASSERT_NE(form, nullptr);
        form->setText(QStringLiteral("Cimencam"));
        modal->findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
    });
    page->newSupplierButton()->click();
    EXPECT_EQ(page->supplierField()->currentText(), QStringLiteral("Cimencam"));
}

// Closing the screen while searches are under way must not let an answer reach a page that no
// longer exists, nor the page opened after it.
TEST_F(PurchasePagesTest, SearchAnswersAfterTheScreenClosedAreIgnored)
{
    auto* page = new NewPurchasePage(context());
    QTest::keyClicks(page->searchField(), QStringLiteral("Riz"));
    // The opening search and one per letter are running or waiting to answer: an answer comes back
    // only through the event loop, which has not run since.
    EXPECT_EQ(page->searchesShown(), 0);
    // A QPointer turns null when its object is destroyed, so these can be looked at after the page
    // is gone, which plain pointers could not.
    QList<QPointer<QFutureWatcherBase>> searches;
    for (QFutureWatcherBase* search : page->findChildren<QFutureWatcherBase*>())
        searches << search;
    // One search from opening the page and one for each of R, i and z.
    EXPECT_EQ(searches.size(), 4);
    delete page;
    // The screen took its searches along, each one waited for: none is left to answer.
    for (const QPointer<QFutureWatcherBase>& search : searches)
        EXPECT_TRUE(search.isNull());
    // Delivers whatever was still queued. An answer addressed to the deleted page would surface
    // here.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    // The next screen gets its own answer, and only that one.
    NewPurchasePage next(context());
    ASSERT_TRUE(waitUntil([&] { return next.searchesShown() > 0; }));
    // One more turn of the event loop gives a stray answer the chance to arrive before the count
    // is read.
    QApplication::processEvents();
    EXPECT_EQ(next.searchesShown(), 1);
}

} // namespace
