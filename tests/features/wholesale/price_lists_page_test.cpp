// The wholesale prices screen: the lists with their lines and detail, the list, tiers and
// customers dialogs, the packagings tab with its dialog, and their screenshots.

#include "wholesale_ui_test.h"

#include "support/screenshots.h"
#include "support/wait.h"

#include "features/wholesale/presentation/pages/price_lists_page.h"
#include "features/wholesale/presentation/widgets/packaging_dialog.h"
#include "features/wholesale/presentation/widgets/price_list_dialogs.h"

#include "features/catalog/presentation/widgets/product_search_field.h"
#include "shared/widgets/session_money.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The tests start from the list m_list, named Revendeurs, with two tiers for water, one for any
// quantity and one from 100. Quantities are stored in thousandths of a unit and discounts in basis
// points, so a typed 25 becomes 25000 and 12,5 % becomes 1250. The page and the dialogs write to
// the database, and view() rereads it to check the result.
class PriceListsPageTest : public WholesaleUiTest
{
protected:
    // selectedList() is static and so outlives any one page: it is cleared here and again in
    // TearDown, or a test that selects a list would decide which one the next test's page shows.
    // The base SetUp comes first because the update needs its database. The condition 1 is true
    // for each row, so the products seeded so far all become stockable.
    void SetUp() override
    {
        WholesaleUiTest::SetUp();
        PriceListsPage::selectedList().reset();
        ProductsCompanion stock;
        stock.isStockable = true;
        db().products().update(stock, QStringLiteral("1"), {});
    }
    void TearDown() override
    {
        PriceListsPage::selectedList().reset();
        WholesaleUiTest::TearDown();
    }

    PriceListsPage* page() { return showPage(new PriceListsPage(context())); }
    QString money(qint64 amount) { return formatMoney(&session(), amount); }
    // Runs a new query on each call, so the result is what is stored at that moment and not what a
    // page holds. The query is given no parent, so the unique_ptr frees it. An unknown id gives a
    // default-constructed view instead of an error.
    PriceListView view(const QString& listId)
    {
        std::unique_ptr<WatchedQuery> query(wholesale().watchPriceLists(session().establishment.id, nullptr));
        for (const PriceListView& found : wholesale().priceListViewsOf(*query)) {
            if (found.list.id == listId)
                return found;
        }
        return {};
    }
};

TEST_F(PriceListsPageTest, ListsAndTheShownListsDetail)
{
    const QString half = wholesale().savePriceList(session(), 1250, std::nullopt, QStringLiteral("Demi-gros"),
                                                   QStringLiteral("Paiement à 30 jours")).id;
    wholesale().setPriceListActive(session(), half, false);
    // The page opens after the second list is made and switched off, so its first reading already
    // holds both. With nothing selected yet it shows the first line, Demi-gros, which sorts before
    // Revendeurs although it was created later.
    PriceListsPage* prices = page();
    ASSERT_EQ(prices->views().size(), 2u);
    EXPECT_EQ(prices->listLines(), (QStringList { QStringLiteral("remise 12,50 % · 0 prix · 0 client(s) · inactive"),
                                                  QStringLiteral("remise 10 % · 2 prix · 1 client(s)") }));
    EXPECT_EQ(prices->shown()->list.id, half);
    EXPECT_EQ(prices->detailLine(), QStringLiteral("Remise générale 12,50 % sur le prix public · Paiement à 30 jours"));
    EXPECT_TRUE(prices->showsNoTiers());

    prices->select(m_list);
    EXPECT_EQ(prices->shown()->list.id, m_list);
    // The last column is the gap to the public price: (950 - 1000) / 1000 is -5,0 % and (900 -
    // 1000) / 1000 is -10,0 %. A minimum of 0 reads as « toute quantité ».
    EXPECT_EQ(prices->tableRows(), (QStringList { QStringLiteral("Eau | toute quantité | ") + money(1000) + QStringLiteral(" | ")
                                                      + money(950) + QStringLiteral(" | -5,0 %"),
                                                  QStringLiteral("Eau | 100 | ") + money(1000) + QStringLiteral(" | ") + money(900)
                                                      + QStringLiteral(" | -10,0 %") }));

    // Switching the list off shows at once.
    prices->setShownActive(false);
    // The lines are read again on each poll, because the page may take the change from the
    // database after the call has returned. Index 1 is still Revendeurs: switching a list off does
    // not move it.
    EXPECT_TRUE(waitUntil([&] { return prices->listLines()[1].endsWith(QStringLiteral(" · inactive")); }))
        << prices->listLines()[1].toStdString();
}

TEST_F(PriceListsPageTest, ListDialogReadsTheDiscountAndRefusesBadOnes)
{
    // No stored value means that save() must refuse and show the notice, whereas 0 is a real
    // discount and must be saved. An empty notice means that a successful save says nothing.
    struct Case {
        QString typed;
        std::optional<qint64> stored;
        QString notice;
    };
    // 1,005 % is 100,5 basis points and 0,285 % is 28,5, which round up to 101 and 29; in binary
    // floating point both products fall just under the half and would give 100 and 28. 0,004 % is
    // 0,4 basis point and rounds down to 0. 100,01 % is 10001, one above the highest discount
    // accepted.
    const std::vector<Case> cases {
        // Read exactly in decimal, half up to the basis point.
        { QStringLiteral("1,005"), 101, {} },
        { QStringLiteral("0,285"), 29, {} },
        { QStringLiteral("12,5"), 1250, {} },
        { QStringLiteral("100"), 10000, {} },
        { QStringLiteral("0,004"), 0, {} },
        { QStringLiteral("100,01"), std::nullopt, QStringLiteral("Remise invalide.") },
        { QStringLiteral("dix"), std::nullopt, QStringLiteral("Remise invalide.") },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        PriceListDialog dialog(context(), std::nullopt, m_window.get());
        dialog.show();
        // Successful saves stay in the database for the rest of the loop, and a name already taken
        // is refused, so each case gets its own number.
        dialog.nameField()->setText(QStringLiteral("Grille %1").arg(++n));
        dialog.discountField()->setText(c.typed);
        EXPECT_EQ(dialog.save(), c.stored.has_value());
        if (c.stored) {
            EXPECT_EQ(dialog.saved()->discountBp, *c.stored);
        }
        EXPECT_EQ(noticeText(), c.notice);
        clearNotices();
    }
    PriceListDialog same(context(), std::nullopt, m_window.get());
    same.show();
    // The clash is found whatever the case of the letters, and the message quotes the name as
    // typed, not the stored Revendeurs.
    same.nameField()->setText(QStringLiteral("REVENDEURS"));
    EXPECT_FALSE(same.save());
    EXPECT_EQ(noticeText(), QStringLiteral("La grille « REVENDEURS » existe déjà."));
}

TEST_F(PriceListsPageTest, TiersDialogSavesEveryRowOrNone)
{
    // The dialog takes its rows from the view it is given. The tier of minimum 0 shows an empty
    // minimum field, and 100000 thousandths show as 100.
    TiersDialog dialog(context(), view(m_list), m_window.get());
    dialog.show();
    ASSERT_EQ(dialog.rows().size(), 2u);
    EXPECT_TRUE(dialog.rows()[0].minimum->text().isEmpty());
    EXPECT_EQ(dialog.rows()[1].minimum->text(), QStringLiteral("100"));
    EXPECT_EQ(dialog.rows()[1].price->text(), QStringLiteral("900"));

    // The rice row comes third, with no valid price yet. A refused save keeps the rows, so the
    // same dialog is corrected and saved again below.
    dialog.addRow(product(m_rice));
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(noticeText(), QStringLiteral("« Riz » : quantité ou prix invalide."));
    clearNotices();
    dialog.rows()[2].price->setText(QStringLiteral("800"));
    // A second empty minimum for water is the same tier as the first.
    dialog.addRow(product(m_water), 0, 0, 940);
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(noticeText(), QStringLiteral("Deux paliers identiques pour un même article."));
    clearNotices();
    // Four rows less one make the three items counted below. With the clash gone the save goes
    // through and, unlike that of the list dialog, confirms it with a notice.
    dialog.removeRow(1);
    EXPECT_TRUE(dialog.save());
    EXPECT_EQ(noticeText(), QStringLiteral("Prix enregistrés."));
    EXPECT_EQ(view(m_list).items.size(), 3u);

    // Every row removed: the list keeps no tier.
    TiersDialog empty(context(), view(m_list), m_window.get());
    empty.show();
    // The remaining rows close up after a removal, so index 0 is removed until none is left.
    while (!empty.rows().empty())
        empty.removeRow(0);
    EXPECT_TRUE(empty.save());
    EXPECT_TRUE(view(m_list).items.empty());
}

TEST_F(PriceListsPageTest, CustomersDialogMovesCustomersBetweenLists)
{
    // The dialog edits one list, but the views passed to it cover both, which lets it name the
    // list a customer is on now.
    const QString other = wholesale().savePriceList(session(), 0, std::nullopt, QStringLiteral("Grossistes"), {}).id;
    CustomersDialog dialog(context(), view(other).list, { view(m_list), view(other) }, m_window.get());
    dialog.show();
    ASSERT_EQ(dialog.boxes().size(), 2u);
    EXPECT_EQ(dialog.subtitles(), (QStringList { QString(), QStringLiteral("Grille actuelle : Revendeurs") }));
    dialog.searchField()->setText(QStringLiteral("diallo"));
    ASSERT_EQ(dialog.boxes().size(), 1u);
    // Ticking the box writes at once, with no save step. A customer carries a single priceListId,
    // so joining Grossistes also takes it off Revendeurs: the counts go from 1 and 0 to 0 and 1.
    dialog.boxes()[0]->setChecked(true);
    EXPECT_EQ(customer(m_reseller).priceListId, other);
    EXPECT_EQ(view(m_list).customerCount, 0);
    EXPECT_EQ(view(other).customerCount, 1);
}

TEST_F(PriceListsPageTest, PackagingsTabAndDialog)
{
    PriceListsPage* prices = page();
    // 12 units at the public price of 1 000 make the 12 000 shown.
    EXPECT_EQ(prices->packagingRows(),
              QStringList { QStringLiteral("Eau — Carton de 12 / par défaut · code 3000000000028 · soit ") + money(12000)
                            + QStringLiteral(" au prix public") });

    // With no packaging to edit the dialog creates one, its name and default box filled in
    // beforehand. Two products are offered and neither is preselected, so saving stays off until
    // chooseProduct().
    PackagingDialog created(context(), { product(m_water), product(m_rice) }, std::nullopt, m_window.get());
    created.show();
    EXPECT_FALSE(created.saveButton()->isEnabled());
    EXPECT_EQ(created.nameField()->text(), QStringLiteral("Carton"));
    EXPECT_TRUE(created.defaultBox()->isChecked());
    created.chooseProduct(product(m_rice));
    EXPECT_TRUE(created.saveButton()->isEnabled());
    created.unitsField()->setText(QStringLiteral("vingt"));
    EXPECT_FALSE(created.save());
    EXPECT_EQ(noticeText(), QStringLiteral("Nombre d'unités invalide."));
    clearNotices();
    // A well-formed number this time, refused by another rule with its own message: a pack must
    // hold more than one unit.
    created.unitsField()->setText(QStringLiteral("1"));
    EXPECT_FALSE(created.save());
    EXPECT_EQ(noticeText(), QStringLiteral("Un conditionnement contient plus d'une unité."));
    clearNotices();
    created.nameField()->setText(QStringLiteral("Sac"));
    created.unitsField()->setText(QStringLiteral("25"));
    EXPECT_TRUE(created.save());
    EXPECT_EQ(created.saved()->quantity, 25000);
    // The page was opened before the dialog, so its second row has to arrive through the data it
    // watches, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return prices->packagingRows().size() == 2; }));

    // A packaging whose product is not among the active products cannot be saved.
    PackagingDialog orphan(context(), { product(m_rice) }, *db().productPackagings().findById(m_carton), m_window.get());
    // The carton belongs to water, and only rice is offered here.
    EXPECT_FALSE(orphan.saveButton()->isEnabled());
}

TEST_F(PriceListsPageTest, Screenshots)
{
    // Saved once, before the loop: a second save under the same name would be refused.
    wholesale().savePriceList(session(), 1250, std::nullopt, QStringLiteral("Demi-gros"), {});
    wholesale().savePackaging(session(), { .productId = m_rice, .name = QStringLiteral("Sac"), .quantity = 25000 });
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the page and the dialogs are built, so each is constructed in the language
        // that its file suffix names.
        I18n::setCurrent(language);
        m_window->resize(1200, 800);
        PriceListsPage* prices = page();
        // Demi-gros comes first by name and would otherwise be shown, with no tier to fill the
        // table.
        prices->select(m_list);
        saveScreenshot(prices, QStringLiteral("price_lists") + suffix(language));
        prices->tabs()->setCurrentIndex(1);
        saveScreenshot(prices, QStringLiteral("packagings") + suffix(language));
        TiersDialog tiers(context(), view(m_list), m_window.get());
        tiers.show();
        saveScreenshot(&tiers, QStringLiteral("tiers_dialog") + suffix(language));
        CustomersDialog customers(context(), view(m_list).list, { view(m_list) }, m_window.get());
        customers.show();
        saveScreenshot(&customers, QStringLiteral("customers_dialog") + suffix(language));
        PackagingDialog packaging(context(), { product(m_water) }, *db().productPackagings().findById(m_carton), m_window.get());
        packaging.show();
        saveScreenshot(&packaging, QStringLiteral("packaging_dialog") + suffix(language));
    }
}

} // namespace
