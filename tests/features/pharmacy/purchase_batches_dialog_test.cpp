// The purchase receipt in batches on screen: its rows and "+" rows, what saving reads from them,
// the receipt through the service, and the lot-receipt action of the purchase detail dialog;
// then the screenshots of the pharmacy's counter and dialogs in French and English.

#include "pharmacy_ui_test.h"

#include "features/pharmacy/presentation/widgets/equivalents_dialog.h"
#include "features/pharmacy/presentation/widgets/prescription_dialog.h"
#include "features/pharmacy/presentation/widgets/purchase_batches_dialog.h"
#include "features/purchases/data/purchase_service.h"
#include "features/purchases/presentation/widgets/purchase_detail_dialog.h"

#include "core/database/generated/partner_tables.h"
#include "core/database/generated/purchase_tables.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/search_field.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Opens the batch receipt dialog on a purchase order of two products, fills its rows as a user
// would and checks what is read, refused or stored. The first test goes through collect(), which
// turns the fields into receipt lines or a message. The next two save for real, directly and then
// from the purchase detail dialog, and look at the tables afterwards. Each test starts from a
// fresh order with nothing received, which the expected quantities rely on.
class PurchaseBatchesDialogTest : public PharmacyUiTest
{
protected:
    void SetUp() override
    {
        PharmacyUiTest::SetUp();
        const QString supplier =
            db().suppliers().insertReturning(SuppliersCompanion::insert(newId(), session().establishment.id,
                                                                        QStringLiteral("Laborex")))
                .id;
        m_amox = addMedicine({ .name = QStringLiteral("Amoxil 500"), .price = 2500, .dci = QStringLiteral("Amoxicilline"),
                               .stock = 0 });
        m_para = addMedicine({ .name = QStringLiteral("Paracétamol 500"), .price = 500, .stock = 0 });
        PurchaseService& purchases = m_context->service<PurchaseService>();
        // Quantities are in thousandths: 10 units of the first product and 4 of the second are
        // left to receive.
        m_purchase = purchases.createOrder(session(), { { m_amox, 10000, 1200 }, { m_para, 4000, 150 } }, QString(), supplier);
    }

    // Read again at each call, so a dialog opened from it starts from the current state of the
    // order.
    PurchaseDetail detail() { return m_context->service<PurchaseService>().detail(session(), m_purchase.id); }

    // Replaces all three fields, so an empty string also clears what the dialog had filled in
    // beforehand.
    static void fill(const PurchaseBatchesDialog::LotRow& row, const QString& quantity, const QString& number,
                     const QString& expiry)
    {
        row.quantity->setText(quantity);
        row.number->setText(number);
        row.expiry->setText(expiry);
    }

    QString m_amox;
    QString m_para;
    Purchase m_purchase;
};

TEST_F(PurchaseBatchesDialogTest, RowsAndWhatSavingReads)
{
    PurchaseBatchesDialog dialog(*m_context, detail(), m_app.get());
    ASSERT_EQ(dialog.rows().size(), 2U);
    EXPECT_EQ(dialog.rows()[0].item.productNameSnapshot, QStringLiteral("Amoxil 500"));
    // A row starts with the ordered quantity, 10000 shown as 10, while the batch number is left
    // for the user to type.
    EXPECT_EQ(dialog.rows()[0].quantity->text(), QStringLiteral("10"));
    EXPECT_TRUE(dialog.rows()[0].number->text().isEmpty());
    // The new row goes in at index 1 for the same order line, with a blank quantity, and pushes
    // the second product to index 2. The cases below rely on that layout.
    dialog.addRowAfter(0);
    ASSERT_EQ(dialog.rows().size(), 3U);
    EXPECT_EQ(dialog.rows()[1].item.id, dialog.rows()[0].item.id);
    EXPECT_TRUE(dialog.rows()[1].quantity->text().isEmpty());
    EXPECT_EQ(dialog.rows()[2].item.productNameSnapshot, QStringLiteral("Paracétamol 500"));

    struct Case {
        const char* name;
        std::array<QStringList, 3> rows;  // quantity, number, expiry per row
        QString message;
        std::vector<ReceiptBatchLine> lines;
    };
    // Taken after the row was added: index 2 is now the second product.
    const QString amoxLine = dialog.rows()[0].item.id;
    const QString paraLine = dialog.rows()[2].item.id;
    // A refused case expects a message and no lines at all, even when another row was valid. In
    // the first case " a1 " is trimmed but keeps its case, 6 becomes 6000, and 2/2028 becomes the
    // last day of that month, the 29th in a leap year. In the split case a decimal comma is
    // accepted, 1,5 giving 1500, and three ways of writing a full date end in the same stored
    // form.
    const std::vector<Case> cases {
        { "blank and 0 rows skipped whatever they hold",
          { QStringList { QStringLiteral("6"), QStringLiteral(" a1 "), QStringLiteral("2/2028") },
            QStringList { QString(), QString(), QString() }, QStringList { QStringLiteral("0"), QString(), QString() } },
          QString(),
          { { .purchaseItemId = amoxLine, .quantity = 6000, .batchNumber = QStringLiteral("a1"),
              .expiry = QStringLiteral("2028-02-29") } } },
        { "letters in a quantity",
          { QStringList { QStringLiteral("6"), QStringLiteral("A1"), QStringLiteral("2/2028") },
            QStringList { QStringLiteral("quatre"), QString(), QString() }, QStringList { QString(), QString(), QString() } },
          QStringLiteral("Quantité invalide pour « Amoxil 500 »."), {} },
        { "a kept row without its number",
          { QStringList { QStringLiteral("6"), QStringLiteral("A1"), QStringLiteral("2/2028") },
            QStringList { QStringLiteral("4"), QString(), QStringLiteral("31/12/2027") },
            QStringList { QString(), QString(), QString() } },
          QStringLiteral("Numéro de lot et péremption obligatoires pour « Amoxil 500 »."), {} },
        { "an expiry that does not read",
          { QStringList { QString(), QString(), QString() }, QStringList { QString(), QString(), QString() },
            QStringList { QStringLiteral("2"), QStringLiteral("P1"), QStringLiteral("13/2027") } },
          QStringLiteral("Numéro de lot et péremption obligatoires pour « Paracétamol 500 »."), {} },
        { "a split line and a second product",
          { QStringList { QStringLiteral("6"), QStringLiteral("A1"), QStringLiteral("31/12/2027") },
            QStringList { QStringLiteral("4"), QStringLiteral("A2"), QStringLiteral("2027-06-30") },
            QStringList { QStringLiteral("1,5"), QStringLiteral("P1"), QStringLiteral("1.1.2028") } },
          QString(),
          { { amoxLine, 6000, QStringLiteral("A1"), QStringLiteral("2027-12-31") },
            { amoxLine, 4000, QStringLiteral("A2"), QStringLiteral("2027-06-30") },
            { paraLine, 1500, QStringLiteral("P1"), QStringLiteral("2028-01-01") } } },
        { "nothing", { QStringList { QStringLiteral("0"), QString(), QString() }, QStringList { QString(), QString(), QString() },
                       QStringList { QString(), QString(), QString() } },
          QStringLiteral("Aucune quantité à réceptionner."), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One dialog serves all the cases, so all three rows are rewritten each time; otherwise
        // values of the previous case would leak into the next.
        for (std::size_t i = 0; i < 3; ++i)
            fill(dialog.rows()[i], c.rows[i][0], c.rows[i][1], c.rows[i][2]);
        const PurchaseBatchesDialog::Collected collected = dialog.collect();
        EXPECT_EQ(collected.message, c.message);
        EXPECT_EQ(collected.lines, c.lines);
    }
    // The rows still hold the last case, where nothing is to be received, so saving is refused and
    // no batch is written.
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(count(QStringLiteral("pharmacy_batches")), 0);
}

TEST_F(PurchaseBatchesDialogTest, SavingReceivesAndARefusalKeepsTheDialogOpen)
{
    PurchaseBatchesDialog dialog(*m_context, detail(), m_app.get());
    dialog.show();
    dialog.addRowAfter(0);
    fill(dialog.rows()[0], QStringLiteral("6"), QStringLiteral("A1"), QStringLiteral("31/12/2027"));
    // Each row is valid alone, but 6 + 5 = 11 exceeds the 10 left on the order line, so the limit
    // has to be checked on the sum of its rows.
    fill(dialog.rows()[1], QStringLiteral("5"), QStringLiteral("A2"), QStringLiteral("31/12/2027"));
    // This row was prefilled with its ordered quantity. Left as it was, it would be refused for
    // its missing batch number before the excess was reached.
    fill(dialog.rows()[2], QString(), QString(), QString());
    EXPECT_FALSE(dialog.save());
    EXPECT_EQ(noticeText(), QStringLiteral("Quantité reçue supérieure au reste à recevoir pour « Amoxil 500 »."));
    // The typed values survive the refusal, so the user can correct one field instead of starting
    // again.
    EXPECT_EQ(dialog.rows()[1].quantity->text(), QStringLiteral("5"));
    // The receipt is all or nothing: the 6 units of A1, acceptable alone, were not stored either.
    EXPECT_EQ(count(QStringLiteral("pharmacy_batches")), 0);
    // Clears the refusal, so that the next text read is the one from the second save.
    clearNotices();

    // 6 + 4 = 10 now fills the order line exactly.
    fill(dialog.rows()[1], QStringLiteral("4"), QStringLiteral("A2"), QStringLiteral("31/12/2027"));
    EXPECT_TRUE(dialog.save());
    EXPECT_EQ(noticeText(), QStringLiteral("Réception enregistrée : stock et lots mis à jour."));
    EXPECT_EQ(count(QStringLiteral("pharmacy_batches")), 2);
    // Both batches add up on the single order line they share; the other product, left blank, has
    // received nothing.
    EXPECT_EQ(count(QStringLiteral("purchase_items"), QStringLiteral("quantity_received = 10000")), 1);
}

TEST_F(PurchaseBatchesDialogTest, ThePurchaseDetailOffersTheLotReceipt)
{
    PurchaseDetailDialog purchaseDialog(*m_context, m_purchase.id, m_app.get());
    purchaseDialog.show();
    auto* lots = purchaseDialog.findChild<QPushButton*>(QStringLiteral("lotReceiveButton"));
    ASSERT_NE(lots, nullptr);
    // Registered before the click, because the click is what opens the dialog this answers.
    answerNextDialog([](QWidget* dialog) {
        auto* batches = qobject_cast<PurchaseBatchesDialog*>(dialog);
        ASSERT_NE(batches, nullptr);
        fill(batches->rows()[0], QStringLiteral("10"), QStringLiteral("A1"), QStringLiteral("12/2027"));
        // No row was added here, so index 1 is the second product, unlike in the tests above.
        fill(batches->rows()[1], QStringLiteral("4"), QStringLiteral("P1"), QStringLiteral("12/2027"));
        // Goes through the real button instead of calling save(), which also checks that it is
        // connected.
        QTest::mouseClick(batches->findChild<QPushButton*>(QStringLiteral("receiveButton")), Qt::LeftButton);
    });
    QTest::mouseClick(lots, Qt::LeftButton);
    // Both lines were received in full, 10 and 4, so the order itself changes status.
    EXPECT_EQ(db().purchases().findById(m_purchase.id)->status, QStringLiteral("received"));
    // An expiry typed as 12/2027 is stored as the last day of that month, for both batches.
    EXPECT_EQ(count(QStringLiteral("pharmacy_batches"), QStringLiteral("expiry_date = '2027-12-31'")), 2);
}

TEST_F(PurchaseBatchesDialogTest, Screenshots)
{
    // Shares its active ingredient with the fixture's first medicine, which gives the equivalents
    // dialog something to list. Its barcode is what gets typed at the counter below.
    addMedicine({ .name = QStringLiteral("Clamoxyl 500"), .price = 3000, .dci = QStringLiteral("Amoxicilline"),
                  .prescription = true, .barcode = QStringLiteral("3400930000028") });
    addMedicine({ .name = QStringLiteral("Doliprane 1000"), .price = 1500, .dci = QStringLiteral("Paracétamol"),
                  .dosage = QStringLiteral("1 g") });
    const QString morphine = addMedicine({ .name = QStringLiteral("Morphine 10 mg"), .price = 4000,
                                           .dci = QStringLiteral("Morphine"), .narcotic = true });
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Comes before the widgets of this pass are built, since they take their texts from the
        // current language.
        I18n::setCurrent(language);
        const QString suffix = QStringLiteral("_") + PharmacyUiTest::language() + QStringLiteral(".png");

        auto* page = new DispensingPage(*m_context, m_app.get());
        page->resize(1280, 720);
        page->show();
        // Typing the code and pressing Return puts the product in the cart the way a user does, so
        // the picture shows a filled counter.
        QTest::keyClicks(page->searchField(), QStringLiteral("3400930000028"));
        QTest::keyClick(page->searchField(), Qt::Key_Return);
        // The cart holds a prescription medicine, so the counter is pictured with its prescription
        // already entered.
        page->counter().setEntry(PrescriptionDraft { .patient = QStringLiteral("Kossi Mensah"),
                                                     .prescriber = QStringLiteral("Dr Tamblo — CHU"),
                                                     .date = pharmacy().today() });
        saveScreenshot(page, QStringLiteral("dispensing_counter") + suffix);

        PrescriptionDialog prescription(std::nullopt, { QStringLiteral("Morphine 10 mg") }, true, pharmacy().today(), m_app.get());
        prescription.patientField()->setText(QStringLiteral("Kossi Mensah"));
        prescription.show();
        saveScreenshot(&prescription, QStringLiteral("prescription_dialog") + suffix);

        const std::optional<PharmacyProduct> record = pharmacy().info(m_amox);
        // The record is dereferenced unchecked, which holds because addMedicine() gave this
        // product one. Prices go through the callback, so the dialog does not format them itself.
        EquivalentsDialog equivalents(*record, pharmacy().equivalents(session().establishment.id, m_amox),
                                      [](const Product& product) { return QString::number(product.salePrice) + QStringLiteral(" FCFA"); },
                                      m_app.get());
        equivalents.show();
        saveScreenshot(&equivalents, QStringLiteral("equivalents_dialog") + suffix);

        // Nothing is saved in this loop, so the order is still untouched in the second language
        // and the rows have the same layout.
        PurchaseBatchesDialog batches(*m_context, detail(), m_app.get());
        batches.addRowAfter(0);
        fill(batches.rows()[0], QStringLiteral("6"), QStringLiteral("A1"), QStringLiteral("31/12/2027"));
        fill(batches.rows()[1], QStringLiteral("4"), QStringLiteral("A2"), QStringLiteral("30/06/2027"));
        batches.show();
        saveScreenshot(&batches, QStringLiteral("purchase_batches_dialog") + suffix);
        // The page is on the heap and is released through the event loop, while the dialogs are
        // locals that end with each pass.
        page->deleteLater();
    }
    // Puts back the process-wide language, since the other tests expect French messages.
    I18n::setCurrent(AppLanguage::fr);
    (void)morphine;
}

} // namespace
