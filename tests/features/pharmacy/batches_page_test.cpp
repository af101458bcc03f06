// The batches screen offscreen: the initial filter from the route, the figure tiles and chips,
// the actions by right, the block and destroy prompts, the batch entry dialog's reading of its
// fields in both modes, the trace dialog, and the screenshots in French and English.

#include "pharmacy_ui_test.h"

#include "features/pharmacy/presentation/pages/batches_page.h"
#include "features/pharmacy/presentation/widgets/batch_dialog.h"
#include "features/pharmacy/presentation/widgets/batch_trace_dialog.h"

#include "core/database/generated/partner_tables.h"
#include "shared/widgets/card_line.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/kpi_tile.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/search_field.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Drives the batches screen and its two dialogs against a real database, checking both what the
// widgets show and what rows are left behind. SetUp adds one product with no stock, and every test
// builds its own batches on it, with expiry days counted from the service's today so that no
// result depends on the calendar. Dialogs opened inside a flow are answered by a handler armed
// just before the call. Quantities are in thousandths throughout, so 1000 is one unit. The
// interface language is shared state: a test that changes it puts French back at its end.
class BatchesPageTest : public PharmacyUiTest
{
protected:
    // The base set-up has to run first, because adding the product and asking the service for its
    // day both need the application it prepares.
    void SetUp() override
    {
        PharmacyUiTest::SetUp();
        m_product = addMedicine({ .name = QStringLiteral("Augmentin"), .price = 3000, .dci = QStringLiteral("Amoxicilline"),
                                  .stock = 0 });
        m_today = pharmacy().today();
    }

    // Leaves a batch expiring the given number of days from today, negative for one already
    // expired. The row is inserted directly, so no batch movement is recorded with it and days in
    // the past need no special handling; tests that need a traced batch call receiveBatch instead.
    PharmacyBatch plant(const QString& number, int days, qint64 quantity, bool blocked = false)
    {
        // Stock and batch together, as a receipt in the past would leave them.
        InventoryService& inventory = m_context->service<InventoryService>();
        // The stock received equals the batch quantity, so a planted batch adds nothing to the
        // stock outside batches. Dropping this line would leave batches holding more than the
        // balance.
        inventory.receive(session(), m_product, quantity, 100, QStringLiteral("Stock"));
        // The quantity is given twice, as the initial and as the remaining one, so a planted batch
        // starts untouched.
        PharmacyBatchesCompanion values = PharmacyBatchesCompanion::insert(
            newId(), session().establishment.id, m_product, number, CalendarDay::add(m_today, days), quantity, quantity);
        values.status = blocked ? QStringLiteral("blocked") : QStringLiteral("active");
        return db().pharmacyBatches().insertReturning(values);
    }

    // Navigates as a user would, then finds the page by type among the application's descendants.
    // The result is null when no such page exists, so callers assert on it before going on.
    BatchesPage* batchesAt(const QString& location)
    {
        go(location);
        return m_app->findChild<BatchesPage*>();
    }

    // Looks only among the rows the page has loaded under its current filter, so a batch hidden by
    // the filter counts as missing. A miss is recorded as a failure without stopping the test, and
    // an empty view is returned. The view is a copy and does not follow later changes to the
    // batch.
    BatchView viewOf(BatchesPage* page, const QString& number)
    {
        for (const BatchView& view : page->batches())
            if (view.batch.batchNumber == number)
                return view;
        ADD_FAILURE() << "no batch " << number.toStdString();
        return {};
    }

    QString m_product;
    QString m_today;
};

TEST_F(BatchesPageTest, TheRouteFilterTilesAndChips)
{
    // One batch for each side of the thresholds: expired two days ago, due in 10 days (critical),
    // due in 60 days (warning) and due in 400 days, which no expiry figure counts.
    plant(QStringLiteral("OLD"), -2, 1000);
    plant(QStringLiteral("SOON"), 10, 1000);
    plant(QStringLiteral("LATER"), 60, 1000, true);
    plant(QStringLiteral("FAR"), 400, 1000);

    BatchesPage* page = batchesAt(QStringLiteral("/pharmacy/batches?filter=expired"));
    ASSERT_NE(page, nullptr);
    // Chips and tiles are numbered separately: the expired filter lights chip 2, while the expired
    // figure is on tile 0.
    EXPECT_EQ(page->selectedChip(), std::optional<int>(2));
    ASSERT_EQ(page->batches().size(), 1U);
    EXPECT_EQ(page->batches()[0].batch.batchNumber, QStringLiteral("OLD"));
    EXPECT_EQ(page->tile(0)->valueLabel()->text(), QStringLiteral("1"));
    // LATER is counted twice, as a warning for its 60 days and as blocked, so the figures may
    // overlap and need not add up to the number of batches. They also cover all four batches
    // although the list is filtered down to one.
    EXPECT_EQ(page->summary(), (ExpirySummary { .expired = 1, .critical = 1, .warning = 1, .blocked = 1, .unbatched = 0 }));

    // A click on a tile changes the filter of the same page, with no new navigation.
    QTest::mouseClick(page->tile(1), Qt::LeftButton);
    EXPECT_EQ(page->filter(), QStringLiteral("expiring"));
    EXPECT_EQ(page->batches().size(), 2U);
    QTest::mouseClick(page->tile(2), Qt::LeftButton);
    EXPECT_EQ(page->selectedChip(), std::optional<int>(1));
    QTest::mouseClick(page->tile(4), Qt::LeftButton);
    EXPECT_EQ(page->selectedChip(), std::optional<int>(0));
    QTest::mouseClick(page->chip(4), Qt::LeftButton);
    EXPECT_EQ(page->batches().size(), 4U);

    // A filter name the page does not know is no error: every batch is listed and no chip is lit,
    // which sets it apart from choosing the last chip, where the same four rows appear.
    BatchesPage* unknown = batchesAt(QStringLiteral("/pharmacy/batches?filter=nimporte"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->selectedChip(), std::nullopt);
    EXPECT_EQ(unknown->batches().size(), 4U);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(unknown->chip(i)->isChecked());
}

TEST_F(BatchesPageTest, ActionsPromptsAndRights)
{
    plant(QStringLiteral("OLD"), -2, 1000);
    const PharmacyBatch empty = plant(QStringLiteral("EMPTY"), 30, 1000);
    // The remaining quantity is emptied by SQL, because destroying the batch through the service
    // would also write the movements that are counted further down.
    db().customStatement(QStringLiteral("UPDATE pharmacy_batches SET quantity = 0 WHERE id = ?"), { empty.id });
    BatchesPage* page = batchesAt(QStringLiteral("/pharmacy/batches?filter=all"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->actionsOf(viewOf(page, QStringLiteral("OLD"))),
              (QStringList { QStringLiteral("Historique du lot"), QStringLiteral("Bloquer (rappel, quarantaine)"),
                             QStringLiteral("Retirer du stock") }));
    // With nothing left in the batch the removal is not offered, while history and blocking stay
    // available.
    EXPECT_EQ(page->actionsOf(viewOf(page, QStringLiteral("EMPTY"))),
              (QStringList { QStringLiteral("Historique du lot"), QStringLiteral("Bloquer (rappel, quarantaine)") }));

    // Cancelled prompts write nothing; the destroy prompt of an expired batch starts with "Périmé".
    const int movements = count(QStringLiteral("pharmacy_batch_movements"));
    QString initial;
    // The handler is armed before the flow starts, since the dialog is opened and answered inside
    // the call. Its capture can be read as soon as the flow returns.
    answerNextDialog([&initial](QWidget* dialog) {
        initial = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"))->text();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    page->destroyBatchFlow(viewOf(page, QStringLiteral("OLD")));
    EXPECT_EQ(initial, QStringLiteral("Périmé"));
    answerNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    page->blockBatchFlow(viewOf(page, QStringLiteral("OLD")));
    EXPECT_EQ(count(QStringLiteral("pharmacy_batch_movements")), movements);
    EXPECT_EQ(count(QStringLiteral("pharmacy_batches"), QStringLiteral("status = 'blocked'")), 0);
    // Cancelling is silent as well: no success or refusal notice is raised.
    EXPECT_EQ(noticeText(), QString());

    answerPromptWith(QStringLiteral("Rappel"));
    // The view is looked up again for each flow, so that the flow gets the batch as the page
    // currently holds it.
    page->blockBatchFlow(viewOf(page, QStringLiteral("OLD")));
    EXPECT_EQ(count(QStringLiteral("pharmacy_batches"), QStringLiteral("status = 'blocked' AND block_reason = 'Rappel'")), 1);
    EXPECT_EQ(noticeText(), QStringLiteral("Lot bloqué : il ne sera plus délivré."));
    // Notices are emptied so that a later check cannot read this one.
    clearNotices();
    // Enter on the reason offered keeps the batch (the removal is the prompt's safe-by-default
    // kind); « Retirer du stock » pressed removes it.
    answerPromptWith(QStringLiteral("Périmé"));
    page->destroyBatchFlow(viewOf(page, QStringLiteral("OLD")));
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("movement_type = 'loss'")), 0);
    // The reason is left as offered, "Périmé", so pressing the button is enough to confirm. The
    // button is found by its object name, which the prompt has to keep.
    answerNextDialog([](QWidget* dialog) { QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton); });
    page->destroyBatchFlow(viewOf(page, QStringLiteral("OLD")));
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("movement_type = 'loss'")), 1);

    // The rights are narrowed before the next page is built, and a new page is made so that its
    // buttons are decided under the reduced session.
    narrowSession(*m_context, { QStringLiteral("pharmacy.view") });
    BatchesPage* reader = new BatchesPage(*m_context, QStringLiteral("all"), m_app.get());
    // Without the rights the two buttons are not created at all, so code using these accessors
    // must expect null and not merely a hidden button.
    EXPECT_EQ(reader->assignButton(), nullptr);
    EXPECT_EQ(reader->receiveButton(), nullptr);
    // EMPTY offered blocking as well under the full session; with the view right alone only the
    // history remains.
    EXPECT_EQ(reader->actionsOf(viewOf(reader, QStringLiteral("EMPTY"))), QStringList { QStringLiteral("Historique du lot") });
    // The page has the application as parent, and deleting it here detaches it first, so it is not
    // destroyed a second time with its parent.
    delete reader;
}

// A blocked batch is unblocked once the question is answered yes; the destroy prompt of a batch
// that has not expired starts empty.
TEST_F(BatchesPageTest, UnblockingAsksFirst)
{
    plant(QStringLiteral("HELD"), 50, 1000, true);
    BatchesPage* page = batchesAt(QStringLiteral("/pharmacy/batches?filter=blocked"));
    ASSERT_NE(page, nullptr);
    // This view is kept for the whole test and goes on saying blocked after the batch is released.
    // The flows below are therefore given the batch as it was at this point.
    const BatchView held = viewOf(page, QStringLiteral("HELD"));
    // The second action depends on the state: a blocked batch offers its release where an active
    // one offers blocking.
    EXPECT_EQ(page->actionsOf(held)[1], QStringLiteral("Débloquer"));

    QString question;
    answerNextDialog([&question](QWidget* dialog) {
        question = dialog->windowTitle();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    // The same flow serves both directions. For a blocked batch it asks a yes or no question
    // naming the batch, with no reason to type.
    page->blockBatchFlow(held);
    EXPECT_EQ(question, QStringLiteral("Débloquer le lot HELD"));
    EXPECT_EQ(count(QStringLiteral("pharmacy_batches"), QStringLiteral("status = 'blocked'")), 1);
    EXPECT_EQ(noticeText(), QString());

    answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click(); });
    page->blockBatchFlow(held);
    EXPECT_EQ(count(QStringLiteral("pharmacy_batches"), QStringLiteral("status = 'blocked'")), 0);
    EXPECT_EQ(noticeText(), QStringLiteral("Lot débloqué."));

    // Starts with a value the prompt never offers, so an empty result proves that the handler ran
    // and read an empty field.
    QString initial = QStringLiteral("unset");
    answerNextDialog([&initial](QWidget* dialog) {
        initial = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"))->text();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    page->destroyBatchFlow(held);
    // The batch has 50 days left, so no reason is suggested, unlike the expired batch, whose
    // prompt starts with "Périmé". A null and an empty QString compare equal here.
    EXPECT_EQ(initial, QString());
}

TEST_F(BatchesPageTest, TheEntryDialogReadsItsFields)
{
    // With every field blank it is the missing product that gets reported, so the product is
    // checked ahead of the number, expiry and quantity.
    BatchDialog dialog(*m_context, BatchDialog::Mode::receipt, m_app.get());
    QString message;
    EXPECT_FALSE(dialog.read(&message));
    EXPECT_EQ(message, QStringLiteral("Choisissez le produit."));
    // The price is written before the second dialog is made, so whichever moment the dialog reads
    // the product it finds 2500.
    db().customStatement(QStringLiteral("UPDATE products SET purchase_price = 2500 WHERE id = ?"), { m_product });
    BatchDialog priced(*m_context, BatchDialog::Mode::receipt, m_app.get());
    priced.chooseProduct(m_product);
    EXPECT_EQ(priced.costField()->text(), QStringLiteral("2500"));
    // Given in small letters; the batch saved further down is found under AB12.
    priced.numberField()->setText(QStringLiteral("ab12"));

    // One reading of expiry and quantity. Both optionals are empty when the dialog refuses, and
    // the message is empty when it accepts.
    struct Case {
        QString expiry;
        QString quantity;
        // A month alone stands for its last day, leap years included: 02/2027 gives 2027-02-28 and
        // 2/2028 gives 2028-02-29.
        std::optional<QString> day;       // the expiry read
        // A comma is accepted as decimal mark, so "1,5" reads as 1500. "1,2345" has a fourth
        // decimal that thousandths cannot hold and is refused, not rounded.
        std::optional<qint64> thousandths;
        QString message;
    };
    const std::vector<Case> cases {
        { QStringLiteral("02/2027"), QStringLiteral("1"), QStringLiteral("2027-02-28"), 1000, QString() },
        { QStringLiteral("2/2028"), QStringLiteral("1,5"), QStringLiteral("2028-02-29"), 1500, QString() },
        { QStringLiteral("2027-03-15"), QStringLiteral("2"), QStringLiteral("2027-03-15"), 2000, QString() },
        { QStringLiteral("13/2027"), QStringLiteral("1"), std::nullopt, std::nullopt,
          QStringLiteral("Date de péremption invalide (JJ/MM/AAAA ou MM/AAAA).") },
        { QStringLiteral("31/02/2027"), QStringLiteral("1"), std::nullopt, std::nullopt,
          QStringLiteral("Date de péremption invalide (JJ/MM/AAAA ou MM/AAAA).") },
        { QStringLiteral("02/2027"), QStringLiteral("0"), std::nullopt, std::nullopt, QStringLiteral("Quantité invalide.") },
        { QStringLiteral("02/2027"), QStringLiteral("-1"), std::nullopt, std::nullopt, QStringLiteral("Quantité invalide.") },
        { QStringLiteral("02/2027"), QStringLiteral("1,2345"), std::nullopt, std::nullopt, QStringLiteral("Quantité invalide.") },
    };
    // The same dialog serves all the cases, so a refused reading must leave nothing that disturbs
    // the next one. Product, number and cost stay as set above.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expiry.toStdString() + " " + c.quantity.toStdString());
        priced.expiryField()->setText(c.expiry);
        priced.quantityField()->setText(c.quantity);
        // Declared inside the loop, so an accepted case is compared with an empty message and not
        // with the refusal before it.
        QString refusal;
        const std::optional<BatchDraft> draft = priced.read(&refusal);
        EXPECT_EQ(refusal, c.message);
        EXPECT_EQ(draft ? std::optional<QString>(draft->expiryDate) : std::nullopt, c.day);
        EXPECT_EQ(draft ? std::optional<qint64>(draft->quantity) : std::nullopt, c.thousandths);
        if (draft) {
            EXPECT_EQ(draft->unitCost, std::optional<qint64>(2500));
        }
    }
    // Expiry and quantity are made valid again, as the last case left a refused quantity that
    // could be reported in place of the manufacturing day.
    priced.expiryField()->setText(QStringLiteral("02/2027"));
    priced.quantityField()->setText(QStringLiteral("1"));
    priced.manufacturingField()->setText(QStringLiteral("32/01/2026"));
    EXPECT_FALSE(priced.read(&message));
    EXPECT_EQ(message, QStringLiteral("Date de fabrication invalide."));
    // Blanks count as no manufacturing day: the reading gets past this field and stops at the
    // cost.
    priced.manufacturingField()->setText(QStringLiteral("  "));
    priced.costField()->setText(QStringLiteral("abc"));
    EXPECT_FALSE(priced.read(&message));
    EXPECT_EQ(message, QStringLiteral("Coût invalide."));
    // Saving goes through the same reading. A field that cannot be read is reported on the
    // dialog's own label, and nothing reaches the database.
    EXPECT_FALSE(priced.save());
    EXPECT_EQ(priced.messageLabel()->text(), QStringLiteral("Coût invalide."));
    EXPECT_EQ(count(QStringLiteral("pharmacy_batches")), 0);

    // A typed cost stays when another product is chosen; a saved receipt; a refusal keeps it open.
    priced.costField()->setText(QStringLiteral("1800"));
    const QString other = addMedicine({ .name = QStringLiteral("Autre"), .price = 100, .stock = 0 });
    BatchDialog again(*m_context, BatchDialog::Mode::receipt, m_app.get());
    // The cost is set before any product is chosen, so choosing one afterwards must not overwrite
    // it. Only an untouched cost is filled from the purchase price.
    again.costField()->setText(QStringLiteral("1800"));
    again.chooseProduct(other);
    EXPECT_EQ(again.costField()->text(), QStringLiteral("1800"));
    EXPECT_TRUE(priced.save());
    EXPECT_EQ(db().pharmacyBatches().selectOne(QStringLiteral("batch_number = 'AB12'"))->unitCost, 1800);
    clearNotices();
    priced.show();
    // AB12 was just saved as expiring on 28/02/2027, and this month gives 31/03/2027. The fields
    // read correctly, so the refusal comes from the service and appears as a notice, not on the
    // label.
    priced.expiryField()->setText(QStringLiteral("03/2027"));
    EXPECT_FALSE(priced.save());
    EXPECT_EQ(noticeText(), QStringLiteral("Le lot AB12 existe déjà avec une péremption au 28/02/2027."));

    // The batch number is typed in capitals.
    QTest::keyClicks(again.numberField(), QStringLiteral("lot7b"));
    EXPECT_EQ(again.numberField()->text(), QStringLiteral("LOT7B"));

    // Amounts are held in the currency's smallest unit. XAF has no decimals, so 2500 stays "2500";
    // EUR has two, so 1234 becomes "12.34".
    EXPECT_EQ(BatchDialog::costText(2500, Currency::of(QStringLiteral("XAF"))), QStringLiteral("2500"));
    EXPECT_EQ(BatchDialog::costText(1234, Currency::of(QStringLiteral("EUR"))), QStringLiteral("12.34"));
}

TEST_F(BatchesPageTest, AssignmentShowsTheStockOutsideBatches)
{
    // Stock received through the inventory alone belongs to no batch: 4000 thousandths, shown as
    // 4.
    m_context->service<InventoryService>().receive(session(), m_product, 4000, 100, QStringLiteral("Stock"));
    const QString none = addMedicine({ .name = QStringLiteral("Sans stock"), .price = 100, .stock = 0 });
    BatchDialog dialog(*m_context, BatchDialog::Mode::assignment, m_app.get());
    // Assignment brings no goods in, so this mode has no cost field and the accessor returns null.
    EXPECT_EQ(dialog.costField(), nullptr);
    dialog.chooseProduct(m_product);
    EXPECT_EQ(dialog.unbatchedLabel()->text(), QStringLiteral("Stock sans lot : 4"));
    EXPECT_TRUE(dialog.unbatchedLabel()->styleSheet().contains(QStringLiteral("#3cb80f")));
    // The whole unbatched quantity is proposed. When there is none the field stays empty instead
    // of showing 0, which the dialog would refuse anyway.
    EXPECT_EQ(dialog.quantityField()->text(), QStringLiteral("4"));
    BatchDialog empty(*m_context, BatchDialog::Mode::assignment, m_app.get());
    empty.chooseProduct(none);
    EXPECT_EQ(empty.unbatchedLabel()->text(), QStringLiteral("Stock sans lot : 0"));
    EXPECT_TRUE(empty.unbatchedLabel()->styleSheet().contains(QStringLiteral("#f2231f")));
    EXPECT_TRUE(empty.quantityField()->text().isEmpty());

    dialog.numberField()->setText(QStringLiteral("A1"));
    dialog.expiryField()->setText(QStringLiteral("12/2027"));
    // One more than the stock outside batches. The dialog reads 5 as a valid quantity, so it is
    // the service that refuses.
    dialog.quantityField()->setText(QStringLiteral("5"));
    dialog.show();
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(noticeText(), QStringLiteral("Seulement 4 de « Augmentin » ne sont rattachés à aucun lot."));
    clearNotices();
    // Through its button, the refused operation leaves the dialog open as typed.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.quantityField()->text(), QStringLiteral("5"));
    EXPECT_EQ(count(QStringLiteral("pharmacy_batches")), 0);
    clearNotices();
    // Exactly the unbatched quantity is accepted, so the limit itself is allowed.
    dialog.quantityField()->setText(QStringLiteral("4"));
    EXPECT_TRUE(dialog.save());
    EXPECT_EQ(noticeText(), QStringLiteral("Lot affecté."));
}

// The list reads a page of batches, and the next one once the view is scrolled to its end.
TEST_F(BatchesPageTest, TheListReadsTheNextPageWhenScrolledToItsEnd)
{
    // Twenty rows more than one page, so the second read comes back short and ends the list. The
    // count follows the page size if that changes.
    const int planted = BatchesPage::pageRows + 20;
    // One statement numbers the rows and inserts them all, without a service call for each. Row i
    // is named P and i on three digits, and expires i days after today, so the order by expiry is
    // also the order by number. The values bind in the order of the question marks: row count,
    // establishment, product, today.
    db().customStatement(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                        "INSERT INTO pharmacy_batches (id, created_at, updated_at, establishment_id, product_id, "
                                        "batch_number, expiry_date, initial_quantity, quantity) "
                                        "SELECT lower(hex(randomblob(16))), '2026-01-01T00:00:00', '2026-01-01T00:00:00', ?, ?, "
                                        "printf('P%03d', i), date(?, printf('+%d days', i)), 1000, 1000 FROM n"),
                         { planted, session().establishment.id, m_product, m_today });
    BatchesPage* page = batchesAt(QStringLiteral("/pharmacy/batches"));
    ASSERT_NE(page, nullptr);
    // Lets pending events run, so the view has its geometry and scroll range before the rows are
    // counted and the bar is moved. If it already read on, the exact count below would show it.
    QApplication::processEvents();
    ASSERT_EQ(page->batches().size(), std::size_t(BatchesPage::pageRows));
    EXPECT_EQ(page->list()->rowCount(), BatchesPage::pageRows);

    QScrollBar* scroll = page->list()->view()->verticalScrollBar();
    // Moving the bar to its end is what asks for the next page; no other call is made.
    scroll->setValue(scroll->maximum());
    QApplication::processEvents();
    ASSERT_EQ(page->batches().size(), std::size_t(planted));
    EXPECT_EQ(page->list()->rowCount(), planted);
    // The ends are checked after the second read: the new rows must follow the first ones, nearest
    // expiry at the top.
    EXPECT_EQ(page->batches().front().batch.batchNumber, QStringLiteral("P001"));
    // Pads to three digits with zeros, matching the printf format used when planting.
    EXPECT_EQ(page->batches().back().batch.batchNumber, QStringLiteral("P%1").arg(planted, 3, 10, QLatin1Char('0')));
}

// Each trace line in its colours, and the screen's figures and chips in the interface language.
TEST_F(BatchesPageTest, TraceLinesAndFiguresInEachLanguage)
{
    // Received through the service, unlike the planted batches, so that it has a movement to
    // trace. An expiry four days past does not prevent the receipt.
    const PharmacyBatch received = pharmacy().receiveBatch(session(), { .productId = m_product, .batchNumber = QStringLiteral("T2"),
                                                                        .expiryDate = CalendarDay::add(m_today, -4),
                                                                        .quantity = 3000 });
    const PharmacyBatch soon = plant(QStringLiteral("SOON"), 12, 1000);
    // Takes out all 3 units, which gives the trace its second line and leaves the batch at zero.
    pharmacy().destroyBatch(session(), received.id, QStringLiteral("Casse"));
    // The view is put together by hand from the stored rows, after the destruction, so it carries
    // the emptied batch.
    const BatchView view { .batch = *db().pharmacyBatches().findById(received.id),
                           .product = *db().products().findById(m_product), .supplierName = std::nullopt };
    const QColor green = QColor::fromRgba(0xFF3CB80F);

    struct Case {
        AppLanguage language;
        QString lossLabel;
        QString soonTile;
        QString soonChip;
        QString receiptLabel;  // a receipt into stock, never the till's "Cash in"
    };
    for (const Case& c : { Case { AppLanguage::fr, QStringLiteral("Perte / destruction"), QStringLiteral("Sous 30 jours"),
                                  QStringLiteral("12 j"), QStringLiteral("Entrée") },
                           Case { AppLanguage::en, QStringLiteral("Loss / destruction"), QStringLiteral("Within 30 days"),
                                  QStringLiteral("12 d"), QStringLiteral("Receipt") } }) {
        // Set before the dialogs and the page are built; they are made anew for each language
        // instead of being translated in place.
        I18n::setCurrent(c.language);
        SCOPED_TRACE(PharmacyUiTest::language().toStdString());
        BatchTraceDialog trace(*m_context, view, m_app.get());
        ASSERT_EQ(trace.list()->rowCount(), 2);
        // Lines run from the oldest movement: the receipt first, then the loss.
        const CardLine in = trace.cardLine(0);
        EXPECT_EQ(in.title, c.receiptLabel);
        EXPECT_EQ(in.amount, QStringLiteral("+3"));
        EXPECT_EQ(in.amountColor, green);
        EXPECT_EQ(in.avatarColor, green);
        EXPECT_EQ(in.amountWeight, QFont::Bold);
        const CardLine out = trace.cardLine(1);
        EXPECT_EQ(out.title, c.lossLabel);
        // The sign is the typographic minus, not the hyphen of the keyboard, so a comparison with
        // "-3" would fail.
        EXPECT_EQ(out.amount, QStringLiteral("−3"));
        // An invalid colour means that the line sets none for the amount; only the avatar marks
        // the loss.
        EXPECT_FALSE(out.amountColor.isValid());
        EXPECT_EQ(out.avatarColor, QColor::fromRgba(0xFFFF8A00));
        EXPECT_TRUE(out.details.endsWith(QStringLiteral(" — Lot T2 — Casse")));

        // A batch planted without any movement: "Aucun mouvement.".
        BatchTraceDialog quiet(*m_context, { .batch = soon, .product = view.product, .supplierName = std::nullopt }, m_app.get());
        EXPECT_TRUE(quiet.list()->showsEmptyState());

        BatchesPage page(*m_context, BatchFilter::stock, m_app.get());
        EXPECT_EQ(page.tile(1)->labelLabel()->text(), c.soonTile);
        ASSERT_NE(page.list()->cardLines(), nullptr);
        // T2 expires earlier but holds nothing, so the stock filter leaves it out and the first
        // line is SOON, whose chip counts its 12 days.
        const CardLine line = page.list()->cardLines()->lineOf(0);
        ASSERT_EQ(line.chips.size(), 1U);
        EXPECT_EQ(line.chips[0].text, c.soonChip);
    }
    I18n::setCurrent(AppLanguage::fr);
}

TEST_F(BatchesPageTest, TraceAndScreenshots)
{
    // The data gives every figure something to count: OLD is expired, T1 has 20 days left, MID has
    // 45, T1 and LOCK are blocked, and the second product holds stock in no batch.
    const PharmacyBatch received = pharmacy().receiveBatch(session(), { .productId = m_product, .batchNumber = QStringLiteral("T1"),
                                                                        .expiryDate = CalendarDay::add(m_today, 20),
                                                                        .quantity = 5000 });
    pharmacy().setBatchBlocked(session(), received.id, true, QStringLiteral("Contrôle"));
    plant(QStringLiteral("OLD"), -3, 1000);
    plant(QStringLiteral("MID"), 45, 2000);
    plant(QStringLiteral("LOCK"), 200, 1000, true);
    const QString loose = addMedicine({ .name = QStringLiteral("Ventoline"), .price = 2000, .dci = QStringLiteral("Salbutamol"),
                                        .stock = 0 });
    m_context->service<InventoryService>().receive(session(), loose, 3000, 100, QStringLiteral("Stock"));

    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        const QString suffix = QStringLiteral("_") + PharmacyUiTest::language() + QStringLiteral(".png");
        // Built directly with its filter and shown at a fixed size, so the pictures of both
        // languages have the same layout.
        auto* page = new BatchesPage(*m_context, QStringLiteral("stock"), m_app.get());
        page->resize(1280, 760);
        page->show();
        // A tile at 0 would mean that the data above no longer covers its figure, and the picture
        // would show less than it should.
        for (int i = 0; i < 5; ++i)
            EXPECT_NE(page->tile(i)->valueLabel()->text(), QStringLiteral("0"));
        saveScreenshot(page, QStringLiteral("batches") + suffix);

        const BatchView t1 = viewOf(page, QStringLiteral("T1"));
        BatchTraceDialog trace(*m_context, t1, m_app.get());
        trace.show();
        saveScreenshot(&trace, QStringLiteral("batch_trace") + suffix);
        // The exact wording is checked in French only; the English pass is there for its pictures.
        if (language == AppLanguage::fr) {
            EXPECT_TRUE(trace.facts().contains(QStringLiteral("Bloqué : Contrôle")));
            EXPECT_TRUE(trace.facts().contains(QStringLiteral("Restant : 5")));
            // Blocking the batch adds no line to its trace: only the receipt is listed, and the
            // block shows among the facts.
            ASSERT_EQ(trace.lineTexts().size(), 1);
            EXPECT_TRUE(trace.lineTexts()[0].startsWith(QStringLiteral("Entrée\n")));
            EXPECT_TRUE(trace.lineTexts()[0].endsWith(QStringLiteral("\n+5")));
        }

        // Neither dialog is saved, so the second language starts from the same data as the first.
        BatchDialog receipt(*m_context, BatchDialog::Mode::receipt, m_app.get());
        receipt.chooseProduct(m_product);
        receipt.numberField()->setText(QStringLiteral("NEW1"));
        receipt.show();
        saveScreenshot(&receipt, QStringLiteral("batch_dialog_receipt") + suffix);
        BatchDialog assignment(*m_context, BatchDialog::Mode::assignment, m_app.get());
        assignment.chooseProduct(loose);
        assignment.show();
        saveScreenshot(&assignment, QStringLiteral("batch_dialog_assignment") + suffix);
        // Deletion waits for the event loop, while the dialogs of this pass are destroyed at the
        // end of the block.
        page->deleteLater();
    }
    I18n::setCurrent(AppLanguage::fr);
}

} // namespace
