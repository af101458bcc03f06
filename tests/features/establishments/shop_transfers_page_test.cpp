// The transfers screen over a real installation with two shops: the history with its incoming
// and outgoing rows, receiving from a row, sending through the dialog (a quantity above the stock
// sent as typed or refused over the dialog, never lowered), in both languages.

#include "support/fixtures/onboarding_ui_test.h"

#include "support/screenshots.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/establishments/establishment_service.h"
#include "features/establishments/shop_transfer_service.h"
#include "features/establishments/shop_transfers_page.h"
#include "features/inventory/data/inventory_service.h"
#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/watched_query.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/status_chip.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Gives an empty string when no notice is up, so comparing it with an expected sentence fails the
// check instead of dereferencing null.
QString noticeText()
{
    NoticeView* notice = Notices::current();
    return notice ? notice->message() : QString();
}

// One fixture serves two suites. The TEST_P tests run once per language; the TEST_F tests reach
// the same class through the alias ShopTransfersScreenTest and run once. GetParam() only works in
// a parameterised test, so suffix() must not be called from the TEST_F ones.
class ShopTransfersPageTest : public OnboardingUiTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    // The base set-up has to come first, then the sign-in, since every later step needs the
    // session it returns. The shop then holds 10 units of rice, 3.5 of oil and no salt.
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        m_main = installAndSignIn();
        m_north = context().service<EstablishmentService>().create(m_main, QStringLiteral("Boutique Nord"), QString(),
                                                                   QString(), false);
        // The second session is a copy of the first with only the shop replaced: the same user
        // acts for both shops, which lets a test send goods in either direction.
        m_northSession = m_main;
        m_northSession.establishment = m_north;
        m_rice = addProduct(m_main, QStringLiteral("Riz parfumé 5 kg"), 10000);
        m_oil = addProduct(m_main, QStringLiteral("Huile de palme 1 L"), 3500);
        // A product without stock, there to show that the send dialog leaves it out.
        addProduct(m_main, QStringLiteral("Sel fin"), 0);
    }

    // Quantities are whole thousandths of a unit: 10000 is 10 units and 3500 is 3.5. The stock
    // comes in through a real receipt rather than a written balance.
    QString addProduct(const AppSession& session, const QString& name, qint64 stock)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), session.establishment.id, name);
        values.purchasePrice = 1500;
        const QString id = database().products().insertReturning(values).id;
        // With a stock of zero nothing is received, so the product exists without any receipt
        // behind it.
        if (stock > 0)
            context().service<InventoryService>().receive(session, id, stock, 1500, QString());
        return id;
    }

    ShopTransfersPage* showPage()
    {
        auto* page = new ShopTransfersPage(context());
        host(page, 900, 520);
        // The page loads its history after it is built; reading transfers() before this wait could
        // see an empty list.
        EXPECT_TRUE(waitUntil([page] { return !page->isLoading(); }));
        return page;
    }

    // Keeps the screenshots of the two languages in separate files.
    static QString suffix() { return GetParam() == AppLanguage::en ? QStringLiteral("en") : QStringLiteral("fr"); }

    AppSession m_main;
    AppSession m_northSession;
    // Kept whole rather than as an id, because the expected titles need its name and the dialog
    // takes the establishment itself.
    Establishment m_north;
    QString m_rice;
    QString m_oil;
};

// The lambda replaces the numeric index in the test names with French or English, so a failure
// names its language.
INSTANTIATE_TEST_SUITE_P(Languages, ShopTransfersPageTest, ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return info.param == AppLanguage::en ? "English" : "French"; });

TEST_P(ShopTransfersPageTest, ListsBothDirectionsAndReceivesAnIncomingTransfer)
{
    // Set before the page is built; the expected texts below are picked from the same parameter.
    I18n::setCurrent(GetParam());
    ShopTransferService& transfers = context().service<ShopTransferService>();
    // The outgoing transfer: 2.5 of the 10 rice and 1 of the 3.5 oil leave the main shop.
    transfers.send(m_main, { { m_rice, 2500 }, { m_oil, 1000 } }, m_north.id);
    const QString beans = addProduct(m_northSession, QStringLiteral("Haricots rouges"), 8000);
    // The incoming one is sent by the other shop's session and from its own product. It is sent
    // second, which the order checked below relies on.
    const QString incoming = transfers.send(m_northSession, { { beans, 3000 } }, m_main.establishment.id);

    ShopTransfersPage* page = showPage();
    ASSERT_EQ(page->transfers().size(), 2u);
    // Newest first: the transfer sent last is at index 0, and the titles follow the same order.
    EXPECT_EQ(page->transfers()[0].id, incoming);
    const QList<QLabel*> titles = page->findChildren<QLabel*>(QStringLiteral("transferTitle"));
    ASSERT_EQ(titles.size(), 2);
    const bool english = GetParam() == AppLanguage::en;
    // An incoming transfer still on its way does not read as received.
    EXPECT_EQ(titles[0]->text(), (english ? QStringLiteral("Coming from ") : QStringLiteral("En provenance de ")) + m_north.name);
    EXPECT_EQ(titles[1]->text(), (english ? QStringLiteral("Sent to ") : QStringLiteral("Envoyé à ")) + m_north.name);
    // Only the incoming transfer in transit can be received here.
    ASSERT_TRUE(page->receiveButton(incoming));
    // The outgoing transfer is in transit too, so a count of one proves that being on the way is
    // not enough to get the button.
    EXPECT_EQ(page->findChildren<QPushButton*>(QStringLiteral("receiveButton")).size(), 1);
    ASSERT_TRUE(page->sendButton());
    saveScreenshot(page, QStringLiteral("shop-transfers-") + suffix() + QStringLiteral(".png"));

    // The notice is read straight after the click, so the receipt must be finished by the time the
    // click returns. Only the refreshed list is waited for.
    page->receiveButton(incoming)->click();
    EXPECT_EQ(noticeText(), english ? QStringLiteral("Goods entered into stock.") : QStringLiteral("Marchandise entrée en stock."));
    ASSERT_TRUE(waitUntil([page] { return !page->isLoading(); }));
    EXPECT_EQ(page->transfers()[0].status, QStringLiteral("received"));
    // Once received, the row no longer offers its button, so the same goods cannot be entered
    // twice from here.
    EXPECT_FALSE(page->receiveButton(incoming));
    QStringList chips;
    for (StatusChip* chip : page->findChildren<StatusChip*>(QStringLiteral("transferStatus")))
        if (!chip->isHidden())  // the rows replaced are hidden until deleted
            chips << chip->text();
    // Only the received row changes its chip; the outgoing transfer stays on the way until the
    // other shop receives it.
    EXPECT_EQ(chips, english ? QStringList({ QStringLiteral("Received"), QStringLiteral("On the way") })
                             : QStringList({ QStringLiteral("Réceptionné"), QStringLiteral("En route") }));
    QStringList shownTitles;
    for (QLabel* title : page->findChildren<QLabel*>(QStringLiteral("transferTitle")))
        if (!title->isHidden())
            shownTitles << title->text();
    // The title changes with the status, from coming to received. value(0) gives an empty string
    // if no title is visible, which fails the check without an out-of-range access.
    EXPECT_EQ(shownTitles.value(0), (english ? QStringLiteral("Received from ") : QStringLiteral("Reçu de ")) + m_north.name);
}

// Drives the dialog alone, without the page or the service behind its send button, so what is
// checked is how typed text becomes quantities.
TEST_P(ShopTransfersPageTest, TheSendDialogKeepsQuantitiesAsTyped)
{
    I18n::setCurrent(GetParam());
    // No owner is passed to the query, so the unique_ptr is what deletes it.
    const std::unique_ptr<WatchedQuery> query(context().service<InventoryService>().watchStock(m_main.establishment.id, nullptr));
    std::vector<StockRow> stock;
    // Leaves rice and oil; the salt, at zero, is dropped here by the test because the dialog is
    // given its rows ready made.
    for (StockRow& row : InventoryService::stockRowsOf(*query))
        if (row.quantity > 0)
            stock.push_back(row);
    SendTransferDialog dialog({ m_north }, stock, m_window.get());
    dialog.show();
    EXPECT_EQ(dialog.destination(), m_north.id);
    // With nothing typed there is nothing to send, so the button starts disabled.
    EXPECT_FALSE(dialog.sendButton()->isEnabled());
    ASSERT_TRUE(dialog.quantityField(m_rice) && dialog.quantityField(m_oil));

    // The steps build on one another: expected is the whole map after the step, not just the entry
    // of the product typed in.
    struct Typed {
        QString productId;
        const char* text;
        std::map<QString, qint64> expected;
    };
    // Both decimal signs are read: "2,5" gives 2500 and " 1.25 " gives 1250, spaces ignored. Text
    // that is unreadable, zero or negative takes the product out of the map, while the other
    // product keeps its quantity.
    const std::vector<Typed> steps = {
        { m_oil, "12", { { m_oil, 12000 } } },            // above the 3.5 in stock: kept, the service decides
        { m_rice, "2,5", { { m_rice, 2500 }, { m_oil, 12000 } } },
        { m_rice, "abc", { { m_oil, 12000 } } },          // unreadable: removed
        { m_rice, " 1.25 ", { { m_rice, 1250 }, { m_oil, 12000 } } },
        { m_oil, "0", { { m_rice, 1250 } } },
        { m_oil, "-2", { { m_rice, 1250 } } },
    };
    for (const Typed& step : steps) {
        SCOPED_TRACE(step.text);
        // Asked for again at each step instead of being kept, since the steps move between rows
        // and the dialog has at most one quantity editor at a time.
        QLineEdit* field = dialog.quantityField(step.productId);
        ASSERT_TRUE(field);
        // keyClicks adds to what is there, so the earlier text has to go first: "2,5" followed by
        // "abc" would otherwise be typed as one string.
        field->clear();
        QTest::keyClicks(field, QString::fromUtf8(step.text));
        EXPECT_EQ(dialog.quantities(), step.expected);
        EXPECT_EQ(dialog.quantityText(step.productId), QString::fromUtf8(step.text));  // kept as typed
        // Holds for all six steps because each leaves at least one valid quantity: oil alone after
        // "abc", rice alone after "0" and "-2".
        EXPECT_TRUE(dialog.sendButton()->isEnabled());
    }
    // Two rows hold text, but the oil's "-2" is not a quantity, so only the rice is counted.
    EXPECT_EQ(dialog.counter()->text(), GetParam() == AppLanguage::en ? QStringLiteral("1 item(s)") : QStringLiteral("1 article(s)"));
    QLineEdit* oil = dialog.quantityField(m_oil);
    oil->clear();
    QTest::keyClicks(oil, QStringLiteral("2"));
    // The search looks at names only and keeps what was typed in hidden rows.
    QTest::keyClicks(dialog.searchField(), QStringLiteral(" HUILE "));
    // The search ignores case and the spaces around it: " HUILE " finds « Huile de palme 1 L ».
    EXPECT_TRUE(dialog.isListed(m_oil));
    EXPECT_FALSE(dialog.isListed(m_rice));
    // A row filtered out has no field, so callers must allow for null. Its quantity still counts:
    // the map holds 2000 of oil and 1250 of rice.
    EXPECT_EQ(dialog.quantityField(m_rice), nullptr);
    EXPECT_EQ(dialog.quantities().size(), 2u);
    dialog.searchField()->clear();
    EXPECT_EQ(dialog.quantityText(m_rice), QStringLiteral(" 1.25 "));
    saveScreenshot(&dialog, QStringLiteral("send-transfer-dialog-") + suffix() + QStringLiteral(".png"));

    QLineEdit* rice = dialog.quantityField(m_rice);
    rice->clear();
    QTest::keyClicks(rice, QStringLiteral("0"));
    oil = dialog.quantityField(m_oil);
    oil->setFocus();
    // Puts the cursor at the end without selecting, so that one Backspace removes the "2" and
    // leaves the field empty. An empty field counts as no quantity, and with rice at "0" the
    // button is disabled again.
    oil->end(false);
    QTest::keyClick(oil, Qt::Key_Backspace);
    EXPECT_TRUE(dialog.quantities().empty());
    EXPECT_FALSE(dialog.sendButton()->isEnabled());
}

} // namespace

using ShopTransfersScreenTest = ShopTransfersPageTest;

// The whole path from page to database. No language is chosen here, and the expected sentences are
// the French ones.
TEST_F(ShopTransfersScreenTest, SendingThroughTheDialogPutsTheGoodsOnTheWay)
{
    ShopTransfersPage* page = showPage();
    EXPECT_TRUE(page->transfers().empty());
    // The dialog offers the products with stock only; a quantity above the stock is refused over
    // the dialog with its sentence, nothing sent and the typing kept, until it is mended.
    bool refused = false;
    // The answer is registered before the click that opens the dialog. An ASSERT inside it leaves
    // only the lambda, so the flag is what tells the test body that the refusal was really
    // reached.
    answerNextDialog([this, &refused](QWidget* widget) {
        auto* dialog = qobject_cast<SendTransferDialog*>(widget);
        ASSERT_TRUE(dialog);
        // The dialog opens before its stock has arrived; without this wait there would be no row
        // to type in.
        ASSERT_TRUE(waitUntil([dialog] { return dialog->view()->model()->rowCount() > 0; }));
        EXPECT_TRUE(dialog->quantityField(m_rice));
        EXPECT_EQ(dialog->view()->model()->rowCount(), 2);
        EXPECT_TRUE(dialog->findChildren<QLineEdit*>(QStringLiteral("quantityField")).size() <= 1) << "one editor at most";
        QTest::keyClicks(dialog->quantityField(m_rice), QStringLiteral("40"));
        dialog->sendButton()->click();
        EXPECT_EQ(noticeText(), QStringLiteral("Stock insuffisant pour « Riz parfumé 5 kg » : 10 disponible(s)."));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->quantityText(m_rice), QStringLiteral("40"));
        // The condition matches every row, so zero means that the refusal left no transfer at all,
        // whatever its status.
        EXPECT_EQ(database().stockTransfers().select(QStringLiteral("1 = 1"), {}, QStringLiteral("rowid")).size(), 0u);
        refused = true;
        QLineEdit* rice = dialog->quantityField(m_rice);
        rice->clear();
        // Exactly the 10 in stock, the largest quantity that can be sent.
        QTest::keyClicks(rice, QStringLiteral("10"));
        dialog->sendButton()->click();
    });
    page->sendButton()->click();
    EXPECT_TRUE(refused);
    EXPECT_EQ(noticeText(), QStringLiteral("Transfert envoyé : la marchandise est en route."));
    // The row count is waited for along with the loading flag, in case the page has not begun to
    // reload when the click returns.
    ASSERT_TRUE(waitUntil([page] { return !page->isLoading() && page->transfers().size() == 1; }));
    EXPECT_EQ(page->transfers()[0].lines.at(0).quantity, 10000);
    // The goods leave the sender's stock at sending, not at receipt: 10000 less 10000 is 0 while
    // the transfer is still on the way.
    EXPECT_EQ(InventoryService(database()).balanceOf(
                  InventoryService(database()).defaultWarehouse(m_main.establishment.id).id, m_rice),
              0);

    // Without the right, the history shows but neither sending nor receiving is offered.
    withdrawPermission(QStringLiteral("inventory.create"));
    const QString incoming = context().service<ShopTransferService>().send(
        m_northSession, { { addProduct(m_northSession, QStringLiteral("Mil"), 1000), 1000 } }, m_main.establishment.id);
    // A new page is built after the right is withdrawn. Its history holds the rice sent above and
    // the incoming transfer, which would have a button if the right were there.
    ShopTransfersPage* readOnly = showPage();
    EXPECT_EQ(readOnly->transfers().size(), 2u);
    EXPECT_FALSE(readOnly->sendButton());
    EXPECT_FALSE(readOnly->receiveButton(incoming));
}

// A transfer day without the mouse: « Envoyer » by the keyboard, the product found by typing, its
// quantity reached with Down, a refusal mended in place, Enter to send; then the goods of another
// shop received with Tab and Space. After each dialog and each receipt the keyboard is on the
// page's main action, ready for the next one.
TEST_F(ShopTransfersScreenTest, ADayOfTransfersByKeyboard)
{
    ShopTransfersPage* page = showPage();
    // This pointer is compared with the focus to the end of the test, so the page has to keep the
    // same button through its reloads.
    QPushButton* send = page->sendButton();
    ASSERT_TRUE(send);
    send->setFocus();
    bool typed = false;
    answerNextDialog([this, &typed](QWidget* widget) {
        auto* dialog = qobject_cast<SendTransferDialog*>(widget);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->focusWidget(), dialog->searchField()) << "the dialog opens in its search";
        ASSERT_TRUE(waitUntil([dialog] { return dialog->view()->model()->rowCount() > 0; }));
        EXPECT_EQ(dialog->focusWidget(), dialog->searchField()) << "the stock coming in keeps the typing where it was";
        QTest::keyClicks(dialog->searchField(), QStringLiteral("riz"));
        QTest::keyClick(dialog->searchField(), Qt::Key_Down);
        auto* quantity = qobject_cast<QLineEdit*>(dialog->focusWidget());
        ASSERT_TRUE(quantity);
        // The search is a line edit as well, so the cast alone would not show that Down had moved
        // to the quantity.
        EXPECT_EQ(quantity->objectName(), QStringLiteral("quantityField"));
        QTest::keyClicks(quantity, QStringLiteral("11"));
        QTest::keyClick(quantity, Qt::Key_Return);
        // Refused over the dialog: still open, the typing kept and the keyboard in the quantity.
        EXPECT_EQ(noticeText(), QStringLiteral("Stock insuffisant pour « Riz parfumé 5 kg » : 10 disponible(s)."));
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->quantityText(m_rice), QStringLiteral("11"));
        quantity = qobject_cast<QLineEdit*>(dialog->focusWidget());
        ASSERT_TRUE(quantity);
        // Two Backspaces for the two digits of "11"; the "4" typed next makes 4000, within the 10
        // in stock.
        QTest::keyClick(quantity, Qt::Key_Backspace);
        QTest::keyClick(quantity, Qt::Key_Backspace);
        QTest::keyClicks(quantity, QStringLiteral("4"));
        // Set before the last Enter, which sends and closes the dialog.
        typed = true;
        QTest::keyClick(quantity, Qt::Key_Return);
    });
    QTest::keyClick(send, Qt::Key_Space);
    EXPECT_TRUE(typed);
    EXPECT_EQ(noticeText(), QStringLiteral("Transfert envoyé : la marchandise est en route."));
    ASSERT_TRUE(waitUntil([page] { return !page->isLoading() && page->transfers().size() == 1; }));
    EXPECT_EQ(page->transfers()[0].lines, (std::vector<ShopTransferLine> { { m_rice, QStringLiteral("Riz parfumé 5 kg"), 4000 } }));
    EXPECT_EQ(page->focusWidget(), send);

    // Goods coming from the other shop: Tab from the main action reaches their « Réceptionner ».
    const QString incoming = context().service<ShopTransferService>().send(
        m_northSession, { { addProduct(m_northSession, QStringLiteral("Mil"), 1000), 1000 } }, m_main.establishment.id);
    // This transfer was sent through the service, not the page, so the page is reloaded to show
    // it.
    page->reload();
    ASSERT_TRUE(waitUntil([page] { return !page->isLoading(); }));
    QPushButton* receive = page->receiveButton(incoming);
    ASSERT_TRUE(receive);
    send->setFocus();
    // Tab passes over hidden widgets, so the new row must be visible before the keyboard can reach
    // its button.
    ASSERT_TRUE(waitUntil([receive] { return receive->isVisible(); }));
    // Each Tab goes to whichever widget has the focus. The limit of 20 ends the loop if the button
    // is never reached, and the ASSERT after it then fails.
    for (int step = 0; step < 20 && page->focusWidget() != receive; ++step)
        QTest::keyClick(page->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(page->focusWidget(), receive);
    QTest::keyClick(receive, Qt::Key_Space);
    EXPECT_EQ(noticeText(), QStringLiteral("Marchandise entrée en stock."));
    ASSERT_TRUE(waitUntil([page] { return !page->isLoading(); }));
    EXPECT_EQ(page->transfers()[0].status, TransferStatus::received);
    EXPECT_EQ(page->focusWidget(), send);
}

TEST_F(ShopTransfersScreenTest, WithASingleShopSendingOnlyExplains)
{
    // Marks the shop as deleted and keeps its row, which leaves the main shop alone. Done before
    // the page is built.
    database().customStatement(QStringLiteral("UPDATE establishments SET deleted_at = '2026-01-01T00:00:00.000Z' WHERE id = ?"),
                               { m_north.id });
    ShopTransfersPage* page = showPage();
    // The send button is still there with a single shop; no dialog answer is registered, since the
    // click should only raise the notice.
    page->sendButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Créez d'abord une autre boutique (Paramètres → Boutiques)."));
}
