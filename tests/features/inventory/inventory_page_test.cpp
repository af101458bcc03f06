// The stock screen over a real installation: the stock tab's filters, alerts and value, the row
// menu each right shows, the movement dialogs (the count's starting quantity, typed quantities)
// and the movements tab.

#include "support/fixtures/onboarding_ui_test.h"

#include "support/list_lines.h"
#include "support/screenshots.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/inventory/data/inventory_service.h"
#include "features/inventory/domain/stock_movement_types.h"
#include "features/inventory/presentation/pages/inventory_page.h"
#include "features/inventory/presentation/widgets/stock_movement_dialog.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// Gives a null string when no notice is up, so a comparison with an expected message fails as a
// plain mismatch instead of reading through a null pointer.
QString noticeText()
{
    return Notices::current() ? Notices::current()->message() : QString();
}

// Puts a signed-in shop behind the page. Products are inserted straight into their table,
// movements go through the service so that the balances follow, and runOperation() drives the
// page's dialogs as a user would.
class InventoryPageTest : public OnboardingUiTest
{
protected:
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        installAndSignIn();
        // Both ids come from the signed-in session, so these reads have to follow
        // installAndSignIn().
        m_shop = context().requireSession().establishment.id;
        m_warehouse = inventory().defaultWarehouse(m_shop).id;
    }

    InventoryService& inventory() { return context().service<InventoryService>(); }

    // `minStock` is in thousandths like the quantities (5000 is 5 units), while `purchasePrice` is
    // the price of one whole unit. A minimum of 0 means no threshold. A product that is not
    // stockable is stored as a service and stays out of the stock tab.
    QString addProduct(const QString& name, qint64 purchasePrice, qint64 minStock, bool stockable = true)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.purchasePrice = purchasePrice;
        values.minStock = minStock;
        values.isStockable = stockable;
        values.productType = stockable ? QStringLiteral("physical") : QStringLiteral("service");
        return database().products().insertReturning(values).id;
    }

    // Moves `quantity` (thousandths, either sign) of the product in `warehouse`.
    void move(const QString& productId, qint64 quantity, const QString& warehouse = {},
              const QString& type = MovementType::initial, const QString& reference = ReferenceType::manual)
    {
        // applyMovement() throws std::logic_error outside a transaction, so the helper opens one.
        database().transaction([&] {
            inventory().applyMovement(context().requireSession(),
                                      { .warehouseId = warehouse.isEmpty() ? m_warehouse : warehouse, .productId = productId,
                                        .movementType = type, .referenceType = reference,
                                        .quantityIn = quantity > 0 ? quantity : 0, .quantityOut = quantity < 0 ? -quantity : 0,
                                        .notes = QStringLiteral("note %1").arg(quantity), .allowNegative = true });
        });
    }

    // Builds a new page on each call. Rows written before the call are there as soon as it
    // returns; rows written afterwards reach the list through its own refresh, so tests wait for
    // those with waitUntil().
    InventoryPage* openPage()
    {
        auto* page = new InventoryPage(context());
        host(page, 960, 640);
        return page;
    }

    // Keeps the page's order, so comparing the result with a list checks the sorting as well as
    // the filtering.
    static QStringList shownNames(const InventoryPage& page)
    {
        QStringList names;
        for (const StockRow& row : page.shownRows())
            names << row.product.name;
        return names;
    }

    // Picks the menu entry's flow on the product and answers its dialog with `quantity` and
    // `text` (when not null), returning what the dialog showed before.
    struct Shown {
        QString current;
        QString quantity;
        QString text;
        // The refusal shown over the dialog, which stayed open, else the page's notice after.
        QString notice;
        // The quantity the dialog still held when it refused.
        std::optional<QString> kept;
    };
    // The answer is registered before startOperation() runs, and `shown` is read right after it
    // returns, so the dialog must have been answered by then. The lambda fills `shown` by
    // reference.
    Shown runOperation(InventoryPage* page, const QString& productId, StockOperation operation,
                       const std::optional<QString>& quantity, const std::optional<QString>& text = std::nullopt)
    {
        Shown shown;
        answerNextDialog([&](QWidget* widget) {
            auto* dialog = qobject_cast<StockMovementDialog*>(widget);
            // A failed ASSERT leaves this lambda and not runOperation(), which then carries on
            // with null texts in `shown`.
            ASSERT_NE(dialog, nullptr);
            shown.current = dialog->findChild<QLabel*>(QStringLiteral("currentStock"))->text();
            shown.quantity = dialog->quantityField()->text();
            shown.text = dialog->textField()->text();
            // With no value given, the field keeps what the dialog put there, which is how a test
            // submits an unchanged count. An empty string is a value too and clears the field.
            if (quantity)
                dialog->quantityField()->setText(*quantity);
            if (text)
                dialog->textField()->setText(*text);
            dialog->submit();
            // A dialog still visible after submit() has refused the input. Its notice and the
            // typed quantity are read before reject() closes it, and closing it leaves the way
            // free for the next operation.
            if (dialog->isVisible()) {
                shown.notice = noticeText();
                shown.kept = dialog->quantityField()->text();
                dialog->reject();
            }
        });
        page->startOperation(productId, operation);
        // Empty here means that the dialog accepted the input, so the message comes from the page.
        // A message left over from an earlier operation would be picked up as well, hence
        // clearNotices() in tests that run several.
        if (shown.notice.isEmpty())
            shown.notice = noticeText();
        return shown;
    }

    QString m_shop;
    QString m_warehouse;
};

// Holds one product per situation: at its threshold, never moved, plain, fractional, below zero
// and not stockable. The filters, the chips and the value are then checked against the same six.
TEST_F(InventoryPageTest, FiltersBySearchAndAlertWhileTheValueCountsEveryPositiveLine)
{
    // Minimum and quantity end up equal at 5000, which pins the boundary: a product exactly at its
    // threshold already counts as low.
    const QString atThreshold = addProduct(QStringLiteral("Huile"), 250, 5000);
    addProduct(QStringLiteral("Riz"), 900, 5000); // never moved: quantity 0
    const QString plain = addProduct(QStringLiteral("Savon"), 300, 0);
    const QString partial = addProduct(QStringLiteral("Sel"), 333, 0);
    const QString negative = addProduct(QStringLiteral("Sucre"), 999, 0);
    addProduct(QStringLiteral("Livraison"), 100, 0, false);
    move(atThreshold, 5000);
    move(plain, 2000);
    move(partial, 1500);
    move(negative, -1000);

    // Huile gives 1250, Savon 600 and Sel 499, which makes 2349. Riz adds 0. Counting Sucre's -1 ×
    // 999 would have brought the total down to 1350.
    InventoryPage* page = openPage();
    // 5 × 250 + 2 × 300 + 1,5 × 333 (499,5 truncated); the negative line adds nothing.
    const QString value = QStringLiteral("Valorisation (prix d'achat) : ") + formatMoney(&context().requireSession(), 2349);
    // The names come sorted. "Livraison" would stand between Huile and Riz if services were
    // listed.
    EXPECT_EQ(shownNames(*page), (QStringList { "Huile", "Riz", "Savon", "Sel", "Sucre" }));
    EXPECT_EQ(page->valuationText(), value);

    struct Case {
        // Position of the segment to click: 0 shows the whole list, 1 the low products, 2 those
        // out of stock.
        int filter;
        QString search;
        QStringList names;
    };
    // The last row types "su" in lower case and still finds "Sucre", so the search ignores case.
    // It also combines both criteria: Riz is out of stock too but does not match the text.
    const Case cases[] = {
        { 1, {}, { "Huile" } },             // low: min 5000, quantity 5000
        { 2, {}, { "Riz", "Sucre" } },      // out: 0 and below, never low
        { 0, QStringLiteral("S"), { "Savon", "Sel", "Sucre" } },
        { 2, QStringLiteral("su"), { "Sucre" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search.toStdString() + " " + std::to_string(c.filter));
        // The cases share one page, so both criteria are set each time and nothing remains from
        // the case before. The list is read straight after, with no wait, because filtering
        // happens within the click and the text change.
        page->filterControl()->segments().at(c.filter)->click();
        page->searchField()->setText(c.search);
        EXPECT_EQ(shownNames(*page), c.names);
        // The value stays that of the whole stock while the list narrows: with Huile alone on
        // screen it is still 2349 and not 1250.
        EXPECT_EQ(page->valuationText(), value);
    }

    // Chips: "Seuil bas" at the threshold, "Rupture" at 0 and below, none with no threshold.
    page->filterControl()->segments().at(0)->click();
    page->searchField()->clear();
    QStringList chips;
    for (const StockRow& row : page->shownRows())
        for (const CardChip& chip : page->lineOf(row.product.id).chips)
            chips << chip.text;
    EXPECT_EQ(chips, (QStringList { "Seuil bas", "Rupture", "Rupture" }));

    page->searchField()->setText(QStringLiteral("introuvable"));
    EXPECT_TRUE(page->shownRows().empty());
    // With no row left to show, the value disappears, unlike in the filter cases above where at
    // least one row matched.
    EXPECT_EQ(page->valuationText(), QString());
    ASSERT_NE(page->findChild<EmptyState*>(QStringLiteral("stockEmpty")), nullptr);
    // isVisibleTo() asks whether the label would show if the page did, so the check does not
    // depend on the window itself being on screen.
    EXPECT_TRUE(page->findChild<EmptyState*>(QStringLiteral("stockEmpty"))->isVisibleTo(page));
    EXPECT_EQ(page->findChild<EmptyState*>(QStringLiteral("stockEmpty"))->messageLabel()->text(),
              QStringLiteral("Aucun produit stockable."));
}

TEST_F(InventoryPageTest, TheRowMenuFollowsTheRights)
{
    const QString product = addProduct(QStringLiteral("Huile"), 250, 0);
    struct Case {
        const char* name;
        QStringList withdrawn;
        QStringList entries;
    };
    // Without "inventory.create" the menu is empty although "inventory.validate" is still held:
    // the count needs both rights to be offered, while entry and loss need the first.
    const Case cases[] = {
        { "both rights", {}, { "Entrée de stock", "Perte / casse", "Inventaire (comptage)" } },
        { "no validation", { "inventory.validate" }, { "Entrée de stock", "Perte / casse" } },
        { "no creation", { "inventory.create" }, {} },
    };
    // Copied before the loop because narrowSession() changes the session. Each case removes its
    // codes from this full set, so a right withdrawn in one case is back in the next.
    const QSet<QString> all = context().requireSession().permissions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSet<QString> rights = all;
        for (const QString& code : c.withdrawn)
            rights.remove(code);
        narrowSession(context(), rights);
        // A new page per case, opened after the rights were narrowed, so it is built under the
        // rights being checked.
        InventoryPage* page = openPage();
        EXPECT_EQ(page->menuEntriesOf(product), c.entries);
    }
}

TEST_F(InventoryPageTest, TheCountStartsFromTheDefaultWarehousesBalance)
{
    const QString product = addProduct(QStringLiteral("Huile"), 250, 0);
    WarehousesCompanion second = WarehousesCompanion::insert(newId(), m_shop, QStringLiteral("Réserve"), QStringLiteral("RES"));
    const QString reserve = database().warehouses().insertReturning(second).id;
    // 4 units in the default warehouse and 3 in the reserve: the label adds them up to 7, while
    // the quantity to count starts at 4.
    move(product, 4000);
    move(product, 3000, reserve);
    InventoryPage* page = openPage();

    // Submits the dialog as it opened. Had it proposed the total of 7, this count would have
    // recorded an entry of 3 units in the default warehouse that nobody had counted.
    const Shown shown = runOperation(page, product, StockOperation::count, std::nullopt);
    EXPECT_EQ(shown.current, QStringLiteral("Stock actuel : 7"));
    EXPECT_EQ(shown.quantity, QStringLiteral("4"));
    EXPECT_EQ(shown.text, QStringLiteral("Inventaire physique"));
    // An unchanged count changes nothing, yet is confirmed.
    EXPECT_EQ(noticeText(), QStringLiteral("Mouvement enregistré."));
    EXPECT_EQ(count(QStringLiteral("stock_adjustments")), 0);
    EXPECT_EQ(inventory().balanceOf(m_warehouse, product), 4000);
    EXPECT_EQ(inventory().balanceOf(reserve, product), 3000);
}

TEST_F(InventoryPageTest, ReadsTypedQuantitiesAndShowsRefusals)
{
    const QString product = addProduct(QStringLiteral("Huile"), 250, 0);
    InventoryPage* page = openPage();
    struct Case {
        StockOperation operation;
        QString quantity;
        QString text;
        QString notice;
        // Balance expected after the case, in thousandths. The cases run on one product, so each
        // starts from the balance the previous one left, and their order matters.
        qint64 balance;
    };
    // Comma and point both mark decimals, so two entries of 2,5 lead to 5000. "2,5555" is refused
    // because thousandths hold three decimals. An entry may have an empty text but a loss needs a
    // reason, and two spaces do not count as one. The loss of 0,5 then gives 4500, and the final
    // count of 3 takes out 1500 to reach 3000.
    const Case cases[] = {
        { StockOperation::entry, "2,5", "Livraison", "Mouvement enregistré.", 2500 },
        { StockOperation::entry, "2.5", "", "Mouvement enregistré.", 5000 },
        { StockOperation::entry, "2,5555", "", "Quantité invalide.", 5000 },
        { StockOperation::loss, "1", "  ", "Le motif est obligatoire.", 5000 },
        { StockOperation::loss, "9", "Casse", "Stock insuffisant pour « Huile » : 5 disponible(s).", 5000 },
        { StockOperation::loss, "0,5", "Casse", "Mouvement enregistré.", 4500 },
        // A sign, letters or a scanned code are refused as typed, never read as another figure.
        { StockOperation::count, "-1", "Inventaire physique", "La quantité ne peut pas être négative.", 4500 },
        { StockOperation::entry, "-5", "Livraison", "La quantité ne peut pas être négative.", 4500 },
        { StockOperation::loss, "abc", "Casse", "Quantité invalide.", 4500 },
        { StockOperation::entry, "99999999999", "Livraison", "Quantité invalide.", 4500 },
        { StockOperation::entry, "6151100000019", "Livraison", "Quantité invalide.", 4500 },
        { StockOperation::count, "3", "Inventaire physique", "Mouvement enregistré.", 3000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quantity.toStdString());
        // Several cases in a row expect the same message. Without clearing, a notice left by the
        // previous case could satisfy the next one.
        clearNotices();
        const Shown shown = runOperation(page, product, c.operation, c.quantity, c.text);
        EXPECT_EQ(shown.notice, c.notice);
        // Set when the dialog refused and stayed open. The field must then hold the text exactly
        // as typed, so that the user can correct it.
        if (shown.kept) {
            EXPECT_EQ(*shown.kept, c.quantity);
        }
        EXPECT_EQ(inventory().balanceOf(m_warehouse, product), c.balance);
    }
    // The list follows the ledger on its own.
    EXPECT_TRUE(waitUntil([page] { return page->shownRows().size() == 1 && page->shownRows().front().quantity == 3000; }));
}

TEST_F(InventoryPageTest, ListsMovementsNewestFirstHidingSaleNotes)
{
    const QString product = addProduct(QStringLiteral("Huile"), 250, 0);
    const QString service = addProduct(QStringLiteral("Livraison"), 0, 0, false);
    // Written in the order entry, sale, service, so the rows come out reversed: the service at 0,
    // the sale at 1 and the opening stock at 2.
    move(product, 2000);
    move(product, -500, {}, MovementType::sale, ReferenceType::sale);
    move(service, 1000);
    InventoryPage* page = openPage();
    page->tabs()->setCurrentIndex(1);
    const QAbstractItemModel* model = page->movementsView()->model();
    // An ASSERT, because the cells below are read at rows 0 to 2.
    ASSERT_EQ(model->rowCount(), 3);
    QStringList headers;
    for (int c = 0; c < model->columnCount(); ++c)
        headers << model->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList { "Date", "Produit", "Type", "Entrée", "Sortie", "Note" }));
    // Columns follow the headers checked above: 1 is the product, 2 the type, 3 the entry, 4 the
    // exit and 5 the note.
    auto cell = [&](int row, int column) { return model->index(row, column).data().toString(); };
    // A service's movement is listed even though the stock tab leaves the product out, with a dash
    // in place of its name. The stored 1000 reads as "+1".
    EXPECT_EQ((QStringList { cell(0, 1), cell(0, 3), cell(0, 5) }), (QStringList { "—", "+1", "note 1000" }));
    // The sale was stored with "note -500", but its row shows "Vente" in the note column. The exit
    // is written with the minus sign U+2212, so comparing it with a plain hyphen would fail.
    EXPECT_EQ((QStringList { cell(1, 2), cell(1, 4), cell(1, 5) }), (QStringList { "Vente", QString(QChar(0x2212)) + "0,5", "Vente" }));
    EXPECT_EQ((QStringList { cell(2, 1), cell(2, 2) }), (QStringList { "Huile", "Stock initial" }));
}

TEST_F(InventoryPageTest, TheStockListMakesNoWidgetPerLineAndItsMenuOffersTheOperations)
{
    const QString oil = addProduct(QStringLiteral("Huile"), 250, 0);
    InventoryPage* page = openPage();
    // Counted while the list has a single line. After 300 more the number must be the same, which
    // a list creating even one widget per line could not achieve.
    const int widgets = widgetsUnder(page);
    for (int i = 0; i < 300; ++i)
        addProduct(QStringLiteral("Article %1").arg(i, 3, 10, QLatin1Char('0')), 100, 0);
    ASSERT_TRUE(waitUntil([page] { return page->shownRows().size() == 301; }));
    EXPECT_EQ(widgetsUnder(page), widgets);

    // The line's "⋮" pops up the operations; an entry opens its dialog.
    clickLinePart(*page->stockList(), 300, CardLinePart::menu);
    QMenu* menu = nullptr;
    // The popup may open a moment after the click. The cast yields null for a popup that is not a
    // menu, so the wait goes on until a real one is active.
    ASSERT_TRUE(waitUntil([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    QStringList entries;
    for (const QAction* action : menu->actions())
        entries << action->text();
    EXPECT_EQ(entries, page->menuEntriesOf(oil));
    bool opened = false;
    // Registered before the entry is triggered so that the dialog finds its answer waiting. It
    // notes the dialog's type and then closes it, whatever the type, so the test is not left with
    // an open dialog.
    answerNextDialog([&](QWidget* dialog) {
        opened = qobject_cast<StockMovementDialog*>(dialog) != nullptr;
        static_cast<QDialog*>(dialog)->reject();
    });
    menu->actions().at(0)->trigger();
    menu->close();
    // The dialog may open after trigger() has returned. Waiting also keeps `opened` alive until
    // the lambda that holds a reference to it has run.
    EXPECT_TRUE(waitUntil([&] { return opened; }));
}

// Checks nothing itself: it saves both tabs in French and in English for a person to look at.
TEST_F(InventoryPageTest, Screenshots)
{
    const QString oil = addProduct(QStringLiteral("Huile de palme 1 L"), 1200, 5000);
    const QString rice = addProduct(QStringLiteral("Riz parfumé 5 kg"), 3800, 10000);
    const QString soap = addProduct(QStringLiteral("Savon de Marseille"), 350, 0);
    // The three products give three different lines: oil is low with 4 for a minimum of 5, rice
    // was never moved and is out of stock, and soap has 24 - 2 = 22 with no threshold.
    move(oil, 4000);
    move(soap, 24000);
    move(soap, -2000, {}, MovementType::loss);
    (void)rice;
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // The language is set before the page is built, and a new page is opened for each one, so
        // its texts are created in that language.
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("fr") : QStringLiteral("en");
        InventoryPage* page = openPage();
        saveScreenshot(m_window.get(), QStringLiteral("inventory_stock_%1.png").arg(suffix));
        page->tabs()->setCurrentIndex(1);
        saveScreenshot(m_window.get(), QStringLiteral("inventory_movements_%1.png").arg(suffix));
    }
}

} // namespace
