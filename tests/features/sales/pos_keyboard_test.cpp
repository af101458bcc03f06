// A day at the till with the keyboard and the scanner: the search field keeps the keyboard after
// clicks, dialogs and sales; a scan typed anywhere in the till lands in the cart; an unknown code
// is replaced by the next scan; F8 finds a sale to return with Enter.

#include "pos_page_fixture.h"

#include "features/retail/presentation/widgets/return_dialog.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

inline constexpr char riceBarcode[] = "3001112223334";
inline constexpr char sugarBarcode[] = "3005556667778";

class PosKeyboardTest : public PosPageTest
{
protected:
    // Rice scanned, oil found by name, sugar scanned, paid in cash with 10 000 given.
    void sellThreeProducts(PosPage* till)
    {
        scan(QString::fromLatin1(riceBarcode));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("huile"));
        ASSERT_TRUE(waitUntil([&] { return !till->searching() && till->results().size() == 1; }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        scan(QString::fromLatin1(sugarBarcode));
        ASSERT_EQ(till->cart().size(), 3U);
        payCash(till, QStringLiteral("10000"));
    }

    // F8, the sale's number typed, Enter: the return dialog shows the sale's lines; `check` looks
    // at it, then it is closed.
    void findSaleToReturn(const QString& number, const std::function<void(ReturnDialog*)>& check)
    {
        bool seen = false;
        answerNextDialog([&](QWidget* dialog) {
            auto* returns = qobject_cast<ReturnDialog*>(dialog);
            ASSERT_NE(returns, nullptr);
            waitUntil([dialog] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; },
                      std::chrono::seconds(5));
            QWidget* field = QApplication::focusWidget();
            if (!field || field->objectName() != u"returnSearchField") {
                ADD_FAILURE() << "the sale number field does not have the keyboard";
                returns->reject();
                return;
            }
            QTest::keyClicks(field, number);
            QTest::keyClick(field, Qt::Key_Return);
            QApplication::processEvents();
            seen = true;
            EXPECT_TRUE(returns->isVisible()) << "Enter closed the return dialog";
            check(returns);
            returns->reject();
        });
        press(Qt::Key_F8);
        EXPECT_TRUE(seen);
    }
};

TEST_F(PosKeyboardTest, ThreeProductsByScanAndByNameWithTheChangeInSight)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    ASSERT_TRUE(searchHasTheKeyboard(till));
    sellThreeProducts(till);

    const std::vector<Sale> sales = m_context->database().sales().select();
    ASSERT_EQ(sales.size(), 1U);
    EXPECT_EQ(sales[0].totalAmount, 4600);
    EXPECT_EQ(count(QStringLiteral("sale_items")), 3);
    EXPECT_TRUE(till->cart().empty());
    // The change due is in the till's own panel, beside the sale's number.
    EXPECT_TRUE(till->lastSaleLabel()->isVisible());
    EXPECT_EQ(till->lastSaleLabel()->text(),
              QStringLiteral("Vente %1 enregistrée.\nMonnaie à rendre : 5\u202F400\u00A0FCFA").arg(sales[0].invoiceNumber));
    // The sale's detail is open inside the till, without the keyboard, and leaves the panel uncovered.
    auto* detail = till->findChild<SaleDetailDialog*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    EXPECT_FALSE(detail->isWindow());
    EXPECT_EQ(till->saleDetail(), detail);
    EXPECT_TRUE(searchHasTheKeyboard(till));
    const QRect panel(till->lastSaleLabel()->mapToGlobal(QPoint(0, 0)), till->lastSaleLabel()->size());
    EXPECT_FALSE(QRect(detail->mapToGlobal(QPoint(0, 0)), detail->size()).intersects(panel));
}

TEST_F(PosKeyboardTest, TheScanRightAfterASaleStartsTheNextOne)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    ASSERT_TRUE(searchHasTheKeyboard(till));
    scan(QString::fromLatin1(riceBarcode));
    payCash(till, QStringLiteral("5000"));
    ASSERT_EQ(count(QStringLiteral("sales")), 1);
    auto* detail = till->findChild<SaleDetailDialog*>();
    ASSERT_NE(detail, nullptr);

    // No click, no key before it: the scanner's digits and its Enter go to the till.
    ASSERT_TRUE(searchHasTheKeyboard(till));
    scan(QString::fromLatin1(oilBarcode));
    ASSERT_EQ(till->cart().size(), 1U);
    EXPECT_EQ(till->cart()[0].productId, m_oil);
    EXPECT_TRUE(till->searchField()->text().isEmpty());
    // The next sale's first scan puts the last one away: its change and its detail.
    EXPECT_TRUE(waitUntil([&] { return till->saleDetail() == nullptr; }));
    EXPECT_TRUE(till->findChildren<SaleDetailDialog*>().isEmpty() || !till->findChild<SaleDetailDialog*>()->isVisible());
    EXPECT_FALSE(till->lastSaleLabel()->isVisible());
}

TEST_F(PosKeyboardTest, AScanAfterEachClickOnTheTillLandsInTheCart)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    ASSERT_TRUE(searchHasTheKeyboard(till));
    const auto tileOf = [&](const QString& productId) -> QWidget* {
        for (QWidget* tile : till->findChildren<QWidget*>(QStringLiteral("productTile")))
            if (tile->isVisible() && tile->property("productId").toString() == productId)
                return tile;
        return nullptr;
    };
    const auto quantityOf = [&](const QString& productId) -> qint64 {
        for (const CartLine& line : till->cart())
            if (line.productId == productId)
                return line.quantity;
        return 0;
    };

    // A product tile.
    // The tiles show once the grid's layout ran.
    ASSERT_TRUE(waitUntil([&] { return tileOf(m_rice) != nullptr; }));
    QWidget* riceTile = tileOf(m_rice);
    QTest::mouseClick(riceTile, Qt::LeftButton);
    ASSERT_EQ(quantityOf(m_rice), 1000);
    ASSERT_TRUE(searchHasTheKeyboard(till));
    scan(QString::fromLatin1(oilBarcode));
    EXPECT_EQ(quantityOf(m_oil), 1000);

    // "+" on a cart line.
    auto* plus = till->findChild<QToolButton*>(QStringLiteral("plusButton"));
    ASSERT_NE(plus, nullptr);
    QTest::mouseClick(plus, Qt::LeftButton);
    EXPECT_EQ(quantityOf(m_rice), 2000);
    ASSERT_TRUE(searchHasTheKeyboard(till));
    scan(QString::fromLatin1(sugarBarcode));
    ASSERT_EQ(till->cart().size(), 3U);

    // A cart line: its quantity prompt, left with Escape.
    answerNextDialog([](QWidget* dialog) {
        QTest::keyClick(dialog->findChild<QLineEdit*>(QStringLiteral("promptField")), Qt::Key_Escape);
    });
    QWidget* line = till->findChildren<QWidget*>(QStringLiteral("cartLine")).value(0);
    ASSERT_NE(line, nullptr);
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(20, 10));
    m_app->activateWindow();  // what the window manager does when a dialog closes
    ASSERT_TRUE(searchHasTheKeyboard(till));
    scan(QString::fromLatin1(oilBarcode));
    EXPECT_EQ(quantityOf(m_oil), 2000);

    // F7 from there (with a cart, it first asks to hold it); then a scan typed while a button of
    // the till holds the focus.
    QString asked;
    answerNextDialog([&](QWidget* dialog) {
        asked = dialog->objectName();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    press(Qt::Key_F7);
    EXPECT_FALSE(asked.isEmpty()) << "F7 did nothing";
    m_app->activateWindow();
    ASSERT_TRUE(searchHasTheKeyboard(till));
    till->checkoutButton()->setFocus();
    scan(QString::fromLatin1(sugarBarcode));
    ASSERT_EQ(till->cart().size(), 3U);
    EXPECT_EQ(till->cart()[2].quantity, 2000);

    // "Vider", then F2 and a scan.
    // « Vider » asks first when the cart holds lines.
    answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click(); });
    QTest::mouseClick(till->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(till->cart().empty());
    ASSERT_TRUE(searchHasTheKeyboard(till));
    press(Qt::Key_F2);
    scan(QString::fromLatin1(riceBarcode));
    ASSERT_EQ(till->cart().size(), 1U);
    EXPECT_EQ(till->cart()[0].productId, m_rice);
}

TEST_F(PosKeyboardTest, AnUnknownCodeIsReplacedByTheNextScan)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    ASSERT_TRUE(searchHasTheKeyboard(till));
    scan(QStringLiteral("zz"));
    EXPECT_EQ(noticeText(), QStringLiteral("Aucun article pour « zz »."));
    EXPECT_TRUE(till->cart().empty());
    EXPECT_EQ(till->searchField()->text(), QStringLiteral("zz"));
    EXPECT_EQ(till->searchField()->selectedText(), QStringLiteral("zz"));
    ASSERT_TRUE(searchHasTheKeyboard(till));
    scan(QString::fromLatin1(oilBarcode));
    ASSERT_EQ(till->cart().size(), 1U);
    EXPECT_EQ(till->cart()[0].productId, m_oil);
    EXPECT_TRUE(till->searchField()->text().isEmpty());
}

TEST_F(PosKeyboardTest, F8ThenTheSaleNumberThenEnterShowsTheSaleToReturn)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    ASSERT_NE(till->returnButton(), nullptr);
    EXPECT_TRUE(till->returnButton()->isVisible());
    EXPECT_EQ(till->returnButton()->toolTip(), QStringLiteral("Retour client (F8)"));
    ASSERT_TRUE(searchHasTheKeyboard(till));
    sellThreeProducts(till);
    const std::vector<Sale> sales = m_context->database().sales().select();
    ASSERT_EQ(sales.size(), 1U);

    ASSERT_NE(till->saleDetail(), nullptr);
    findSaleToReturn(sales[0].invoiceNumber, [&](ReturnDialog* returns) {
        // The last sale's detail is put away first: the return's notice lies over no other sale.
        EXPECT_TRUE(!till->saleDetail() || !till->saleDetail()->isVisible());
        ASSERT_TRUE(returns->sale());
        EXPECT_EQ(returns->sale()->id, sales[0].id);
        QStringList names;
        for (QLabel* name : returns->findChildren<QLabel*>(QStringLiteral("returnLineName")))
            names << name->text().section(u'\n', 0, 0);
        EXPECT_EQ(names, (QStringList { QStringLiteral("Riz parfumé 5 kg"), QStringLiteral("Huile végétale 1 l"),
                                        QStringLiteral("Sucre en morceaux") }));
    });
    EXPECT_EQ(count(QStringLiteral("sale_returns")), 0);
    m_app->activateWindow();
    EXPECT_TRUE(searchHasTheKeyboard(till));
}

TEST_F(PosKeyboardTest, F4CreatesTheCustomerInThePickerAndTheCounterCustomerComesBack)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    ASSERT_TRUE(searchHasTheKeyboard(till));
    scan(QString::fromLatin1(riceBarcode));

    // "Nouveau client" in the picker: the customer created is the sale's at once.
    answerNextDialog([](QWidget* dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("customerChoiceDialog"));
        auto* create = dialog->findChild<QToolButton*>(QStringLiteral("newCustomerButton"));
        ASSERT_NE(create, nullptr);
        answerNextDialog([](QWidget* form) {
            auto* name = form->findChild<QLineEdit*>(QStringLiteral("customerNameField"));
            ASSERT_NE(name, nullptr);
            QTest::keyClicks(name, QStringLiteral("Awa Diallo"));
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("createButton")), Qt::LeftButton);
        });
        QTest::mouseClick(create, Qt::LeftButton);
    });
    press(Qt::Key_F4);
    ASSERT_TRUE(till->customer());
    EXPECT_EQ(till->customer()->fullName, QStringLiteral("Awa Diallo"));
    EXPECT_EQ(count(QStringLiteral("customers"), QStringLiteral("full_name = 'Awa Diallo'")), 1);
    EXPECT_EQ(till->customerLabel()->text(), QStringLiteral("Awa Diallo"));
    m_app->activateWindow();
    ASSERT_TRUE(searchHasTheKeyboard(till));

    // The picker opens on him; "Client comptoir" gives the counter customer back, cart kept.
    answerNextDialog([](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("customerField"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QStringLiteral("Awa Diallo"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("counterCustomerButton")), Qt::LeftButton);
    });
    press(Qt::Key_F4);
    EXPECT_FALSE(till->customer());
    EXPECT_EQ(till->customerLabel()->text(), QStringLiteral("Client comptoir"));
    EXPECT_EQ(till->cart().size(), 1U);
}

TEST_F(PosKeyboardTest, PicturesAfterASaleAndOfTheSaleFoundToReturn)
{
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        m_context->language().set(language);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PosPage* till = page();
        ASSERT_NE(till, nullptr);
        const QString lang = PosPageTest::language();
        m_app->activateWindow();
        ASSERT_TRUE(searchHasTheKeyboard(till));
        sellThreeProducts(till);
        ASSERT_TRUE(till->lastSaleLabel()->isVisible());
        // The grid searched again and drawn, the notice come in.
        ASSERT_TRUE(waitUntil([&] {
            const QList<QWidget*> tiles = till->findChildren<QWidget*>(QStringLiteral("productTile"));
            return !till->searching() && std::any_of(tiles.begin(), tiles.end(), [](QWidget* tile) { return tile->isVisible(); });
        }));
        QTest::qWait(400);
        // The window of the till, with the sale's number and the change due in its panel.
        saveScreenshot(m_app.get(), QStringLiteral("pos-after-sale-%1.png").arg(lang));
        const Sale sale = m_context->database().sales().select().back();
        findSaleToReturn(sale.invoiceNumber, [&](ReturnDialog* returns) {
            saveScreenshot(returns, QStringLiteral("pos-return-found-%1.png").arg(lang));
        });
        for (SaleDetailDialog* detail : till->findChildren<SaleDetailDialog*>())
            detail->close();
        clearNotices();
    }
}

// F4, a new customer created from the chooser with Enter: once both dialogs closed, the till has
// the keyboard back without a click, so the next scan and F12 reach it.
TEST_F(PosKeyboardTest, AfterANewCustomerFromTheTillTheScannerAndF12ReachTheTill)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    ASSERT_TRUE(searchHasTheKeyboard(till));
    scan(QString::fromLatin1(riceBarcode));
    answerNextDialog([](QWidget* chooser) {
        auto* create = chooser->findChild<QToolButton*>(QStringLiteral("newCustomerButton"));
        ASSERT_NE(create, nullptr);
        answerNextDialog([](QWidget* form) {
            QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("customerNameField")), QStringLiteral("Awa Diallo"));
            QTest::keyClick(form->findChild<QLineEdit*>(QStringLiteral("customerNameField")), Qt::Key_Return);
        });
        create->click();
    });
    press(Qt::Key_F4);
    ASSERT_TRUE(till->customer());
    EXPECT_EQ(till->customer()->fullName, QStringLiteral("Awa Diallo"));

    ASSERT_TRUE(searchHasTheKeyboard(till));
    scan(QString::fromLatin1(sugarBarcode));
    EXPECT_EQ(till->cart().size(), 2U);
    bool paying = false;
    answerNextDialog([&](QWidget* dialog) {
        paying = qobject_cast<PaymentDialog*>(dialog) != nullptr;
        qobject_cast<QDialog*>(dialog)->reject();
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_TRUE(paying) << "F12 did not open the payment";
    EXPECT_TRUE(searchHasTheKeyboard(till));
}

// A click on a button of the last sale's detail, the mouse held for a moment as a hand does,
// whether the till's search is empty or holds leftover text: the button's action runs.
TEST_F(PosKeyboardTest, TheSaleDetailsButtonsWorkWhateverTheSearchHolds)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    scan(QString::fromLatin1(riceBarcode));
    payCash(till, QStringLiteral("2500"));
    for (const QString& leftover : { QString(), QStringLiteral("hui") }) {
        SCOPED_TRACE(leftover.toStdString());
        SaleDetailDialog* detail = till->saleDetail();
        ASSERT_NE(detail, nullptr);
        till->searchField()->setText(leftover);
        QApplication::processEvents();
        auto* cancel = detail->findChild<QPushButton*>(QStringLiteral("cancelSaleButton"));
        ASSERT_NE(cancel, nullptr);
        bool asked = false;
        answerNextDialog([&](QWidget* form) {
            asked = form->objectName() == u"cancelSaleDialog";
            qobject_cast<QDialog*>(form)->reject();
        });
        QTest::mousePress(cancel, Qt::LeftButton);
        QApplication::processEvents();
        QApplication::processEvents();
        QTest::mouseRelease(cancel, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return asked; }, std::chrono::seconds(6))) << "the click did nothing";
        EXPECT_EQ(till->searchField()->text(), leftover);
        EXPECT_TRUE(searchHasTheKeyboard(till));
    }
}

// At 1366 × 768 the cart holds fewer lines than a busy sale: each line scanned is scrolled into
// sight, the twentieth as the first.
TEST_F(PosKeyboardTest, TheCartFollowsTheLineJustScanned)
{
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    QStringList codes;
    for (int i = 0; i < 20; ++i) {
        const QString code = QStringLiteral("20000000000%1").arg(i, 2, 10, QLatin1Char('0'));
        addProduct(QStringLiteral("Article %1").arg(i + 1), 100 + i, code);
        codes << code;
    }
    ASSERT_TRUE(searchHasTheKeyboard(till));
    auto* area = till->findChild<QScrollArea*>(QStringLiteral("cartArea"));
    ASSERT_NE(area, nullptr);
    const auto lastLineInSight = [&] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QWidget*> rows = area->widget()->findChildren<QWidget*>(QStringLiteral("cartLine"), Qt::FindDirectChildrenOnly);
        if (rows.isEmpty())
            return false;
        QWidget* last = rows.back();
        const QRect shown(last->mapTo(area->viewport(), QPoint()), last->size());
        return area->viewport()->rect().contains(shown);
    };
    for (const QString& code : codes) {
        scan(code);
        EXPECT_TRUE(waitUntil(lastLineInSight, std::chrono::seconds(5))) << code.toStdString();
    }
    EXPECT_EQ(till->cart().size(), 20U);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0) << "the cart did not need to scroll";
    saveScreenshot(m_app.get(), QStringLiteral("pos-cart-follows-last-line.png"));
    // Scanned again, a line in the middle is brought back into sight too.
    scan(codes[0]);
    EXPECT_EQ(till->cart()[0].quantity, 2000);
    EXPECT_TRUE(waitUntil([&] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QWidget*> rows = area->widget()->findChildren<QWidget*>(QStringLiteral("cartLine"), Qt::FindDirectChildrenOnly);
        return !rows.isEmpty()
               && area->viewport()->rect().contains(QRect(rows.front()->mapTo(area->viewport(), QPoint()), rows.front()->size()));
    }, std::chrono::seconds(5)));
}

} // namespace
