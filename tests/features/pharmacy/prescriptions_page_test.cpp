// The prescriptions register on screen: its cells, a cancelled or missing sale, the detail with
// its lines, scans and invoice action, the right to add scans, and the screenshots.

#include "pharmacy_ui_test.h"

#include "features/pharmacy/application/dispensing_counter.h"
#include "features/pharmacy/presentation/pages/prescriptions_page.h"
#include "features/pharmacy/presentation/widgets/prescription_detail_dialog.h"
#include "features/sales/data/sales_service.h"

#include "core/attachments/attachment_service.h"
#include "core/database/generated/finance_tables.h"
#include "shared/widgets/attachments_panel.h"

#include <QFile>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Builds the register page and the detail dialog over a real dispensed sale and compares the texts
// they show. SetUp dispenses one medicine from two batches, and the tests read the result back
// through m_dispensed. The first test adds a prescription with no sale behind it and cancels the
// real sale, so the list and the dialogs meet both states. The second test renders the same data
// once per language.
class PrescriptionsPageTest : public PharmacyUiTest
{
protected:
    void SetUp() override
    {
        PharmacyUiTest::SetUp();
        // Stock starts at 0, so the units on hand come from the two batches received next.
        m_amox = addMedicine({ .name = QStringLiteral("Amoxil 500"), .price = 2500, .dci = QStringLiteral("Amoxicilline"),
                               .prescription = true, .stock = 0 });
        // Quantities are in thousandths: 2000 is 2 units. Batch A expires first and is too small
        // for the sale of 3 below, which forces a split over A and B.
        pharmacy().receiveBatch(session(), { .productId = m_amox, .batchNumber = QStringLiteral("A"),
                                             .expiryDate = QStringLiteral("2027-03-31"), .quantity = 2000 });
        pharmacy().receiveBatch(session(), { .productId = m_amox, .batchNumber = QStringLiteral("B"),
                                             .expiryDate = QStringLiteral("2027-06-30"), .quantity = 5000 });
        m_cash = db().paymentMethods().selectOne(QStringLiteral("affects_cash = 1"))->id;
        // 3000 is 3 units at 2500, hence the payment of 7500. The optional idNumber is filled in
        // because the detail shows it as an extra fact.
        m_dispensed = pharmacy().dispense(session(), { DispensingCounter::lineOf(*db().products().findById(m_amox)).copyWith(3000) },
                                          { { .paymentMethodId = m_cash, .amount = 7500, .affectsCash = true } },
                                          PrescriptionDraft { .patient = QStringLiteral("Kossi Mensah"),
                                                              .prescriber = QStringLiteral("Dr Tamblo — CHU"),
                                                              .date = pharmacy().today(), .idNumber = QStringLiteral("CNI 12"),
                                                              .notes = QStringLiteral("À prendre pendant 7 jours") });
    }

    QString m_amox;
    QString m_cash;
    DispenseResult m_dispensed;
};

TEST_F(PrescriptionsPageTest, RegisterDetailAndScans)
{
    // One whose sale never reached this computer.
    PharmacyPrescriptionsCompanion orphan = PharmacyPrescriptionsCompanion::insert(
        newId(), session().establishment.id, QStringLiteral("ORD-2025-P09-000007"), QStringLiteral("Ama"),
        QStringLiteral("Dr K"), QStringLiteral("2025-12-01"), session().user.id);
    // The id matches no sale row, so foreign keys are switched off for this single insert and
    // restored straight after, keeping the rest of the test under the normal constraints.
    orphan.saleId = std::optional<QString>(newId());
    db().customStatement(QStringLiteral("PRAGMA foreign_keys = OFF"));
    const PharmacyPrescription missing = db().pharmacyPrescriptions().insertReturning(orphan);
    db().customStatement(QStringLiteral("PRAGMA foreign_keys = ON"));
    // Cancelling keeps the sale row. The register still shows its invoice number, with a suffix,
    // and the detail opened later still has its lines and invoice button.
    m_context->service<SalesService>().cancel(session(), m_dispensed.checkout.sale.id, QStringLiteral("Erreur"));

    auto* page = new PrescriptionsPage(*m_context, m_app.get());
    ASSERT_EQ(page->rows().size(), 2U);
    const QStringList first = page->cellTexts(0);
    EXPECT_EQ(first[0], m_dispensed.prescription->prescriptionNumber);
    EXPECT_EQ(first[2], QStringLiteral("Kossi Mensah"));
    EXPECT_EQ(first[4], m_dispensed.checkout.sale.invoiceNumber + QStringLiteral(" · Annulée"));
    const QStringList second = page->cellTexts(1);
    // With no sale to read, both cells fall back to a dash instead of staying blank.
    EXPECT_EQ(second[4], QStringLiteral("—"));
    EXPECT_EQ(second[5], QStringLiteral("—"));
    delete page;

    PrescriptionDetailDialog detail(*m_context, m_dispensed.prescription->id, m_app.get());
    EXPECT_EQ(detail.windowTitle(), QStringLiteral("Ordonnance ") + m_dispensed.prescription->prescriptionNumber);
    EXPECT_EQ(detail.facts(), (QStringList { QStringLiteral("Patient : Kossi Mensah"), QStringLiteral("Prescripteur : Dr Tamblo — CHU"),
                                             QStringLiteral("Du ") + CalendarDay::display(pharmacy().today()),
                                             QStringLiteral("Pièce : CNI 12") }));
    // The 3 units took all 2 of batch A, then 1 from batch B. An expiry stored as a full day is
    // shown as month and year.
    EXPECT_EQ(detail.lineTexts(),
              QStringList { QStringLiteral("Amoxil 500\nLot A (exp. 03/2027) × 2 · Lot B (exp. 06/2027) × 1\n× 3") });
    ASSERT_NE(detail.invoiceButton(), nullptr);
    EXPECT_EQ(detail.invoiceButton()->text(), QStringLiteral("Facture ") + m_dispensed.checkout.sale.invoiceNumber);
    ASSERT_NE(detail.scans(), nullptr);
    // The dialog is never shown here, so isVisible() would be false whatever the rights.
    // isVisibleTo() tells whether the button would appear along with its dialog.
    EXPECT_TRUE(detail.scans()->addButton()->isVisibleTo(&detail));

    // A scan added through the panel's service shows in it.
    const QString scan = m_folder.filePath(QStringLiteral("ordonnance.png"));
    // A new QImage has uninitialised pixels, so it is filled before being saved as a real PNG
    // file.
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(scan));
    m_context->service<AttachmentService>().addFile(session(), scan, m_dispensed.prescription->id,
                                                    QStringLiteral("pharmacy_prescription"), QStringLiteral("pharmacy.create"));
    // The open panel picks up the new scan without being rebuilt, but not necessarily at once,
    // hence the wait.
    EXPECT_TRUE(waitUntil([&] { return detail.scans()->thumbnails().size() == 1; }));

    PrescriptionDetailDialog lost(*m_context, missing.id, m_app.get());
    EXPECT_EQ(lost.invoiceButton(), nullptr);
    EXPECT_TRUE(lost.lineTexts().isEmpty());
    // Three facts instead of four: this prescription was inserted without an ID number.
    EXPECT_EQ(lost.facts().size(), 3);

    // Narrowed last, because the steps above need more than the viewing right. The dialog is built
    // afterwards and still has its scans panel, with only the add button hidden.
    narrowSession(*m_context, { QStringLiteral("pharmacy.view") });
    PrescriptionDetailDialog reader(*m_context, m_dispensed.prescription->id, m_app.get());
    EXPECT_FALSE(reader.scans()->addButton()->isVisibleTo(&reader));
}

TEST_F(PrescriptionsPageTest, Screenshots)
{
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the widgets are built, so that their texts are created in this language.
        I18n::setCurrent(language);
        const QString suffix = QStringLiteral("_") + PharmacyUiTest::language() + QStringLiteral(".png");
        auto* page = new PrescriptionsPage(*m_context, m_app.get());
        page->resize(1200, 500);
        page->show();
        saveScreenshot(page, QStringLiteral("prescriptions") + suffix);
        PrescriptionDetailDialog detail(*m_context, m_dispensed.prescription->id, m_app.get());
        detail.show();
        saveScreenshot(&detail, QStringLiteral("prescription_detail") + suffix);
        page->deleteLater();
    }
    // The language is global to the process, and other tests compare French texts.
    I18n::setCurrent(AppLanguage::fr);
}

} // namespace
