// The bills-of-materials and production screens with their dialogs: live figures, saving once,
// planning, the detail's actions, completion checks, failures shown with a way out, and the
// screenshots in French and English.

#include "support/fixtures/accounts_ui_test.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/inventory/data/inventory_service.h"
#include "features/inventory/domain/stock_movement_types.h"
#include "features/production/data/production_service.h"
#include "features/production/presentation/pages/boms_page.h"
#include "features/production/presentation/pages/production_page.h"
#include "features/production/presentation/widgets/bom_dialog.h"
#include "features/catalog/presentation/widgets/product_search_field.h"
#include "features/production/presentation/widgets/production_order_dialogs.h"

#include "core/database/generated/catalog_tables.h"
#include "core/i18n/app_language.h"
#include "core/platform/desktop_launcher.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QUrl>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the bills-of-materials and production pages and their dialogs against a real test
// database, typing into fields and reading back the texts, notices and rows they leave. Each test
// starts signed in as administrator with one finished product and two materials, then builds
// bills, stock or orders through the services before opening a screen. Quantities are whole
// thousandths (2500 is 2,5), rates and margins are hundredths of a percent (1800 is 18 %), and
// amounts are whole currency units. Expected sentences are French, so a test that switches
// language must switch back before checking texts.
class ProductionPagesTest : public AccountsUiTest
{
protected:
    // Signing in comes before the products, because addProduct files them under the session's
    // establishment. The juice sells at 1 180 with 18 % tax included, a net price of 1 000, which
    // keeps the expected margins easy to check by hand.
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        m_juice = addProduct(QStringLiteral("Jus de bissap 1 L"), 0, 1180, 1800);
        m_flowers = addProduct(QStringLiteral("Fleurs de bissap"), 1000);
        m_sugar = addProduct(QStringLiteral("Sucre"), 300);
    }

    // The language is global, and a failed ASSERT inside a bilingual loop leaves its test while
    // English is still set. TearDown runs even then, so the next test finds French again.
    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    // Writes the row straight to the table and returns its new id. The product is stockable, so it
    // can take stock movements and serve as a material.
    QString addProduct(const QString& name, qint64 purchasePrice, qint64 salePrice = 0, qint64 taxRateBp = 0)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), session().establishment.id, name);
        values.purchasePrice = purchasePrice;
        values.salePrice = salePrice;
        values.taxRateBp = taxRateBp;
        values.isStockable = true;
        values.productType = QStringLiteral("physical");
        return db().products().insertReturning(values).id;
    }

    // Books an initial entry in the establishment's default warehouse rather than setting a level,
    // so repeated calls add up: 1000 then 5000 leaves 6 units. The movement is applied inside a
    // transaction.
    void addStock(const QString& productId, qint64 quantity)
    {
        InventoryService inventory(db());
        const QString warehouse = inventory.defaultWarehouse(session().establishment.id).id;
        db().transaction([&] {
            inventory.applyMovement(session(), { .warehouseId = warehouse, .productId = productId,
                                                 .movementType = MovementType::initial,
                                                 .referenceType = ReferenceType::manual, .quantityIn = quantity });
        });
    }

    ProductionService& production() { return context().service<ProductionService>(); }

    // Ten units from 2,5 of flowers at 1 000, labour 500, overhead 250: unit cost 325.
    ProductionBom saveBom()
    {
        return production().saveBom(session(), { .productId = m_juice, .outputQuantity = 10000,
                                                 .lines = { { m_flowers, 2500 }, { m_sugar, 1000 } },
                                                 .laborCost = 500, .overheadCost = 250, .notes = QStringLiteral("Infuser 20 min") });
    }

    // The id must belong to an existing product, since the result is dereferenced without a check.
    Product product(const QString& id) { return *db().products().findById(id); }
    // Expected amounts go through the session's own formatter, so the tests don't hard-code a
    // currency or its spacing.
    QString money(qint64 amount) { return formatMoney(&session(), amount); }
    // Gives an empty string when no notice is showing, so a missing refusal fails as a text
    // mismatch instead of a null dereference.
    static QString noticeText() { return Notices::current() ? Notices::current()->message() : QString(); }

    QString m_juice;
    QString m_flowers;
    QString m_sugar;
};

TEST_F(ProductionPagesTest, MarginText)
{
    // Margins come in hundredths of a percent and show one decimal: 2537 is 25,37 % and reads 25,4
    // %, while 25 is 0,25 % and rounds up to 0,3 %. A round value keeps its zero, and a margin
    // that can't be computed is a dash.
    const std::pair<std::optional<qint64>, const char*> cases[] = {
        { std::nullopt, "—" }, { 2537, "25,4 %" }, { -1250, "-12,5 %" }, { 6750, "67,5 %" }, { -1000, "-10,0 %" }, { 25, "0,3 %" },
    };
    for (const auto& [margin, text] : cases)
        EXPECT_EQ(marginText(margin), QString::fromUtf8(text));
}

TEST_F(ProductionPagesTest, BillDialogFiguresFollowTheTypingAndSaveOnce)
{
    // No bill is passed, so the dialog starts a new one; the screenshot test passes an existing
    // view to edit it.
    BomDialog dialog(context(), std::nullopt, m_window.get());
    dialog.show();
    // Save needs both a finished product and at least one material, so it stays off here and again
    // after the product alone is chosen.
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    EXPECT_EQ(dialog.totals().value(2), QStringLiteral("Coût unitaire ") + money(0));
    dialog.chooseProduct(product(m_juice));
    EXPECT_FALSE(dialog.saveButton()->isEnabled());
    // Neither the finished product nor a material already chosen is offered.
    const std::vector<Product> offered = dialog.materialSearch()->matches(QStringLiteral("bissap"));
    // Both the juice and the flowers contain the word, so a single match proves the finished
    // product was left out. The ASSERT also protects the front() that follows.
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered.front().id, m_flowers);
    dialog.addMaterial(product(m_flowers));
    EXPECT_TRUE(dialog.materialSearch()->matches(QStringLiteral("Fleurs")).empty());
    EXPECT_TRUE(dialog.saveButton()->isEnabled());

    dialog.outputField()->setText(QStringLiteral("10"));
    dialog.rowQuantity(0)->setText(QStringLiteral("2,5"));
    dialog.laborField()->setText(QStringLiteral("500"));
    dialog.overheadField()->setText(QStringLiteral("250"));
    // 2,5 × 1 000 gives 2 500 of materials; labour and overhead bring the batch to 3 250, or 325
    // for each of 10 units. Against the net price of 1 000, not the 1 180 displayed, that leaves
    // 67,5 %.
    EXPECT_EQ(dialog.totals(), (QStringList { QStringLiteral("Matières ") + money(2500), QStringLiteral("Coût du lot ") + money(3250),
                                              QStringLiteral("Coût unitaire ") + money(325),
                                              QStringLiteral("Prix public ") + money(1180) + QStringLiteral(" · marge 67,5 %") }));
    // While typing, an unreadable cost counts as zero: 2 500 + 250 = 2 750. Only saving refuses
    // it, further down.
    dialog.laborField()->setText(QStringLiteral("abc"));
    EXPECT_EQ(dialog.totals().value(1), QStringLiteral("Coût du lot ") + money(2750));
    // Without an output there is nothing to divide the batch cost by, so the unit cost and the
    // margin that depends on it both become dashes.
    dialog.outputField()->clear();
    EXPECT_EQ(dialog.totals().value(2), QStringLiteral("Coût unitaire —"));
    EXPECT_TRUE(dialog.totals().value(3).endsWith(QStringLiteral("marge —")));

    // Row quantities are checked before the output.
    dialog.rowQuantity(0)->clear();
    dialog.save();
    EXPECT_EQ(noticeText(), QStringLiteral("Quantité invalide pour « Fleurs de bissap »."));
    dialog.rowQuantity(0)->setText(QStringLiteral("2,5"));
    dialog.save();
    EXPECT_EQ(noticeText(), QStringLiteral("Quantité produite invalide."));
    // Neither refusal may leave a partial bill behind.
    EXPECT_EQ(count(QStringLiteral("production_boms")), 0);

    dialog.outputField()->setText(QStringLiteral("10"));
    // A cost typed as no amount is refused over the dialog, which keeps it; a blank one is none.
    dialog.save();
    EXPECT_EQ(noticeText(), QStringLiteral("Montant invalide."));
    EXPECT_EQ(dialog.laborField()->text(), QStringLiteral("abc"));
    EXPECT_EQ(count(QStringLiteral("production_boms")), 0);
    // Emptying the field is enough to pass: the bill is stored with a labour cost of 0.
    dialog.laborField()->clear();
    dialog.save();
    dialog.save(); // a second click saves nothing more
    // Checked with ASSERT because the next line dereferences the saved bill.
    ASSERT_TRUE(dialog.saved().has_value());
    EXPECT_EQ(dialog.saved()->laborCost, 0);
    EXPECT_EQ(count(QStringLiteral("production_boms")), 1);
}

TEST_F(ProductionPagesTest, BillsScreenAndDialogScreenshots)
{
    saveBom();
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        // The page is built after the language is set, so a new one is needed for each language.
        auto* page = showPage(new BomsPage(context()));
        ASSERT_EQ(page->views().size(), 1u);
        // The administrator may create bills, so the button exists; the restricted session at the
        // end of the test gets a null pointer instead.
        ASSERT_NE(page->newButton(), nullptr);
        saveScreenshot(page, QStringLiteral("boms") + suffix);
        BomDialog dialog(context(), page->views().front(), m_window.get());
        dialog.show();
        saveScreenshot(&dialog, QStringLiteral("bom_dialog") + suffix);
    }
    // The sentences checked from here on are French, so the page is rebuilt in that language.
    I18n::setCurrent(AppLanguage::fr);
    auto* page = showPage(new BomsPage(context()));
    // (2 500 + 300 + 500 + 250) / 10 = 355 a unit on a net price of 1 000.
    EXPECT_EQ(page->subtitles().value(0), QStringLiteral("Pour 10 · 2 matière(s) · coût unitaire ") + money(355)
                                              + QStringLiteral(" · prix public ") + money(1180) + QStringLiteral(" · marge 64,5 %"));

    // A purchase price change shows without any action of the screen.
    ProductsCompanion cheaper;
    // Only the purchase price is set on the companion, leaving the product's other values out of
    // the update.
    cheaper.purchasePrice = 0;
    db().products().update(cheaper, QStringLiteral("id = ?"), { m_sugar });
    // Saving again for the same product changes its bill: the page goes from two materials to one.
    production().saveBom(session(), { .productId = m_juice, .outputQuantity = 10000, .lines = { { m_flowers, 2500 } } });
    // The page is never told to reload, so the test waits for it to pick up the change by itself.
    EXPECT_TRUE(waitUntil([page] { return page->subtitles().value(0).startsWith(QStringLiteral("Pour 10 · 1 matière(s)")); }));

    // The answer is prepared first because remove() asks for confirmation, and the test can't act
    // while that dialog is waiting.
    answerNextDialog([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    page->remove(page->views().front());
    EXPECT_TRUE(waitUntil([page] { return page->showsEmptyState(); }));

    // The right to delete doesn't bring the right to create, so the page has no new button at all
    // rather than a disabled one.
    narrowSessionTo({ QStringLiteral("production.view"), QStringLiteral("production.delete") });
    auto* reader = showPage(new BomsPage(context()));
    EXPECT_EQ(reader->newButton(), nullptr);
}

TEST_F(ProductionPagesTest, PlanningDialogShowsNeedsAndCreatesOnce)
{
    // A batch of 2 takes 0,5 of flowers, so each unit needs 0,25.
    production().saveBom(session(), { .productId = m_juice, .outputQuantity = 2000, .lines = { { m_flowers, 500 } } });
    ProductionOrderDialog dialog(context(), m_window.get());
    dialog.show();
    // Geometry is only meaningful once the window is really on screen, so the reference positions
    // are taken after this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Choosing the product neither grows nor moves the dialog: the needs have their room.
    const QRect before = dialog.geometry();
    const QPoint createAt = dialog.createButton()->mapTo(&dialog, QPoint(0, 0));
    const QPoint quantityAt = dialog.quantityField()->mapTo(&dialog, QPoint(0, 0));
    dialog.choose(0);
    // Pending layout work runs before the comparison; otherwise a dialog about to grow would still
    // report its old size.
    QApplication::processEvents();
    EXPECT_EQ(dialog.geometry(), before);
    EXPECT_EQ(dialog.createButton()->mapTo(&dialog, QPoint(0, 0)), createAt);
    EXPECT_EQ(dialog.quantityField()->mapTo(&dialog, QPoint(0, 0)), quantityAt);
    saveScreenshot(&dialog, QStringLiteral("production_order_dialog.png"));
    // The proposed batch is selected with the keyboard on it: typing replaces it.
    EXPECT_EQ(dialog.quantityField()->text(), QStringLiteral("2"));
    EXPECT_EQ(dialog.focusWidget(), dialog.quantityField());
    EXPECT_EQ(dialog.quantityField()->selectedText(), QStringLiteral("2"));
    QTest::keyClicks(dialog.quantityField(), QStringLiteral("3"));
    EXPECT_EQ(dialog.quantityField()->text(), QStringLiteral("3"));
    // Three units at 0,25 each need 0,75.
    EXPECT_EQ(dialog.needs().value(0), QStringLiteral("Fleurs de bissap: 0,75"));
    // A zero quantity clears the list of needs instead of showing lines at 0.
    dialog.quantityField()->setText(QStringLiteral("0"));
    EXPECT_TRUE(dialog.needs().isEmpty());
    // One thousandth is the smallest quantity that can be stored, and it still leaves the button
    // usable.
    dialog.quantityField()->setText(QStringLiteral("0,001"));
    EXPECT_TRUE(dialog.createButton()->isEnabled());

    dialog.quantityField()->setText(QStringLiteral("3"));
    // The day is read day first and accepted without leading zeros, so 3/4/2026 is stored as 3
    // April, 2026-04-03.
    dialog.dayField()->setText(QStringLiteral("3/4/2026"));
    dialog.create();
    // The repeated call must not write a second order, as the count below confirms.
    dialog.create();
    ASSERT_TRUE(dialog.created().has_value());
    EXPECT_EQ(dialog.created()->plannedDay, QStringLiteral("2026-04-03"));
    EXPECT_EQ(count(QStringLiteral("production_orders")), 1);
}

// Every field of the planning dialog refused over it, with its sentence, the typing kept and
// nothing written; « Créer l'ordre » never greys out without saying why.
TEST_F(ProductionPagesTest, PlanningRefusalsSayWhyAndKeepTheTyping)
{
    production().saveBom(session(), { .productId = m_juice, .outputQuantity = 2000, .lines = { { m_flowers, 500 } } });
    // When chosen is false the product is left unpicked; refusal is the exact sentence expected in
    // the notice.
    struct Case {
        const char* name;
        bool chosen;
        QString quantity, day;
        QString refusal;
    };
    // A valid day in the field's own format, so that in the quantity cases only the quantity can
    // cause the refusal.
    const QString today = CalendarDay::display(CalendarDay::of(SystemClock().now().date()));
    // Letters and oversized numbers share one sentence, while a negative quantity and a zero each
    // have their own. 31/02/2026 has the right shape but no such day exists, and it is refused
    // like plain letters.
    const std::vector<Case> cases {
        { "no product", false, QStringLiteral("2"), today, QStringLiteral("Choisissez le produit à fabriquer.") },
        { "letters", true, QStringLiteral("deux"), today, QStringLiteral("Quantité invalide.") },
        { "99999999999", true, QStringLiteral("99999999999"), today, QStringLiteral("Quantité invalide.") },
        { "a scanned barcode", true, QStringLiteral("6151099999751"), today, QStringLiteral("Quantité invalide.") },
        { "appended to the proposal", true, QStringLiteral("1099999999999"), today, QStringLiteral("Quantité invalide.") },
        { "-5", true, QStringLiteral("-5"), today, QStringLiteral("La quantité ne peut pas être négative.") },
        { "zero", true, QStringLiteral("0"), today, QStringLiteral("Quantité à produire invalide.") },
        { "no such day", true, QStringLiteral("2"), QStringLiteral("31/02/2026"),
          QStringLiteral("« Prévu le » : saisissez une date au format JJ/MM/AAAA.") },
        { "letters for the day", true, QStringLiteral("2"), QStringLiteral("demain"),
          QStringLiteral("« Prévu le » : saisissez une date au format JJ/MM/AAAA.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case keeps one case's typing or choice from hiding another's
        // refusal.
        ProductionOrderDialog dialog(context(), m_window.get());
        dialog.show();
        if (c.chosen)
            dialog.choose(0);
        dialog.quantityField()->setText(c.quantity);
        dialog.dayField()->setText(c.day);
        dialog.notesField()->setText(QStringLiteral("Pour le marché"));
        EXPECT_TRUE(dialog.createButton()->isEnabled());
        const RefusedPress refused = pressExpectingRefusal(&dialog, [&] { dialog.createButton()->click(); });
        EXPECT_EQ(refused.refusal, c.refusal);
        // The fields are compared before and after the press, so a refusal that cleared or rewrote
        // any of them would fail here.
        EXPECT_EQ(refused.kept, refused.typed);
        EXPECT_FALSE(dialog.created().has_value());
        EXPECT_EQ(count(QStringLiteral("production_orders")), 0);
        // A notice left showing could be taken for the next case's refusal.
        clearNotices();
    }
}

// A keyboard day from the bill of materials to the order: the planning dialog opens on the
// product, an arrow chooses it and hands the keyboard to the proposed quantity, selected, which
// typing replaces; Enter creates the order, whose own dialog opens with no notice over its
// buttons and closes by Escape; the keyboard is back on the button that plans the next one.
TEST_F(ProductionPagesTest, AKeyboardDayFromTheBillToTheOrder)
{
    production().saveBom(session(), { .productId = m_juice, .outputQuantity = 2000, .lines = { { m_flowers, 500 } } });
    auto* page = showPage(new ProductionPage(context()));
    ASSERT_TRUE(page->newButton());
    QString detailTitle;
    // Starts as true so that the check fails if the order's dialog never opens and the inner
    // handler never runs; the empty title works the same way.
    bool noticeOverDetail = true;
    // Registered before the key press at the end, which opens the dialog and doesn't return until
    // it closes.
    answerNextDialog([&](QWidget* opened) {
        auto* dialog = qobject_cast<ProductionOrderDialog*>(opened);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->focusWidget(), dialog->bomChoice());
        QTest::keyClick(dialog->bomChoice(), Qt::Key_Down);
        EXPECT_EQ(dialog->focusWidget(), dialog->quantityField());
        QTest::keyClicks(dialog->quantityField(), QStringLiteral("4"));
        EXPECT_EQ(dialog->quantityField()->text(), QStringLiteral("4"));
        // The second answer is set while the first dialog is still open, because pressing Enter
        // below leads directly to the order's own dialog.
        answerNextDialog([&](QWidget* detail) {
            detailTitle = detail->windowTitle();
            noticeOverDetail = Notices::current() != nullptr;
            QTest::keyClick(detail, Qt::Key_Escape);
        });
        QTest::keyClick(dialog->quantityField(), Qt::Key_Return);
    });
    page->newButton()->setFocus();
    // Space presses the focused button, so the whole path runs without a mouse.
    QTest::keyClick(page->newButton(), Qt::Key_Space);
    EXPECT_TRUE(detailTitle.endsWith(QStringLiteral(" — Jus de bissap 1 L"))) << detailTitle.toStdString();
    EXPECT_FALSE(noticeOverDetail);
    // Asks the window for the focus it remembers, which holds even while that window isn't the
    // active one.
    EXPECT_EQ(page->window()->focusWidget(), page->newButton()) << "the keyboard goes back to it once the window is active again";
    const std::vector<ProductionOrder> orders = db().productionOrders().select();
    ASSERT_EQ(orders.size(), 1u);
    // The typed 4 replaced the proposed 2 and is stored in thousandths.
    EXPECT_EQ(orders[0].plannedQuantity, 4000);
}

TEST_F(ProductionPagesTest, ProductionScreenDetailAndCompletion)
{
    saveBom();
    addStock(m_flowers, 1000);
    // An order planned before today and not finished counts as late; the second one, planned
    // today, must not.
    const QString yesterday = CalendarDay::add(CalendarDay::of(SystemClock().now().date()), -1);
    const ProductionOrder late = production().createOrder(session(), QStringLiteral("Pour le marché"), yesterday, m_juice, 10000);
    const ProductionOrder today =
        production().createOrder(session(), QString(), CalendarDay::of(SystemClock().now().date()), m_juice, 5000);

    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        auto* page = showPage(new ProductionPage(context()));
        ASSERT_EQ(page->rows().size(), 2u);
        saveScreenshot(page, language == AppLanguage::fr ? QStringLiteral("production_fr.png") : QStringLiteral("production_en.png"));
    }
    I18n::setCurrent(AppLanguage::fr);
    auto* page = showPage(new ProductionPage(context()));
    const QStringList rows = page->rowTexts();
    ASSERT_EQ(rows.size(), 2u);
    // The rows are told apart by reference, so the test doesn't depend on how the page sorts them.
    const QString& lateRow = rows[0].contains(late.reference) ? rows[0] : rows[1];
    const QString& todayRow = rows[0].contains(late.reference) ? rows[1] : rows[0];
    EXPECT_TRUE(lateRow.endsWith(QStringLiteral(" (en retard)")));
    EXPECT_FALSE(todayRow.contains(QStringLiteral("retard")));
    // 15 units need 3 750 of flowers and 1 500 of sugar; 1 000 flowers in stock.
    EXPECT_EQ(page->shortageTexts(), (QStringList { QStringLiteral("Fleurs de bissap : besoin 3,75, en stock 1, manque 2,75"),
                                                     QStringLiteral("Sucre : besoin 1,5, en stock 0, manque 1,5") }));

    ProductionOrderDetailDialog detail(context(), late.id, m_window.get());
    EXPECT_EQ(detail.buttonTexts(), (QStringList { QStringLiteral("Fiche"), QStringLiteral("Annuler l'ordre"), QStringLiteral("Démarrer"),
                                                   QStringLiteral("Terminer"), QStringLiteral("Fermer") }));
    EXPECT_TRUE(detail.texts().contains(QStringLiteral("Stock de matières insuffisant : réapprovisionnez avant de terminer l'ordre.")));
    // Starting is allowed despite the shortage, and the button to start goes away once it is done.
    detail.startOrder();
    EXPECT_FALSE(detail.buttonTexts().contains(QStringLiteral("Démarrer")));

    // Stock now covers the late order, which needs 2,5 of flowers and 1 of sugar.
    addStock(m_flowers, 5000);
    addStock(m_sugar, 5000);
    CompleteDialog complete(context(), *detail.view(), m_window.get());
    complete.show();
    // Consumption fields are looked up by the order line's id, not the product's; the first line
    // is the flowers.
    const QString flowersLine = detail.view()->lines.front().item.id;
    complete.consumedField(flowersLine)->setText(QStringLiteral("-1"));
    // Labour is emptied along with the bad consumption, and the first notice shows that
    // consumption is checked before costs.
    complete.laborField()->clear();
    complete.validate();
    EXPECT_EQ(noticeText(), QStringLiteral("Consommation invalide pour « Fleurs de bissap »."));
    // Zero is a valid consumption, so validation moves on to the blank labour. Here a blank cost
    // is refused, whereas the bill dialog takes it as none.
    complete.consumedField(flowersLine)->setText(QStringLiteral("0"));
    complete.validate();
    EXPECT_EQ(noticeText(), QStringLiteral("Quantité produite ou coûts invalides."));
    complete.laborField()->setText(QStringLiteral("500"));
    // Producing 9 of the 10 planned is accepted, and the done row later shows the produced figure.
    complete.producedField()->setText(QStringLiteral("9"));
    complete.validate();
    EXPECT_EQ(complete.result(), QDialog::Accepted);
    // Completion went through a separate dialog, so the detail is loaded again before its status
    // and buttons are read.
    detail.load();
    EXPECT_EQ(detail.view()->order.status, QStringLiteral("done"));
    EXPECT_EQ(detail.view()->lines.front().item.consumedQuantity, 0);
    EXPECT_EQ(detail.buttonTexts(), (QStringList { QStringLiteral("Fiche"), QStringLiteral("Fermer") }));

    page->tabs()->segments()[1]->click();
    // Only the completed order belongs on this tab; the one planned today is still open.
    EXPECT_TRUE(waitUntil([page] { return page->rows().size() == 1u && page->rows().front().first.status == QStringLiteral("done"); }));
    EXPECT_TRUE(page->rowTexts().value(0).contains(QStringLiteral("produit 9")));
    auto* again = showPage(new ProductionPage(context()));
    // A new page opens on the tab chosen last, so the choice outlives the page that made it. The
    // click below puts it back on the first tab.
    EXPECT_EQ(again->tabs()->selected(), 1);
    again->tabs()->segments()[0]->click();
}

TEST_F(ProductionPagesTest, TheSheetIsSavedUnderProductionAndOpened)
{
    const QByteArray home = qgetenv("HOME");
    // The sheet is saved under the home folder, so HOME points into the test's own folder while
    // printing.
    qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
    std::vector<QUrl> opened;
    // Targets are recorded instead of being opened on the desktop, and returning true reports a
    // successful launch.
    DesktopLauncher::recordInstead([&](const QUrl& target) {
        opened.push_back(target);
        return true;
    });
    saveBom();
    const ProductionOrder order = production().createOrder(session(), QString(), QStringLiteral("2026-03-10"), m_juice, 10000);
    ProductionOrderDetailDialog detail(context(), order.id, m_window.get());
    const std::optional<QString> first = detail.printSheet();
    const std::optional<QString> second = detail.printSheet();
    // The recorder holds a reference to a local vector, and HOME affects the whole process. Both
    // are undone before the first ASSERT, which could otherwise leave the test early with them in
    // place.
    DesktopLauncher::recordInstead({});
    qputenv("HOME", home);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, m_folder.filePath(QStringLiteral("home/Documents/OStrel/Production/OF ") + order.reference + QStringLiteral(".pdf")));
    EXPECT_EQ(second, first); // printed again, the same file is replaced
    // Replacing the file doesn't skip opening it: each print launches it again.
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(QFile(*first).size() > 0);
}

TEST_F(ProductionPagesTest, FailedLoadsSayWhyAndCanBeClosed)
{
    // A fresh id matches no order, so the load fails and the dialog has only its message and the
    // button to close it.
    ProductionOrderDetailDialog detail(context(), newId(), m_window.get());
    EXPECT_EQ(detail.failureMessage(), QStringLiteral("Ordre de fabrication introuvable."));
    EXPECT_EQ(detail.buttonTexts(), QStringList { QStringLiteral("Fermer") });

    // Shortages need a default warehouse; without an active one the card says so.
    saveBom();
    production().createOrder(session(), QString(), QStringLiteral("2026-03-10"), m_juice, 10000);
    // Written directly in SQL to switch off every warehouse at once, after the order has been
    // created.
    db().connection().execute(QStringLiteral("UPDATE warehouses SET is_active = 0"));
    auto* page = showPage(new ProductionPage(context()));
    EXPECT_EQ(page->shortageTexts(), QStringList { QStringLiteral("Aucun entrepôt actif.") });

    // Viewing alone still opens the page, but without the button that plans an order.
    narrowSessionTo({ QStringLiteral("production.view") });
    auto* reader = showPage(new ProductionPage(context()));
    EXPECT_EQ(reader->newButton(), nullptr);
}

} // namespace
