// The returns screen and the return dialog over a real installation: the list of a period with
// its total, finding a sale, what the dialog lets through, recording, the detail of one return
// and who may open a new return.

#include "support/database_snapshot.h"
#include "support/fixed_clock.h"
#include "support/fixtures/onboarding_ui_test.h"
#include "support/screenshots.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/inventory/data/inventory_service.h"
#include "features/retail/data/return_service.h"
#include "features/retail/presentation/pages/returns_page.h"
#include "features/retail/presentation/widgets/return_dialog.h"
#include "features/sales/data/sales_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/segmented_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the returns page, the detail of a return and the return dialog as a user would, then
// checks what they show and what the database holds. The fixture signs in, stocks rice and oil,
// and offers sell() and giveBack() to put a sale and its return in place before a widget is built.
// Widgets are reached by object name, and a dialog opened by a click is answered by a function
// registered beforehand. Time comes from a clock fixed at this moment, so the dates and period
// limits expected are exact. Quantities are in thousandths: 3000 is three units.
const QDateTime now(QDate(2026, 3, 20), QTime(10, 0));

class ReturnsPageTest : public OnboardingUiTest
{
protected:
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        installAndSignIn();
        const QString shop = session().establishment.id;
        // The tests here open no cash session, so sales and refunds go through a method that does
        // not affect the cash.
        PaymentMethodsCompanion card = PaymentMethodsCompanion::insert(newId(), shop, QStringLiteral("Carte bancaire"),
                                                                       QStringLiteral("card"));
        card.affectsCash = false;
        m_card = database().paymentMethods().insertReturning(card).id;
        m_rice = addProduct(QStringLiteral("Riz 5 kg"));
        m_oil = addProduct(QStringLiteral("Huile 1 l"));
    }

    const AppSession& session() { return context().requireSession(); }

    QString addProduct(const QString& name)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), session().establishment.id, name);
        values.isStockable = true;
        const QString id = database().products().insertReturning(values).id;
        InventoryService(database()).receive(session(), id, 20000, 400, QStringLiteral("Stock initial"));
        return id;
    }

    // The product must exist, since the result of findById() is read without a test. For example,
    // line(m_oil, 2000, 1500) is two units at 1500, so 3000.
    CartLine line(const QString& productId, qint64 quantity, qint64 unitPrice)
    {
        return { .productId = productId, .name = database().products().findById(productId)->name, .quantity = quantity,
                 .unitPrice = unitPrice, .isStockable = true, .unitCost = 400 };
    }

    // Three units of rice at 1000 and two of oil at 1500, paid by card.
    Sale sell()
    {
        // 3 x 1000 + 2 x 1500 = 6000, the amount of the single payment, so nothing is left owing.
        // The rice comes first, and giveBack() and the tests that read fields by position rely on
        // that order.
        return context().service<SalesService>()
            .checkout(session(), { .lines = { line(m_rice, 3000, 1000), line(m_oil, 2000, 1500) },
                                   .payments = { { .paymentMethodId = m_card, .amount = 6000 } } })
            .sale;
    }

    // Returns part of the first returnable line, the rice of sell(), refunded by card. Calls on
    // one sale add up: 2000 then 1000 takes back the three units sold, and nothing more can
    // follow. A reason is given because the service refuses a blank one.
    SaleReturn giveBack(const Sale& sold, qint64 quantity)
    {
        const ReturnableItem first = context().service<ReturnService>().returnableItems(sold.id).front();
        return context().service<ReturnService>().createReturn(
            session(), { { .saleItemId = first.item.id, .quantity = quantity } }, QStringLiteral("Sac déchiré"), m_card,
            sold.id);
    }

    static QString noticeText()
    {
        NoticeView* notice = Notices::current();
        return notice ? notice->message() : QString();
    }

    // Comparing the whole list checks the number of rows and their order along with the texts.
    static QStringList column(QTableView* table, int column)
    {
        QStringList texts;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            texts << table->model()->index(row, column).data().toString();
        return texts;
    }

    // Without a sale the dialog starts with its search; with one it opens on that sale. It deletes
    // itself once closed, so a test that reads it after closing must do so before events are
    // processed again.
    ReturnDialog* openDialog(const std::optional<QString>& saleId = std::nullopt)
    {
        auto* dialog = new ReturnDialog(context(), saleId, m_window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        QCoreApplication::processEvents();
        return dialog;
    }

    FixedClock m_clock { now };
    QString m_card;
    QString m_rice;
    QString m_oil;
};

TEST_F(ReturnsPageTest, ListsTheReturnsOfThePeriodWithTheirTotal)
{
    // This is 8 February, while the 30 days ending on 20 March begin on 19 February, so this
    // return must not show at first.
    m_clock.fixAt(now.addDays(-40));
    const Sale old = sell();
    giveBack(old, 1000);
    m_clock.fixAt(now);
    const Sale sold = sell();
    const SaleReturn recent = giveBack(sold, 2000);

    auto* page = new ReturnsPage(context());
    host(page, 1200, 600);
    QCoreApplication::processEvents();
    auto* table = page->findChild<QTableView*>(QStringLiteral("returnsTable"));
    auto* heading = page->findChild<QLabel*>(QStringLiteral("returnsHeading"));
    EXPECT_EQ(page->days(), 30);
    EXPECT_EQ(column(table, 0), QStringList { recent.returnNumber });
    // U+202F separates the thousands and U+00A0 stands before the currency; ordinary spaces would
    // not compare equal. The total is two units at 1000. With the old return counted it would read
    // 3 000.
    EXPECT_EQ(heading->text(), QStringLiteral("1 retour(s) — 2\u202F000\u00A0FCFA"));
    EXPECT_EQ(column(table, 1), QStringList { QStringLiteral("20/03/2026 10:00") });
    EXPECT_EQ(column(table, 2), QStringList { sold.invoiceNumber });
    EXPECT_EQ(column(table, 3), QStringList { QStringLiteral("Comptoir") });
    EXPECT_EQ(column(table, 6), QStringList { QStringLiteral("2\u202F000\u00A0FCFA") });
    saveScreenshot(page->window(), QStringLiteral("returns-page-fr.png"));

    auto* period = page->findChild<SegmentedControl*>(QStringLiteral("returnsPeriod"));
    // The third choice reaches back past the 40 days. The older return is expected last, so the
    // newest stand first.
    period->segments().at(2)->click();
    EXPECT_EQ(table->model()->rowCount(), 2);
    EXPECT_EQ(column(table, 2).last(), old.invoiceNumber);
    period->segments().at(0)->click();
    EXPECT_EQ(table->model()->rowCount(), 1);

    // A new return shows without reopening the page.
    giveBack(sold, 1000);
    // The count is awaited rather than read at once, since the page may reload after the service
    // call has returned.
    ASSERT_TRUE(waitUntil([&] { return table->model()->rowCount() == 2; }));

    // Registered before the click, because the click opens the dialog. Row 1 is the earlier of the
    // two returns of the day, the one of two units, pushed down by the newer.
    answerNextDialog([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Retour ") + recent.returnNumber);
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("returnRefunded"))->text(),
                  QStringLiteral("Remboursé : 2\u202F000\u00A0FCFA"));
        EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("returnedItemLine"))->text(), QStringLiteral("2 rendu(s) — remis en stock"));
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("printCreditNoteButton")), nullptr);
        clickButton(dialog, QStringLiteral("closeButton"));
    });
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(1, 0)).center());

    I18n::setCurrent(AppLanguage::en);
    auto* english = new ReturnsPage(context());
    host(english, 1200, 600);
    QCoreApplication::processEvents();
    saveScreenshot(english->window(), QStringLiteral("returns-page-en.png"));
}

TEST_F(ReturnsPageTest, WithoutReturnsThePeriodIsEmpty)
{
    auto* page = new ReturnsPage(context());
    host(page, 900, 500);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("returnsEmpty"))->isVisible());
    EXPECT_NE(page->findChild<QPushButton*>(QStringLiteral("newReturnButton")), nullptr);

    // The rights are narrowed after the first page exists, so a new page is built to see the
    // effect: with viewing alone the button is not created at all, rather than shown disabled.
    narrowSession(context(), { QStringLiteral("retail.view") });
    auto* reader = new ReturnsPage(context());
    host(reader, 900, 500);
    EXPECT_EQ(reader->findChild<QPushButton*>(QStringLiteral("newReturnButton")), nullptr);
}

TEST_F(ReturnsPageTest, TheDetailOffersTheCreditNotePrintOnceSupplied)
{
    // Declared ahead of the dialog because the print function keeps a reference to it. An empty
    // optional differs from any number, so a press that prints nothing fails the last check.
    std::optional<QString> printed;
    context().provide<CreditNotePrinting>([&printed](AppContext&) {
        return std::make_unique<CreditNotePrinting>(
            CreditNotePrinting { .print = [&printed](QWidget*, const SaleReturn& credit) { printed = credit.returnNumber; } });
    });
    const Sale sold = sell();
    const SaleReturn credit = giveBack(sold, 1000);
    // On the stack with m_window as parent: it is destroyed at the end of the test, before the
    // fixture's window, and leaves its parent then, so it is not deleted twice.
    ReturnDetailDialog dialog(context(), { .saleReturn = credit, .sale = sold, .userName = QStringLiteral("Awa Diallo") },
                              m_window.get());
    dialog.show();
    clickButton(&dialog, QStringLiteral("printCreditNoteButton"));
    EXPECT_EQ(printed, credit.returnNumber);
}

TEST(ReturnsPeriod, StartsAtLocalMidnightOfTheFirstDay)
{
    // One day means today alone, from midnight. Thirty days include today, so the start is 29 days
    // back: 20 March less 29 days is 19 February.
    EXPECT_EQ(ReturnsPage::sinceOf(1, QDate(2026, 3, 20)), QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    EXPECT_EQ(ReturnsPage::sinceOf(30, QDate(2026, 3, 20)), QDateTime(QDate(2026, 2, 19), QTime(0, 0)));
    // Zero stands for no lower limit, told by an empty optional rather than by a very old date.
    EXPECT_EQ(ReturnsPage::sinceOf(0, QDate(2026, 3, 20)), std::nullopt);
}

TEST_F(ReturnsPageTest, TheDialogFindsTheSaleValuesTheLinesAndRecords)
{
    const Sale sold = sell();
    giveBack(sold, 3000);  // the rice is all back already

    ReturnDialog* dialog = openDialog();
    auto* search = dialog->findChild<QLineEdit*>(QStringLiteral("returnSearchField"));
    auto* validate = dialog->findChild<QPushButton*>(QStringLiteral("validateReturnButton"));
    EXPECT_FALSE(validate->isEnabled());
    search->setText(QStringLiteral("999"));
    clickButton(dialog, QStringLiteral("returnSearchButton"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("returnMessage"))->text(),
              QStringLiteral("Vente introuvable : saisissez le numéro complet ou ses derniers chiffres."));

    search->setText(sold.invoiceNumber.right(6));
    clickButton(dialog, QStringLiteral("returnSearchButton"));
    ASSERT_TRUE(dialog->sale());
    // Once the sale is found, the search is put away and the earlier message goes with it, so the
    // not-found sentence does not stay beside a valid sale.
    EXPECT_FALSE(search->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->findChild<QLabel*>(QStringLiteral("returnMessage"))->isVisibleTo(dialog));
    const QList<QLineEdit*> quantities = dialog->findChildren<QLineEdit*>(QStringLiteral("returnQuantityField"));
    const QList<QCheckBox*> restock = dialog->findChildren<QCheckBox*>(QStringLiteral("returnRestockBox"));
    ASSERT_EQ(quantities.size(), 2);
    // Fields follow the lines of the sale: 0 is the rice, with nothing left to return, and 1 is
    // the oil. The spent line stays in view but takes no entry.
    EXPECT_FALSE(quantities[0]->isEnabled());
    EXPECT_FALSE(restock[0]->isEnabled());
    EXPECT_TRUE(restock[1]->isChecked());
    EXPECT_EQ(restock[1]->toolTip(), QStringLiteral("Décochez si l'article est abîmé ou périmé."));
    EXPECT_EQ(dialog->findChild<QComboBox*>(QStringLiteral("refundMethodBox"))->currentText(), QStringLiteral("Espèces"));

    quantities[1]->setText(QStringLiteral("abc"));
    EXPECT_TRUE(validate->isEnabled()) << "letters are refused with a sentence, not silently";
    EXPECT_EQ(dialog->currentEstimate(), 0);
    quantities[1]->setText(QStringLiteral("5"));  // more than the 2 sold: the estimate stops there
    EXPECT_EQ(dialog->currentEstimate(), 3000);
    // The decimal comma is read: 1.5 x 1500 = 2 250.
    quantities[1]->setText(QStringLiteral("1,5"));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("returnAmount"))->text(), QStringLiteral("2\u202F250\u00A0FCFA"));
    restock[1]->setChecked(false);
    // Changed from the cash proposed by default, as no cash session has been opened for the
    // refund.
    dialog->findChild<QComboBox*>(QStringLiteral("refundMethodBox"))->setCurrentText(QStringLiteral("Carte bancaire"));
    saveScreenshot(dialog, QStringLiteral("return-dialog-fr.png"));

    // The service has the last word: a blank reason keeps the dialog open with what was typed.
    validate->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Indiquez le motif du retour."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(quantities[1]->text(), QStringLiteral("1,5"));
    clearNotices();

    dialog->findChild<QLineEdit*>(QStringLiteral("returnReasonField"))->setText(QStringLiteral("Bouteille fêlée"));
    // The dialog deletes itself when closed, but Qt leaves that deletion to the event loop. This
    // pointer would turn null if the dialog were already gone, so it is checked before the dialog
    // is read again.
    QPointer<ReturnDialog> watched(dialog);
    validate->click();
    ASSERT_TRUE(watched);
    ASSERT_TRUE(dialog->recorded());
    EXPECT_EQ(dialog->recorded()->totalAmount, 2250);
    EXPECT_EQ(noticeText(), QStringLiteral("Retour ") + dialog->recorded()->returnNumber
                                + QStringLiteral(" enregistré — à rembourser : 2\u202F250\u00A0FCFA"));
    EXPECT_FALSE(dialog->isVisible());
    // The one line kept out of stock is the oil, whose box was unticked. The rice from giveBack()
    // is not counted.
    EXPECT_EQ(count(QStringLiteral("sale_return_items"), QStringLiteral("restocked = 0")), 1);
}

// Quantities that name none, or more than is left: each refused over the dialog with its
// sentence, the dialog open with what was typed, nothing written.
TEST_F(ReturnsPageTest, AQuantityThatIsNoneIsRefusedOverTheDialogWithTheTypingKept)
{
    const Sale sold = sell();
    struct Case {
        const char* typed;
        QString refusal;
    };
    // The two long numbers are refused as invalid, not as exceeding the sale. The last entry is a
    // sound quantity, but 5 is more than the 2 units of oil sold, and its message names the
    // product.
    const std::vector<Case> cases {
        { "abc", QStringLiteral("Quantité invalide.") },
        { "-5", QStringLiteral("La quantité ne peut pas être négative.") },
        { "99999999999", QStringLiteral("Quantité invalide.") },
        { "6001234567890", QStringLiteral("Quantité invalide.") },
        { "5", QStringLiteral("Huile 1 l : on ne peut rendre plus que la quantité vendue restante.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ReturnDialog* dialog = openDialog(sold.id);
        const QList<QLineEdit*> quantities = dialog->findChildren<QLineEdit*>(QStringLiteral("returnQuantityField"));
        ASSERT_EQ(quantities.size(), 2);
        // A valid rice quantity stands beside the faulty one, so an unchanged database also shows
        // that the good line is not recorded on its own.
        quantities[0]->setText(QStringLiteral("1"));
        quantities[1]->setText(QString::fromLatin1(c.typed));
        dialog->findChild<QLineEdit*>(QStringLiteral("returnReasonField"))->setText(QStringLiteral("Bouteille fêlée"));
        const DatabaseSnapshot before = databaseSnapshot(database());
        bool overTheDialog = false;
        const RefusedPress outcome = pressExpectingRefusal(
            dialog, [&] { clickButton(dialog, QStringLiteral("validateReturnButton")); },
            [&] { overTheDialog = Notices::current() && Notices::current()->window() == dialog; });
        EXPECT_EQ(outcome.refusal, std::optional<QString>(c.refusal));
        EXPECT_TRUE(overTheDialog);
        EXPECT_EQ(outcome.kept, outcome.typed);
        EXPECT_EQ(databaseSnapshot(database()), before);
    }
}

TEST_F(ReturnsPageTest, ACancelledSaleIsShownButCannotBeReturned)
{
    const Sale sold = sell();
    context().service<SalesService>().cancel(session(), sold.id, QStringLiteral("Erreur"));
    ReturnDialog* dialog = openDialog(sold.id);
    // A dialog opened on a given sale has no search field at all, unlike one opened empty, where
    // the field exists and is hidden after the search.
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("returnSearchField")), nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("returnMessage"))->text(),
              QStringLiteral("Cette vente est annulée : aucun retour possible."));
    for (QLineEdit* field : dialog->findChildren<QLineEdit*>(QStringLiteral("returnQuantityField")))
        EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("validateReturnButton"))->isEnabled());
    dialog->reject();
}

TEST_F(ReturnsPageTest, TheDialogInEnglish)
{
    const QString customer = database().customers().insertReturning(
        CustomersCompanion::insert(newId(), session().establishment.id, QStringLiteral("Jean Mbarga"))).id;
    // On credit: the whole 2000 is still owed.
    const Sale sold = context().service<SalesService>()
                          .checkout(session(), { .lines = { line(m_rice, 2000, 1000) }, .customerId = customer })
                          .sale;
    I18n::setCurrent(AppLanguage::en);
    ReturnDialog* dialog = openDialog(sold.id);
    dialog->findChildren<QLineEdit*>(QStringLiteral("returnQuantityField")).at(0)->setText(QStringLiteral("1"));
    // One unit at 1000 is less than the 2000 owed, so its whole value comes off the debt.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("returnDeduction"))->text(),
              QStringLiteral("incl. 1\u202F000\u00A0FCFA deducted from the balance due"));
    saveScreenshot(dialog, QStringLiteral("return-dialog-en.png"));
    dialog->reject();
}

} // namespace
