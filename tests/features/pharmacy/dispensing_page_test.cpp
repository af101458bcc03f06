// The dispensing counter offscreen: scans and Enter, quantities, the prescription line and
// dialog, the checkout through the payment dialog, the equivalents, and the till's refusal of
// prescription-only products.

#include "pharmacy_ui_test.h"

#include "support/fixed_clock.h"

#include "features/pharmacy/application/dispensing_counter.h"
#include "features/pharmacy/presentation/widgets/equivalents_dialog.h"
#include "features/pharmacy/presentation/widgets/medicine_tiles.h"
#include "features/pharmacy/presentation/widgets/prescription_dialog.h"
#include "features/sales/presentation/pages/pos_page.h"
#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "shared/widgets/day_field.h"
#include "shared/widgets/search_field.h"

#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Drives the dispensing page as a user would, with keys, clicks and answered dialogs, then checks
// the cart, the database counts and the notices on screen. Four seeded medicines cover a free
// sale, two prescription equivalents and a narcotic. Tests open the page through counter(), fill
// the cart by scan or by row, and check out through the prescription dialog, when one is needed,
// and then the payment dialog. Dialogs hold up the call that opens them, so their answer is
// registered beforehand. Quantities are in thousandths: 1000 is one box.
class DispensingPageTest : public PharmacyUiTest
{
protected:
    void SetUp() override
    {
        PharmacyUiTest::SetUp();
        // The barcodes overlap on purpose: Amoxil's 3400930000 is the start of both Doliprane's
        // and Clamoxyl's. Amoxil and Clamoxyl also write the same DCI and dosage with different
        // case and spacing ("Amoxicilline " and "amoxicilline", "500 mg" and "500MG"), which the
        // equivalents test relies on. Changing any of these strings can empty a test of its
        // meaning.
        m_doliprane = addMedicine({ .name = QStringLiteral("Doliprane 500"), .price = 1200, .dci = QStringLiteral("Paracétamol"),
                                    .barcode = QStringLiteral("3400930000011") });
        m_amox = addMedicine({ .name = QStringLiteral("Amoxil 500"), .price = 2500, .dci = QStringLiteral("Amoxicilline "),
                               .dosage = QStringLiteral("500 mg"), .prescription = true,
                               .barcode = QStringLiteral("3400930000") });
        m_clamoxyl = addMedicine({ .name = QStringLiteral("Clamoxyl 500"), .price = 3000, .dci = QStringLiteral("amoxicilline"),
                                   .dosage = QStringLiteral("500MG"), .prescription = true,
                                   .barcode = QStringLiteral("3400930000028") });
        // No barcode is given here, so tests put this product in the cart through addRow or look
        // at it through showEquivalents rather than by scanning.
        m_morphine = addMedicine({ .name = QStringLiteral("Morphine 10 mg"), .price = 4000, .dci = QStringLiteral("Morphine"),
                                   .narcotic = true });
    }

    // Types `text` as a keyboard wedge does, every key then Enter without a pause.
    static void scan(DispensingPage* page, const QString& text)
    {
        // No wait sits between the last character and Enter, so Enter can arrive while the page
        // still lists results for an earlier text. The field is not cleared first: the keys add to
        // what it holds.
        QTest::keyClicks(page->searchField(), text);
        QTest::keyClick(page->searchField(), Qt::Key_Return);
    }

    // Waits until the list answers the field's present content. It compares with the field and not
    // with `text`, because the field may already have held characters. The ASSERT leaves this
    // helper only; the calling test goes on after a timeout.
    static void typeAndWait(DispensingPage* page, const QString& text)
    {
        QTest::keyClicks(page->searchField(), text);
        ASSERT_TRUE(waitUntil([&] { return page->listedText() == page->searchField()->text(); }));
    }

    // Fills and validates the prescription dialog on view, then lets `next` answer what follows.
    static void fillPrescription(QWidget* dialog, bool narcotic = false)
    {
        auto* prescription = qobject_cast<PrescriptionDialog*>(dialog);
        // The cast gives null when another dialog came up, so the check stops the helper before
        // the pointer is used. The dialog then stays open, as nothing below has validated it.
        ASSERT_NE(prescription, nullptr);
        prescription->patientField()->setText(QStringLiteral("Kossi Mensah"));
        prescription->prescriberField()->setText(QStringLiteral("Dr Tamblo — CHU"));
        // Dates are typed day first, so this is 8 March 2026. The dialog turns down a day later
        // than its own today.
        prescription->dateField()->setText(QStringLiteral("08/03/2026"));
        // Identity and address are demanded for narcotics only; for other medicines the dialog
        // validates with both left blank.
        if (narcotic) {
            prescription->idNumberField()->setText(QStringLiteral("CNI 1234"));
            prescription->addressField()->setText(QStringLiteral("Lomé"));
        }
        QTest::mouseClick(prescription->findChild<QPushButton*>(QStringLiteral("validateButton")), Qt::LeftButton);
    }

    // The amount is the cash handed over, not the price, and may exceed the total: 5000 given for
    // a Clamoxyl at 3000 leaves 2000 of change. The field is found by its object name, so renaming
    // it in the dialog breaks this helper.
    static void payCash(QWidget* dialog, const QString& amount)
    {
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        ASSERT_NE(payment, nullptr);
        payment->findChild<QLineEdit*>(QStringLiteral("paymentField_cash"))->setText(amount);
        QTest::mouseClick(payment->confirmButton(), Qt::LeftButton);
    }

    // Product ids returned by addMedicine, compared with the productId of cart lines to tell which
    // medicine was really added.
    QString m_doliprane;
    QString m_amox;
    QString m_clamoxyl;
    QString m_morphine;
};

TEST_F(DispensingPageTest, ScanAddsOneUnitAndScanningAgainAddsAnother)
{
    DispensingPage* page = counter();
    ASSERT_NE(page, nullptr);
    scan(page, QStringLiteral("3400930000011"));
    ASSERT_EQ(page->counter().lines().size(), 1U);
    EXPECT_EQ(page->counter().lines()[0].productId, m_doliprane);
    // One scan adds 1000 thousandths, that is one box; the second scan raises the same line to
    // 2000 instead of adding a line.
    EXPECT_EQ(page->counter().lines()[0].quantity, 1000);
    // An empty field that keeps the focus is what lets the next scan work: leftover characters
    // would be joined to the next barcode.
    EXPECT_TRUE(page->searchField()->text().isEmpty());
    EXPECT_TRUE(page->searchField()->hasFocus());
    scan(page, QStringLiteral("3400930000011"));
    ASSERT_EQ(page->counter().lines().size(), 1U);
    EXPECT_EQ(page->counter().lines()[0].quantity, 2000);
    EXPECT_EQ(page->prescriptionTitle()->text(), QStringLiteral("Sans ordonnance"));
    EXPECT_EQ(page->prescriptionSubtitle()->text(), QStringLiteral("Aucun produit sur liste dans le panier"));
    // 2 boxes at 1200 make 2400. The expected text has a narrow no-break space (U+202F) between
    // thousands and a no-break space (U+00A0) before the currency, so ordinary spaces would not
    // match.
    EXPECT_EQ(page->totalLabel()->text(), QStringLiteral("2\u202F400\u00A0FCFA"));
}

TEST_F(DispensingPageTest, AScannerBurstActsOnTheWholeCode)
{
    DispensingPage* page = counter();
    // The list on view is for the start of a code that is another product's whole barcode.
    typeAndWait(page, QStringLiteral("3400930000"));
    // Three seeded barcodes start with these digits, yet one result comes back: a code that is a
    // product's whole barcode finds that product alone.
    ASSERT_EQ(page->results().size(), 1U);
    EXPECT_EQ(page->results()[0].product.id, m_amox);
    // The rest of the code and Enter come before the search follows.
    scan(page, QStringLiteral("028"));
    // The field held 3400930000 and received 028, which gives 3400930000028, Clamoxyl's code. Had
    // Enter taken the single result still on view, Amoxil would be in the cart.
    ASSERT_EQ(page->counter().lines().size(), 1U);
    EXPECT_EQ(page->counter().lines()[0].productId, m_clamoxyl);
}

TEST_F(DispensingPageTest, EnterOnTwoMatchesAddsNothing)
{
    DispensingPage* page = counter();
    // The text is found inside both "Amoxil" and "Clamoxyl". With two candidates Enter must not
    // choose, and the text stays so the user can refine it or pick from the list.
    typeAndWait(page, QStringLiteral("amox"));
    EXPECT_EQ(page->results().size(), 2U);
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    EXPECT_TRUE(page->counter().empty());
    EXPECT_EQ(page->searchField()->text(), QStringLiteral("amox"));
    EXPECT_TRUE(page->searchField()->hasFocus());

    typeAndWait(page, QStringLiteral("zzz"));
    EXPECT_TRUE(page->showsEmptyState());
}

TEST_F(DispensingPageTest, TheStockShownIsWhatTheCounterCanDeliver)
{
    // 20 boxes in a good lot, 10 in a recalled lot, 5 in a lot past its expiry: 35 in stock.
    const QString id = addMedicine({ .name = QStringLiteral("Efferalgan 1 g"), .price = 1500, .dci = QStringLiteral("Paracétamol"),
                                     .stock = 20000 });
    const QString today = pharmacy().today();
    // This lot expires in 60 days, so it is still in date after the clock moves by five. Only the
    // block keeps it out of what can be delivered.
    const PharmacyBatch recalled = pharmacy().receiveBatch(
        session(), { .productId = id, .batchNumber = QStringLiteral("RAPPEL"), .expiryDate = CalendarDay::add(today, 60), .quantity = 10000 });
    pharmacy().setBatchBlocked(session(), recalled.id, true, QStringLiteral("Rappel du fabricant"));
    pharmacy().receiveBatch(
        session(), { .productId = id, .batchNumber = QStringLiteral("VIEUX"), .expiryDate = CalendarDay::add(today, 2), .quantity = 5000 });
    // Five days later that lot is past its expiry.
    FixedClock later(SystemClock().now().addDays(5));

    DispensingPage* page = counter();
    typeAndWait(page, QStringLiteral("Efferalgan"));
    const std::vector<MedicineRow>& rows = page->results();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const MedicineRow& r) { return r.product.id == id; });
    ASSERT_NE(row, rows.end());
    // The row keeps the whole stock, 20000 + 10000 + 5000 = 35000, while the subtitle counts only
    // the 20 boxes that are neither blocked nor expired. Both figures are checked so that one
    // isn't mistaken for the other.
    EXPECT_EQ(row->stock, 35000);
    EXPECT_TRUE(MedicineTileDelegate::subtitleOf(*row).contains(QStringLiteral("Stock : 20"))) << MedicineTileDelegate::subtitleOf(*row).toStdString();
    EXPECT_FALSE(MedicineTileDelegate::subtitleAlarming(*row));

    // Once the good lot is gone the counter shows nothing to deliver, in red, though 15 boxes remain.
    db().customStatement(QStringLiteral("UPDATE pharmacy_batches SET status = 'blocked' WHERE product_id = ?"), { id });
    // Shortening the text to "Efferalga" makes the page search again while still matching the
    // product.
    QTest::keyClick(page->searchField(), Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return page->listedText() == page->searchField()->text(); }));
    // The row is looked up afresh because the earlier iterator belongs to the list from before the
    // new search.
    const auto again = std::find_if(page->results().begin(), page->results().end(),
                                    [&](const MedicineRow& r) { return r.product.id == id; });
    ASSERT_NE(again, page->results().end());
    EXPECT_TRUE(MedicineTileDelegate::subtitleOf(*again).contains(QStringLiteral("Stock : 0")));
    EXPECT_TRUE(MedicineTileDelegate::subtitleAlarming(*again));
}

TEST_F(DispensingPageTest, ACounterDayByKeyboard)
{
    // Two boxes scanned, F12, the cash typed and Enter, Escape on the sale's detail: the keyboard
    // is back in the search for the next customer, who is served the same way.
    DispensingPage* page = counter();
    page->searchField()->setFocus();
    // The second customer shows that nothing is left over from the first: cart, focus and dialogs
    // must all be back to their starting state.
    for (int customer = 1; customer <= 2; ++customer) {
        SCOPED_TRACE(customer);
        scan(page, QStringLiteral("3400930000011"));
        scan(page, QStringLiteral("3400930000011"));
        ASSERT_EQ(page->counter().lines().size(), 1U);
        EXPECT_EQ(page->counter().lines()[0].quantity, 2000);
        QString typedInto;
        // Registered before F12, because the key press returns only once the payment dialog has
        // closed. That is also why typedInto can be captured by reference and read right after it.
        answerNextDialog([&typedInto](QWidget* dialog) {
            // Once the dialog has the keyboard, as it has when it opens.
            waitUntil([dialog] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; },
                      std::chrono::seconds(5));
            QWidget* field = QApplication::focusWidget();
            // The keys go to whichever widget has the focus, not to a field found by name, so the
            // test proves that the cash field is ready for typing when the dialog opens.
            ASSERT_NE(field, nullptr);
            typedInto = field->objectName();
            QTest::keyClicks(field, QStringLiteral("5000"));
            QTest::keyClick(field, Qt::Key_Return);
            // Still visible after Enter means the payment did not go through. The failure is
            // recorded and the dialog rejected, otherwise the F12 call would never return and the
            // test would hang.
            if (dialog->isVisible()) {
                auto* error = dialog->findChild<QLabel*>(QStringLiteral("paymentError"));
                ADD_FAILURE() << "still open: " << (error ? error->text().toStdString() : "") << " typed into "
                              << typedInto.toStdString() << " holding " << qobject_cast<QLineEdit*>(field)->text().toStdString();
                qobject_cast<QDialog*>(dialog)->reject();
            }
        });
        QTest::keyClick(page->searchField(), Qt::Key_F12);
        EXPECT_EQ(typedInto, QStringLiteral("paymentField_cash"));
        // One sale more per pass: 1 after the first customer, 2 after the second. Cash of 5000
        // covers the 2400 due each time.
        EXPECT_EQ(count(QStringLiteral("sales")), customer);
        EXPECT_TRUE(page->counter().empty());
        SaleDetailDialog* detail = nullptr;
        // Unlike the payment, the sale's detail does not hold up the caller, so it is looked for
        // among the top-level windows until it shows.
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<SaleDetailDialog*>(top); shown && shown->isVisible())
                    detail = shown;
            return detail != nullptr;
        }));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : detail, Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return page->searchField()->hasFocus(); }, std::chrono::seconds(5)));
        // Destroys at once the widgets left to deleteLater, so the second pass doesn't begin with
        // windows from the first.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(DispensingPageTest, QuantitiesFromTheButtonsAndThePrompt)
{
    DispensingPage* page = counter();
    scan(page, QStringLiteral("3400930000011"));
    struct Case {
        QString typed;
        std::optional<qint64> quantity;  // absent: the line is gone
    };
    // The cases run in order on the same line, each starting from the quantity the last one left.
    // "0,5" takes a decimal comma and gives 500; "abc" is ignored, so 500 remains; "0" removes the
    // line and must therefore come last.
    const std::vector<Case> cases {
        { QStringLiteral("0,5"), 500 },
        { QStringLiteral("abc"), 500 },
        { QStringLiteral("3"), 3000 },
        { QStringLiteral("0"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        answerPromptWith(c.typed);
        page->editQuantity(0);
        if (c.quantity) {
            ASSERT_EQ(page->counter().lines().size(), 1U);
            EXPECT_EQ(page->counter().lines()[0].quantity, *c.quantity);
        } else {
            EXPECT_TRUE(page->counter().empty());
        }
    }
    // With an empty cart there is nothing to pay for or to clear, so both buttons are off.
    EXPECT_FALSE(page->checkoutButton()->isEnabled());
    EXPECT_FALSE(page->clearButton()->isEnabled());

    scan(page, QStringLiteral("3400930000011"));
    page->plus(0);
    EXPECT_EQ(page->counter().lines()[0].quantity, 2000);
    page->minus(0);
    EXPECT_EQ(page->counter().lines()[0].quantity, 1000);
    // Taking one box from a line of 1000 leaves zero, which removes the line instead of keeping it
    // at zero.
    page->minus(0);
    EXPECT_TRUE(page->counter().empty());
}

TEST_F(DispensingPageTest, APrescriptionOnlyMedicineAsksForThePrescription)
{
    DispensingPage* page = counter();
    scan(page, QStringLiteral("3400930000028"));
    EXPECT_EQ(page->prescriptionTitle()->text(), QStringLiteral("Ordonnance requise"));
    EXPECT_EQ(page->prescriptionSubtitle()->text(), QStringLiteral("Clamoxyl 500"));
    EXPECT_TRUE(page->prescriptionAlarm());
    EXPECT_EQ(page->prescriptionButton()->text(), QStringLiteral("Saisir"));

    // Cancelling the prescription cancels the checkout: no payment dialog, nothing sold.
    answerNextDialog([](QWidget* dialog) {
        ASSERT_NE(qobject_cast<PrescriptionDialog*>(dialog), nullptr);
        qobject_cast<QDialog*>(dialog)->reject();
    });
    QTest::mouseClick(page->checkoutButton(), Qt::LeftButton);
    EXPECT_EQ(page->counter().lines().size(), 1U);
    EXPECT_EQ(count(QStringLiteral("sales")), 0);

    // Entered, then paid: the cart empties and the sale's detail shows the change.
    answerNextDialog([](QWidget* dialog) {
        // The payment answer is registered from inside the first one, before the prescription is
        // validated, because the payment dialog follows within the same checkout click.
        answerNextDialog([](QWidget* next) { payCash(next, QStringLiteral("5000")); });
        fillPrescription(dialog);
    });
    QTest::mouseClick(page->checkoutButton(), Qt::LeftButton);
    EXPECT_TRUE(page->counter().empty());
    EXPECT_EQ(page->prescriptionTitle()->text(), QStringLiteral("Sans ordonnance"));
    EXPECT_EQ(count(QStringLiteral("pharmacy_prescriptions"), QStringLiteral("patient_name = 'Kossi Mensah'")), 1);
    SaleDetailDialog* detail = page->findChild<SaleDetailDialog*>();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->isVisible());
    // Closes the detail, which is still open when the checkout click returns.
    detail->reject();
}

TEST_F(DispensingPageTest, ARefusedDispensingKeepsTheCart)
{
    DispensingPage* page = counter();
    MedicineRow morphine = pharmacy().medicines(session().establishment.id, true, QStringLiteral("Morphine")).front();
    page->addRow(morphine);
    EXPECT_TRUE(page->counter().hasNarcotic());
    EXPECT_EQ(page->prescriptionTitle()->text(), QStringLiteral("Ordonnance requise"));
    // An entry without identity would pass the dialog only for a product that is not a narcotic;
    // set it past the dialog to see the service's refusal.
    page->counter().setEntry(PrescriptionDraft { .patient = QStringLiteral("A"), .prescriber = QStringLiteral("B"),
                                                 .date = pharmacy().today() });
    EXPECT_EQ(page->prescriptionTitle()->text(), QStringLiteral("A — B"));
    EXPECT_EQ(page->prescriptionButton()->text(), QStringLiteral("Modifier"));
    answerNextDialog([](QWidget* dialog) { payCash(dialog, QStringLiteral("4000")); });
    QTest::mouseClick(page->checkoutButton(), Qt::LeftButton);
    // The refusal comes after the payment was confirmed, and nothing is recorded. Keeping the
    // lines and the entry lets the user complete the prescription and try again without a new
    // scan.
    EXPECT_EQ(noticeText(), QStringLiteral("Stupéfiant : la pièce d'identité et l'adresse du patient sont obligatoires."));
    EXPECT_EQ(page->counter().lines().size(), 1U);
    EXPECT_TRUE(page->counter().entry().has_value());
    EXPECT_EQ(count(QStringLiteral("sales")), 0);
}

TEST_F(DispensingPageTest, PrescriptionDialogChecks)
{
    // Handed to the dialog as its today, which makes the date checks below independent of the real
    // clock.
    const QString today = QStringLiteral("2026-03-10");
    {
        PrescriptionDialog dialog(std::nullopt, { QStringLiteral("Morphine 10 mg") }, true, today, m_app.get());
        EXPECT_EQ(dialog.idNumberLabel()->text(), QStringLiteral("Pièce d'identité du patient *"));
        EXPECT_EQ(dialog.addressLabel()->text(), QStringLiteral("Adresse du patient *"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("requiredLabel"))->text(),
                  QStringLiteral("Obligatoire pour : Morphine 10 mg"));
        EXPECT_EQ(dialog.dateField()->text(), QStringLiteral("10/03/2026"));
        struct Case {
            QString patient;
            QString prescriber;
            QString date;
            QString idNumber;
            QString message;
        };
        // Each case breaks one field and leaves the others valid, so the message names that field.
        // A lone space counts as empty. 31/12/2099 is a real day but lies after today; 30/02/2026
        // does not exist. The address is filled once before the loop, so the last case fails on
        // identity alone.
        const std::vector<Case> cases {
            { QStringLiteral(" "), QStringLiteral("Dr B"), QStringLiteral("01/03/2026"), QStringLiteral("X"),
              QStringLiteral("Le nom du patient est obligatoire.") },
            { QStringLiteral("A"), QString(), QStringLiteral("01/03/2026"), QStringLiteral("X"),
              QStringLiteral("Le prescripteur est obligatoire.") },
            { QStringLiteral("A"), QStringLiteral("Dr B"), QStringLiteral("31/12/2099"), QStringLiteral("X"),
              QStringLiteral("Date d'ordonnance invalide.") },
            { QStringLiteral("A"), QStringLiteral("Dr B"), QStringLiteral("30/02/2026"), QStringLiteral("X"),
              QStringLiteral("Date d'ordonnance invalide.") },
            { QStringLiteral("A"), QStringLiteral("Dr B"), QStringLiteral("01/03/2026"), QStringLiteral(" "),
              QStringLiteral("Stupéfiant : pièce d'identité et adresse du patient obligatoires.") },
        };
        dialog.addressField()->setText(QStringLiteral("Lomé"));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message.toStdString());
            dialog.patientField()->setText(c.patient);
            dialog.prescriberField()->setText(c.prescriber);
            dialog.dateField()->setText(c.date);
            dialog.idNumberField()->setText(c.idNumber);
            QString message;
            EXPECT_FALSE(dialog.read(&message));
            EXPECT_EQ(message, c.message);
        }
    }
    {
        PrescriptionDialog dialog(std::nullopt, {}, false, today, m_app.get());
        EXPECT_EQ(dialog.idNumberLabel()->text(), QStringLiteral("Pièce d'identité du patient"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("requiredLabel")), nullptr);
        dialog.patientField()->setText(QStringLiteral(" Ama "));
        dialog.prescriberField()->setText(QStringLiteral("Dr K"));
        // Day and month may have a single digit, and a date two years back is accepted. 3/2/2024
        // is read as 3 February and stored as 2024-02-03.
        dialog.dateField()->setText(QStringLiteral("3/2/2024"));
        dialog.notesField()->setText(QStringLiteral(" à jeun "));
        // The message pointer is optional: null is accepted by a caller that doesn't need the
        // reason.
        const std::optional<PrescriptionDraft> read = dialog.read(nullptr);
        ASSERT_TRUE(read);
        // The patient's name loses its outer spaces, while the notes are kept exactly as typed.
        EXPECT_EQ(*read, (PrescriptionDraft { .patient = QStringLiteral("Ama"), .prescriber = QStringLiteral("Dr K"),
                                              .date = QStringLiteral("2024-02-03"), .notes = QStringLiteral(" à jeun ") }));
    }
}

TEST_F(DispensingPageTest, EquivalentsOfTheSameDciAndDosage)
{
    // Same DCI but another dosage, so it must not appear among the equivalents of a 500 mg
    // product.
    const QString gram = addMedicine({ .name = QStringLiteral("Amoxicilline 1 g"), .price = 900,
                                       .dci = QStringLiteral("Amoxicilline"), .dosage = QStringLiteral("1 g") });
    const QString cheapOut = addMedicine({ .name = QStringLiteral("Amoxi générique"), .price = 500,
                                           .dci = QStringLiteral("AMOXICILLINE"), .dosage = QStringLiteral("500 mg"),
                                           .stock = 0 });
    const QString dear = addMedicine({ .name = QStringLiteral("Amoxi marque"), .price = 5000,
                                       .dci = QStringLiteral("amoxicilline"), .dosage = QStringLiteral(" 500 Mg") });
    const std::vector<Equivalent> found = pharmacy().equivalents(session().establishment.id, m_amox);
    QStringList names;
    for (const Equivalent& equivalent : found)
        names << equivalent.product.name;
    // Products in stock come first, by rising price: Clamoxyl at 3000, then the 5000 one. The
    // generic is cheapest at 500 but has no stock, so it goes last. Amoxil is not listed as its
    // own equivalent. Case and spaces in DCI and dosage don't count: " 500 Mg" and "500MG" both
    // match "500 mg".
    EXPECT_EQ(names, (QStringList { QStringLiteral("Clamoxyl 500"), QStringLiteral("Amoxi marque"),
                                    QStringLiteral("Amoxi générique") }));
    (void)gram;
    (void)cheapOut;
    (void)dear;

    DispensingPage* page = counter();
    const MedicineRow amox = pharmacy().medicines(session().establishment.id, true, QStringLiteral("Amoxil")).front();
    answerNextDialog([](QWidget* dialog) {
        auto* equivalents = qobject_cast<EquivalentsDialog*>(dialog);
        ASSERT_NE(equivalents, nullptr);
        EXPECT_EQ(equivalents->windowTitle(), QStringLiteral("Équivalents — Amoxicilline 500 mg"));
        // Index 0 is the first of the order checked above, Clamoxyl. Choosing it puts it in the
        // cart, with its prescription requirement.
        equivalents->choose(0);
    });
    page->showEquivalents(amox);
    ASSERT_EQ(page->counter().lines().size(), 1U);
    EXPECT_EQ(page->counter().lines()[0].productId, m_clamoxyl);
    EXPECT_TRUE(page->counter().prescriptionOnly().contains(m_clamoxyl));

    const MedicineRow morphine = pharmacy().medicines(session().establishment.id, true, QStringLiteral("Morphine")).front();
    answerNextDialog([](QWidget* dialog) {
        // No other product shares morphine's DCI, so the dialog opens with a label saying so.
        // Closing it leaves the cart at its one line.
        EXPECT_NE(dialog->findChild<QLabel*>(QStringLiteral("noneLabel")), nullptr);
        qobject_cast<QDialog*>(dialog)->reject();
    });
    page->showEquivalents(morphine);
    EXPECT_EQ(page->counter().lines().size(), 1U);
}

TEST_F(DispensingPageTest, TheTillRefusesPrescriptionOnlyProducts)
{
    go(QStringLiteral("/sales"));
    PosPage* till = m_app->findChild<PosPage*>();
    ASSERT_NE(till, nullptr);
    // Lets the till finish its first search before typing, so that the scan doesn't meet a list
    // still loading.
    ASSERT_TRUE(waitUntil([&] { return !till->searching() && !till->results().empty(); }));
    QTest::keyClicks(till->searchField(), QStringLiteral("3400930000028"));
    QTest::keyClick(till->searchField(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return till->cart().size() == 1; }));
    QTest::mouseClick(till->checkoutButton(), Qt::LeftButton);
    // The till accepts the product in its cart and refuses only at checkout. The cart is kept, and
    // no payment answer is registered because the refusal comes before that dialog.
    EXPECT_EQ(noticeText(), QStringLiteral("Ordonnance obligatoire pour : Clamoxyl 500. Délivrez ces produits depuis l'écran "
                                           "Délivrance (pharmacie)."));
    EXPECT_EQ(till->cart().size(), 1U);
    EXPECT_EQ(count(QStringLiteral("sales")), 0);
}

// Works on the counter alone, with no page or database, using a row built by hand.
TEST(DispensingCounterTest, RemovingALineLeavesTheEntry)
{
    DispensingCounter counter;
    MedicineRow row;
    row.product.id = QStringLiteral("p1");
    row.product.name = QStringLiteral("Clamoxyl");
    row.product.salePrice = 1000;
    row.product.promoPrice = 800;
    row.record = PharmacyProduct {};
    row.record->requiresPrescription = true;
    row.record->isNarcotic = true;
    counter.add(row);
    // The promotional price takes the place of the sale price: 800 rather than 1000.
    EXPECT_EQ(counter.lines()[0].unitPrice, 800);
    EXPECT_EQ(counter.rxNames(), QStringList { QStringLiteral("Clamoxyl") });
    counter.setEntry(PrescriptionDraft { .patient = QStringLiteral("A") });
    counter.remove(0);
    // Whatever derives from the lines, such as names, narcotic state and total, goes with the
    // removed line. The entry does not, so a prescription already typed survives a change of
    // products; only clear() drops it here.
    EXPECT_TRUE(counter.prescriptionOnly().isEmpty());
    EXPECT_FALSE(counter.hasNarcotic());
    EXPECT_TRUE(counter.entry().has_value());
    EXPECT_EQ(counter.total(), 0);
    counter.clear();
    EXPECT_FALSE(counter.entry().has_value());
}

} // namespace
