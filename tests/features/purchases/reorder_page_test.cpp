// The reorder screen: groups by usual supplier, ticks and quantities, ordering a group or a line
// without supplier, the exported table, and the screenshots; the painted lines answer clicks on
// their parts and a long list makes no widget per line.

#include "purchases_ui_test.h"

#include "support/list_lines.h"
#include "support/screenshots.h"
#include "shared/documents/document_readers.h"
#include "support/widget_test.h"

#include "features/inventory/data/inventory_service.h"
#include "features/inventory/domain/stock_movement_types.h"
#include "features/purchases/presentation/pages/reorder_page.h"

#include "core/database/generated/purchase_tables.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/session_money.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sets up three products that each need ordering for a different reason or supplier, and adds
// helpers to reach a product's painted line and the menus it pops up.
class ReorderPageTest : public PurchasesUiTest
{
protected:
    // Leaves one product with a usual supplier and two without. Receiving 4 units of rice and
    // selling 3,5 leaves 0,5 in stock; oil and salt have no stock at all and are suggested because
    // of their minimum.
    void SetUp() override
    {
        PurchasesUiTest::SetUp();
        // Rice bought from the supplier and nearly sold out; oil and salt never bought.
        orderOfTenThousand(true);
        sell(m_rice, 3500);
        setMinStock(m_oil, 2000);
        m_salt = addProduct(QStringLiteral("Sel 1 kg"), 150);
        setMinStock(m_salt, 1000);
    }

    // Takes the stock out with a sale movement written directly, without going through a till. The
    // movement type matters, as the suggestions are worked out from the quantities sold.
    void sell(const QString& productId, qint64 quantity)
    {
        InventoryService inventory(db());
        const QString warehouse = inventory.defaultWarehouse(session().establishment.id).id;
        db().transaction([&] {
            inventory.applyMovement(session(), { .warehouseId = warehouse, .productId = productId, .movementType = MovementType::sale,
                                                 .referenceType = ReferenceType::sale, .quantityOut = quantity });
        });
    }

    // The minimum is in thousandths like the other quantities: 2000 means 2 units.
    void setMinStock(const QString& productId, qint64 minStock)
    {
        ProductsCompanion values;
        values.minStock = minStock;
        db().products().update(values, QStringLiteral("id = ?"), { productId });
    }

    QString money(qint64 amount) { return formatMoney(&session(), amount); }

    // Counts by the note that orders from the reorder screen carry, which leaves out the order
    // placed in SetUp().
    std::size_t ordersCreated()
    {
        return db().purchases().select(QStringLiteral("notes = ?"), { QStringLiteral("Réapprovisionnement suggéré") }).size();
    }

    // Looks the row up again on each call, because rows move when the suggestions are reloaded or
    // a product changes group.
    static CardLine lineOf(ReorderPage* page, const QString& productId)
    {
        return page->list()->cardLines()->lineOf(page->lineOfProduct(productId));
    }

    // Chooses the entry `text` of the menu the last click popped up.
    static void pickFromMenu(const QString& text)
    {
        QMenu* menu = poppedMenu();
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                // The menu is closed before its action runs, and the function returns at once: the
                // action may rebuild the list, so the loop does not go on over the menu's entries.
                menu->close();
                action->trigger();
                return;
            }
        }
        // Lists the entries that were there, to help when a label has changed. FAIL leaves this
        // helper only; the test that called it goes on.
        FAIL() << "no entry " << text.toStdString() << " in " << entriesOf(*menu).join(QStringLiteral(", ")).toStdString();
    }

    QString m_salt;
};

// Goes through the page's methods rather than clicks: the suggestions, the edits, the refused day
// counts, the exported table, then the orders. The steps build on each other, so the quantities
// typed early are the ones exported and ordered later.
TEST_F(ReorderPageTest, GroupsOrdersAndExportsAndScreenshots)
{
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        auto* page = showPage(new ReorderPage(context()));
        ASSERT_TRUE(page->suggestions().has_value());
        saveScreenshot(page, language == AppLanguage::fr ? QStringLiteral("reorder_fr.png") : QStringLiteral("reorder_en.png"));
    }
    I18n::setCurrent(AppLanguage::fr);
    auto* page = showPage(new ReorderPage(context()));
    ASSERT_EQ(page->suggestions()->size(), 3u);
    // The group of a known supplier comes first and the products without one come last; the rows
    // and subtitles below are indexed on that order.
    EXPECT_EQ(page->groupTitles(), (QStringList { QStringLiteral("Brasseries du Cameroun"), QStringLiteral("Articles sans fournisseur habituel") }));
    // Rice: 500 left, 3 500 sold over 30 days (117 a day): 117 × 21 − 500 rounded up to 2 units at 2 500.
    EXPECT_EQ(page->quantityOf(m_rice), 2000);
    EXPECT_EQ(page->groupSubtitles().value(0), QStringLiteral("1 article(s) · ") + money(5000));

    // A quantity typed with a comma, an unticked line, a parameter that is not a number.
    page->setQuantity(m_rice, 2500);
    // 2,5 × 2500 = 6250.
    EXPECT_EQ(page->groupSubtitles().value(0), QStringLiteral("1 article(s) · ") + money(6250));
    page->setTicked(m_oil, false);
    // With the oil unticked, the salt alone counts: 2 units at 150.
    EXPECT_EQ(page->groupSubtitles().value(1), QStringLiteral("1 article(s) · ") + money(300));
    // A day count that is not one is refused over the page, naming its field; the suggestions
    // on view stay those of the last days read.
    struct Refused {
        QString typed;
        QString refusal;
    };
    const QString analysed = QStringLiteral("Ventes analysées : un nombre de jours de 1 à 3650.");
    // The same sentence is expected for a word, a negative number, zero, a number far too large
    // and a barcode, because it states the range that each of them misses.
    const Refused refusals[] = {
        { QStringLiteral("abc"), analysed },
        { QStringLiteral("-5"), analysed },
        { QStringLiteral("0"), analysed },
        { QStringLiteral("99999999999"), analysed },
        { QStringLiteral("6151100000019"), analysed },
    };
    for (const Refused& r : refusals) {
        SCOPED_TRACE(r.typed.toStdString());
        clearNotices();
        page->analysisField()->setText(r.typed);
        page->load();
        EXPECT_EQ(noticeText(), r.refusal);
        EXPECT_EQ(page->analysisField()->text(), r.typed);
        // The quantity typed earlier is still 2500. A reload would have put the suggested 2000
        // back, so this shows that the refused load touched nothing.
        EXPECT_EQ(page->quantityOf(m_rice), 2500);
    }
    clearNotices();
    // A valid day count is put back because ordering, further down, reloads the suggestions.
    page->analysisField()->setText(QStringLiteral("30"));

    const ReportDocument exported = page->document();
    ASSERT_EQ(exported.tables.size(), 1);
    EXPECT_EQ(exported.tables[0].rows.size(), 2); // the unticked oil is left out
    EXPECT_EQ(exported.tables[0].rows[0][0].text, std::optional<QString>(QStringLiteral("Brasseries du Cameroun")));
    // Column 8 holds the line's amount as a number, next to cells that hold text, and it follows
    // the typed quantity: 6250, not the suggested 5000.
    EXPECT_EQ(exported.tables[0].rows[0][8].value, std::optional<qint64>(6250));

    // Ordering the supplier's group creates one purchase and reloads the suggested quantities.
    const std::vector<ReorderSuggestion> group { page->suggestions()->front() };
    // The group is a copy of the suggestion, so it is still good after the page reloads its own.
    page->order(m_supplier, group);
    const std::vector<Purchase> created = db().purchases().select(QStringLiteral("notes = ?"), { QStringLiteral("Réapprovisionnement suggéré") });
    ASSERT_EQ(created.size(), 1u);
    // The typed 2500 is ordered although the suggestion passed in was made for 2000: order() takes
    // the quantity from the page.
    EXPECT_EQ(db().purchaseItems().selectOne(QStringLiteral("purchase_id = ?"), { created.front().id })->quantityOrdered, 2500);
    // The reload drops the typed quantity and suggests 2 units again.
    EXPECT_EQ(page->quantityOf(m_rice), 2000);

    // A product without supplier is ordered alone once a supplier is chosen, then comes back
    // under that supplier; a quantity of 0 orders nothing.
    const ReorderSuggestion salt = *std::find_if(page->suggestions()->begin(), page->suggestions()->end(),
                                                 [&](const ReorderSuggestion& s) { return s.productId == m_salt; });
    page->chooseSupplier(m_salt, m_supplier);
    page->setQuantity(m_salt, 0);
    page->order(m_supplier, { salt });
    EXPECT_EQ(db().purchases().select(QStringLiteral("notes = ?"), { QStringLiteral("Réapprovisionnement suggéré") }).size(), 1u);
    page->setQuantity(m_salt, 1000);
    page->order(m_supplier, { salt });
    EXPECT_EQ(db().purchases().select(QStringLiteral("notes = ?"), { QStringLiteral("Réapprovisionnement suggéré") }).size(), 2u);
    // The second group is still there because the oil has no supplier yet.
    EXPECT_EQ(page->groupTitles(), (QStringList { QStringLiteral("Brasseries du Cameroun"), QStringLiteral("Articles sans fournisseur habituel") }));
    // Compares the first 12 characters, exactly the length of "2 article(s)", and so leaves the
    // amount out.
    EXPECT_EQ(page->groupSubtitles().value(0).left(12), QStringLiteral("2 article(s)"));
}

// The lines are painted, not made of widgets, so the test clicks on a part of a row and checks
// what the row shows afterwards, what the page has computed and what was saved.
TEST_F(ReorderPageTest, ThePartsOfTheLinesAnswerClicks)
{
    auto* page = showPage(new ReorderPage(context()));
    ListTable& list = *page->list();
    // The supplier's header, rice, the header of the products without supplier, oil and salt.
    ASSERT_EQ(list.rowCount(), 5);
    EXPECT_EQ(list.cardLines()->lineOf(0).link, QStringLiteral("Créer la commande"));
    EXPECT_EQ(list.cardLines()->lineOf(2).link, QString()) << "no order for the products without supplier";
    EXPECT_EQ(lineOf(page, m_rice).title, QStringLiteral("Riz 25 kg"));
    // 500 in stock at 117 a day lasts 4,27 days, shown as 4 whole days.
    EXPECT_EQ(lineOf(page, m_rice).details, QStringLiteral("stock 0,5 · 0,117 vendus / jour · couvre 4 j"));
    // The line shows the cost of one unit, 2500. The 5000 for both units is in the header's
    // subtitle.
    EXPECT_EQ(lineOf(page, m_rice).amount, money(2500));
    EXPECT_EQ(lineOf(page, m_rice).leadingLink, QStringLiteral("× 2"));
    EXPECT_EQ(lineOf(page, m_rice).link, QString()) << "the rice has its supplier";
    EXPECT_EQ(lineOf(page, m_salt).link, QStringLiteral("Fournisseur…"));
    EXPECT_FALSE(lineOf(page, m_salt).menu) << "no order before a supplier is chosen";

    struct Tip {
        const char* what;
        int row;
        CardLinePart part;
        const char* expected;
    };
    // Each part of a line has its own tooltip, so the text proves that the position on the row
    // leads to the intended part.
    for (const Tip& tip : std::vector<Tip> { { "quantity", page->lineOfProduct(m_rice), CardLinePart::leadingLink, "Modifier la quantité" },
                                             { "tick", page->lineOfProduct(m_rice), CardLinePart::control, "Retirer de la commande" },
                                             { "supplier", page->lineOfProduct(m_salt), CardLinePart::link, "Choisir le fournisseur" } })
        EXPECT_EQ(toolTipOfLinePart(list, tip.row, tip.part), QString::fromUtf8(tip.expected)) << tip.what;

    // Unticking and ticking again paint the line and its header again, without new lines.
    QSignalSpy resets(list.model(), &QAbstractItemModel::modelReset);
    // Attached together with the reset spy before the clicks, to tell a repaint of existing rows
    // from a rebuild of the whole list, which would also lose the user's place.
    QSignalSpy changes(list.model(), &QAbstractItemModel::dataChanged);
    clickLinePart(list, page->lineOfProduct(m_oil), CardLinePart::control);
    EXPECT_EQ(page->groupSubtitles().value(1), QStringLiteral("1 article(s) · ") + money(300));
    EXPECT_EQ(list.cardLines()->lineOf(2).details, QStringLiteral("1 article(s) · ") + money(300));
    EXPECT_FALSE(lineOf(page, m_oil).avatarActive) << "an unticked line is dimmed";
    EXPECT_EQ(toolTipOfLinePart(list, page->lineOfProduct(m_oil), CardLinePart::control), QStringLiteral("Ajouter à la commande"));
    // The export follows the ticks as well: rice and salt remain.
    EXPECT_EQ(page->document().tables.value(0).rows.size(), 2);
    clickLinePart(list, page->lineOfProduct(m_oil), CardLinePart::control);
    // Oil is 4 units at 4000 = 16000, and salt adds 300.
    EXPECT_EQ(page->groupSubtitles().value(1), QStringLiteral("2 article(s) · ") + money(16300));
    EXPECT_EQ(resets.count(), 0);
    // Two clicks, each changing the line and its header, make at least four changes.
    EXPECT_GE(changes.count(), 4);

    // The quantity opens the prompt with the quantity shown; a comma is read.
    QString asked;
    answerNextDialog([&asked](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"));
        asked = dialog->windowTitle() + QStringLiteral(" | ") + field->text();
        // The field opens with the current quantity in it. Without clearing it, the typed text
        // would be added to the 2.
        field->clear();
        QTest::keyClicks(field, QStringLiteral("3,5"));
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    clickLinePart(list, page->lineOfProduct(m_rice), CardLinePart::leadingLink);
    EXPECT_EQ(asked, QStringLiteral("Quantité à commander — Riz 25 kg | 2"));
    EXPECT_EQ(page->quantityOf(m_rice), 3500);
    EXPECT_EQ(lineOf(page, m_rice).leadingLink, QStringLiteral("× 3,5"));
    // 3,5 × 2500 = 8750, and still without a reset of the list.
    EXPECT_EQ(page->groupSubtitles().value(0), QStringLiteral("1 article(s) · ") + money(8750));
    EXPECT_EQ(resets.count(), 0);

    // "Créer la commande" orders the group's ticked lines.
    clickLinePart(list, 0, CardLinePart::link);
    ASSERT_EQ(ordersCreated(), 1u);
    const std::vector<Purchase> created = db().purchases().select(QStringLiteral("notes = ?"), { QStringLiteral("Réapprovisionnement suggéré") });
    EXPECT_EQ(db().purchaseItems().selectOne(QStringLiteral("purchase_id = ?"), { created.front().id })->quantityOrdered, 3500);

    // The supplier link lists the active suppliers; once one is chosen, the line's menu orders
    // the line from it.
    suppliers().create(session(), { .name = QStringLiteral("Alimentation Générale") });
    // Reloads after the new supplier was saved, before the link's menu is opened. The names are
    // then expected in alphabetical order, not in the order of creation.
    page->load();
    clickLinePart(list, page->lineOfProduct(m_salt), CardLinePart::link);
    QMenu* menu = poppedMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entriesOf(*menu), (QStringList { QStringLiteral("Alimentation Générale"), QStringLiteral("Brasseries du Cameroun") }));
    pickFromMenu(QStringLiteral("Brasseries du Cameroun"));
    EXPECT_EQ(lineOf(page, m_salt).link, QStringLiteral("Brasseries du Cameroun"));
    // Choosing a supplier is what gives the line its menu, so this has to hold before the menu
    // part can be clicked.
    ASSERT_TRUE(lineOf(page, m_salt).menu);
    EXPECT_EQ(toolTipOfLinePart(list, page->lineOfProduct(m_salt), CardLinePart::menu), QStringLiteral("Commander chez ce fournisseur"));
    clickLinePart(list, page->lineOfProduct(m_salt), CardLinePart::menu);
    pickFromMenu(QStringLiteral("Commander chez ce fournisseur"));
    ASSERT_EQ(ordersCreated(), 2u);
    // Sorted by rowid so that back() is the order just placed and not the earlier one for the
    // rice.
    const std::vector<Purchase> both = db().purchases().select(QStringLiteral("notes = ?"), { QStringLiteral("Réapprovisionnement suggéré") },
                                                               QStringLiteral("rowid"));
    const std::vector<PurchaseItem> items = db().purchaseItems().select(QStringLiteral("purchase_id = ?"), { both.back().id });
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front().productId, m_salt);
    EXPECT_EQ(both.back().supplierId, m_supplier);
}

TEST_F(ReorderPageTest, WithoutTheRightToOrderTheLinesOnlyShowAndTick)
{
    // The page reads the rights as it is built, so they are narrowed first. The links and the menu
    // disappear, while the rows themselves stay the same.
    narrowSessionTo({ QStringLiteral("purchases.view") });
    auto* page = showPage(new ReorderPage(context()));
    ListTable& list = *page->list();
    ASSERT_EQ(list.rowCount(), 5);
    EXPECT_EQ(list.cardLines()->lineOf(0).link, QString()) << "no order of the group";
    EXPECT_EQ(lineOf(page, m_salt).link, QString()) << "no supplier to choose";
    EXPECT_FALSE(lineOf(page, m_salt).menu);
    clickLinePart(list, page->lineOfProduct(m_salt), CardLinePart::control);
    // Ticking needs no right to order: with the salt out, the oil's 16000 remains.
    EXPECT_EQ(page->groupSubtitles().value(1), QStringLiteral("1 article(s) · ") + money(16000));
}

TEST_F(ReorderPageTest, AFewHundredSuggestionsMakeNoWidgetPerLine)
{
    auto* page = showPage(new ReorderPage(context()));
    // Counted with three suggestions on view, as the figure that a hundred times more lines must
    // not exceed.
    const int few = widgetsUnder(page);
    // One transaction around all the inserts and updates, instead of one commit per statement.
    // Each article has no stock and a minimum of 1 unit, so each becomes a suggestion.
    db().connection().transaction([&] {
        for (int i = 0; i < 300; ++i)
            setMinStock(addProduct(QStringLiteral("Article %1").arg(i, 3, 10, QLatin1Char('0')), 100 + i), 1000);
    });
    page->load();
    ASSERT_EQ(page->suggestions()->size(), 303u);
    // 303 lines and the two group headers.
    EXPECT_EQ(page->list()->rowCount(), 305);
    EXPECT_LE(widgetsUnder(page), few) << "no widget per line";
    EXPECT_LT(widgetsUnder(page), 100);

    // A line far down answers its tick like the first ones.
    const QString last = page->suggestions()->back().productId;
    clickLinePart(*page->list(), page->lineOfProduct(last), CardLinePart::control);
    // The group without supplier holds the oil, the salt and the 300 articles, 302 in all;
    // unticking one leaves 301.
    EXPECT_TRUE(page->groupSubtitles().value(1).startsWith(QStringLiteral("301 article(s) · ")));
    EXPECT_LE(widgetsUnder(page), few);
}

// Checks the saved file with a separate reader, openpyxl, so a workbook that the program's own
// code accepts but another cannot open is caught. Where that reader is missing, the test is
// skipped rather than failed.
TEST_F(ReorderPageTest, TheListIsExportedAsAWorkbook)
{
    const std::optional<QString> python = DocumentReaders::pythonWithOpenpyxl();
    if (!python)
        GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed: the workbook cannot be checked";
    const QByteArray home = qgetenv("HOME");
    // The home folder is moved into the test's own folder for the export, so that the workbook is
    // not written among the user's documents.
    qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
    auto* page = showPage(new ReorderPage(context()));
    ASSERT_TRUE(page->exportButton()->isEnabled());
    page->exportButton()->click();
    const QString notice = noticeText();
    // Put back before the notice is checked, since a failed ASSERT leaves the function and would
    // keep the changed variable for the tests that follow.
    qputenv("HOME", home);
    ASSERT_TRUE(notice.startsWith(QStringLiteral("Excel enregistré : "))) << notice.toStdString();
    // The file's path is whatever follows the fixed opening of the notice, so the test does not
    // have to know the name chosen for it.
    const QString path = notice.mid(QStringLiteral("Excel enregistré : ").size());
    EXPECT_TRUE(path.contains(QStringLiteral("reapprovisionnement")));
    // The script prints the filled cells of the first sheet on one line, separated by bars. The
    // path is passed as an argument and not pasted into the script, so it needs no quoting.
    const auto read = DocumentReaders::run(*python, { QStringLiteral("-c"),
                                                      QStringLiteral("import sys, openpyxl\n"
                                                                     "rows = list(openpyxl.load_workbook(sys.argv[1]).worksheets[0].values)\n"
                                                                     "print('|'.join(str(v) for row in rows for v in row if v is not None))\n"),
                                                      path });
    EXPECT_EQ(read.exitCode, 0) << read.err.toStdString();
    // Looks for column titles, the supplier and two products anywhere in the output, without
    // fixing their positions. Accented titles such as "À commander" also show that the text
    // survived the encoding.
    for (const char* expected : { "Fournisseur", "À commander", "Montant", "Brasseries du Cameroun", "Riz 25 kg", "Sel 1 kg" })
        EXPECT_TRUE(read.out.contains(QString::fromUtf8(expected))) << expected << "\n" << read.out.toStdString();
}

} // namespace
