// The prescriptions register: the list of the establishment with its search and order, and the
// detail of a prescription with the batches each line came from.

#include "pharmacy_test.h"

#include "support/folded_search.h"
#include "support/taken_back.h"

#include "features/pharmacy/domain/prescription_models.h"
#include "features/sales/data/sales_service.h"

#include "core/database/watched_query.h"

#include <gtest/gtest.h>

namespace {

// Dispenses through the service, or inserts prescription rows directly, then reads them back as
// the register list and as a detail. The fixture holds one medicine stocked in two batches and one
// product stocked without any. Time is moved by hand through m_clock, so the order of two sales is
// known. Rows inserted directly have no sale, which is how the tests obtain prescriptions of
// another shop or without lines.
class PrescriptionsRegisterTest : public PharmacyTest
{
protected:
    void SetUp() override
    {
        PharmacyTest::SetUp();
        // The detail test cancels a sale, so the session is given this right on top of those of
        // the base fixture.
        m_session.permissions << QStringLiteral("sales.cancel");
        m_amox = addProduct({ .name = QStringLiteral("Amoxil 500"), .salePrice = 1000 });
        addRecord(m_amox, { .dci = QStringLiteral("Amoxicilline"), .prescription = true });
        m_cotton = addProduct({ .name = QStringLiteral("Coton"), .salePrice = 500 });
        addFreeStock(m_cotton, 10000);
        // Batch A holds 2 units and expires before B, so a sale of 3 has to take 2 from A and 1
        // from B.
        m_a = receive(m_amox, QStringLiteral("A"), QStringLiteral("2027-02-10"), 2000);
        m_b = receive(m_amox, QStringLiteral("B"), QStringLiteral("2027-05-10"), 5000);
    }

    DispenseResult dispenseFor(const QString& patient, const QString& prescriber, std::vector<CartLine> lines)
    {
        // Pays the exact total. Quantities are in thousandths, hence the division: 3 units at 1000
        // and 1 at 500 give 3000 + 500 = 3500.
        qint64 total = 0;
        for (const CartLine& l : lines)
            total += l.unitPrice * l.quantity / 1000;
        return m_service->dispense(m_session, lines, { cash(total) },
                                   PrescriptionDraft { .patient = patient, .prescriber = prescriber,
                                                       .date = QStringLiteral("2026-03-09") });
    }

    QStringList register_(const QString& search = {})
    {
        // The query is created without a parent, so the unique_ptr owns it and frees it once the
        // names are read.
        std::unique_ptr<WatchedQuery> query(m_service->watchPrescriptions(m_shop, search, nullptr));
        QStringList patients;
        // The suffix marks a view whose sale is empty, which lets one list comparison check order,
        // filtering and missing sales together.
        for (const PrescriptionView& view : PharmacyService::prescriptionViewsOf(*query))
            patients << view.prescription.patientName + (view.sale ? QString() : QStringLiteral(" (sans vente)"));
        return patients;
    }

    QString m_amox;
    QString m_cotton;
    PharmacyBatch m_a;
    PharmacyBatch m_b;
};

TEST_F(PrescriptionsRegisterTest, ListOfTheEstablishmentSearchedAndOrdered)
{
    dispenseFor(QStringLiteral("Kossi"), QStringLiteral("Dr Tamblo"), { line(m_cotton, 1000) });
    // Puts an hour between the two sales, so that their order in the list does not hang on a tie.
    m_clock.fixAt(m_now.addSecs(3600));
    const DispenseResult later = dispenseFor(QStringLiteral("Ama"), QStringLiteral("Dr Kodjo"), { line(m_cotton, 1000) });
    // One of another shop, and one whose sale is not on this computer.
    const QString other = seedEstablishment();
    PharmacyPrescriptionsCompanion foreign = PharmacyPrescriptionsCompanion::insert(
        newId(), other, QStringLiteral("ORD-X"), QStringLiteral("Ailleurs"), QStringLiteral("Dr Z"),
        QStringLiteral("2026-03-01"), m_session.user.id);
    m_database->pharmacyPrescriptions().insertReturning(foreign);
    PharmacyPrescriptionsCompanion orphan = PharmacyPrescriptionsCompanion::insert(
        newId(), m_shop, QStringLiteral("ORD-2025-P09-000007"), QStringLiteral("Orphelin"), QStringLiteral("Dr Y"),
        QStringLiteral("2025-12-01"), m_session.user.id);
    m_database->pharmacyPrescriptions().insertReturning(orphan);

    // The later sale comes first. The prescription without a sale is last although it was inserted
    // last, and the other shop's is absent.
    EXPECT_EQ(register_(), (QStringList { QStringLiteral("Ama"), QStringLiteral("Kossi"), QStringLiteral("Orphelin (sans vente)") }));
    // The search text is trimmed and ignores case, here against the prescription number; the next
    // search matches a prescriber.
    EXPECT_EQ(register_(QStringLiteral(" ord-2025 ")), QStringList { QStringLiteral("Orphelin (sans vente)") });
    EXPECT_EQ(register_(QStringLiteral("KODJO")), QStringList { QStringLiteral("Ama") });
    // Only spaces means no filter, so the three prescriptions of the shop come back.
    EXPECT_EQ(register_(QStringLiteral("   ")).size(), 3);
    // The second dispensing of this shop takes number 2; the rows inserted by hand came after it
    // and play no part.
    EXPECT_EQ(later.prescription->prescriptionNumber, QStringLiteral("ORD-2026-P01-000002"));
}

TEST_F(PrescriptionsRegisterTest, DetailWithTheBatchesOfEachLine)
{
    const DispenseResult result =
        dispenseFor(QStringLiteral("Kossi"), QStringLiteral("Dr Tamblo"), { line(m_amox, 3000), line(m_cotton, 1000) });
    // Cancelled before the detail is read: the sale stays attached with its new status, and its
    // lines still name the batches they came from.
    SalesService(*m_database).cancel(m_session, result.checkout.sale.id, QStringLiteral("Erreur de saisie"));

    const PrescriptionDetail detail = m_service->prescriptionDetail(m_session, result.prescription->id);
    ASSERT_TRUE(detail.sale);
    EXPECT_EQ(detail.sale->status, QStringLiteral("cancelled"));
    ASSERT_EQ(detail.lines.size(), 2U);
    ASSERT_EQ(detail.lines[0].batches.size(), 2U);
    EXPECT_EQ(detail.lines[0].batches[0].first.id, m_a.id);
    // The pair holds the batch and the quantity taken from it, in thousandths: 2000 from A, then
    // 1000 from B, for the 3000 sold.
    EXPECT_EQ(detail.lines[0].batches[0].second, 2000);
    EXPECT_EQ(detail.lines[0].batches[1].first.id, m_b.id);
    EXPECT_EQ(detail.lines[0].batches[1].second, 1000);
    EXPECT_EQ(batchesText(detail.lines[0]), QStringLiteral("Lot A (exp. 02/2027) × 2 · Lot B (exp. 05/2027) × 1"));
    EXPECT_EQ(givenText(detail.lines[0]), QStringLiteral("× 3"));
    // The cotton was stocked outside any batch, so its line gets a text of its own rather than an
    // empty one.
    EXPECT_EQ(batchesText(detail.lines[1]), QStringLiteral("Sans lot"));
    EXPECT_FALSE(detail.customer);

    // Another shop's prescription is not found, nor a missing one.
    AppSession elsewhere = m_session;
    // Only the establishment differs, on a copy of the session, so the refusal comes from the shop
    // and not from the user's rights.
    elsewhere.establishment.id = seedEstablishment();
    EXPECT_TRUE(isStateError([&] { m_service->prescriptionDetail(elsewhere, result.prescription->id); }));
    EXPECT_TRUE(isStateError([&] { m_service->prescriptionDetail(m_session, newId()); }));
}

TEST_F(PrescriptionsRegisterTest, APrescriptionWithoutItsSaleHasNoLines)
{
    // No sale id is set, so the detail has to come back with an empty sale and no lines instead of
    // failing.
    PharmacyPrescriptionsCompanion values = PharmacyPrescriptionsCompanion::insert(
        newId(), m_shop, QStringLiteral("ORD-1"), QStringLiteral("P"), QStringLiteral("Dr"), QStringLiteral("2026-03-01"),
        m_session.user.id);
    const PharmacyPrescription orphan = m_database->pharmacyPrescriptions().insertReturning(values);
    const PrescriptionDetail detail = m_service->prescriptionDetail(m_session, orphan.id);
    EXPECT_FALSE(detail.sale);
    EXPECT_TRUE(detail.lines.empty());
}

// Two prescriptions dispensed, the sale of one taken back: the register and the detail of that
// prescription read it as dispensed by no sale.
TEST_F(PrescriptionsRegisterTest, APrescriptionWhoseSaleIsTakenBackReadsWithoutIt)
{
    dispenseFor(QStringLiteral("Kossi"), QStringLiteral("Dr Tamblo"), { line(m_cotton, 1000) });
    m_clock.fixAt(m_now.addSecs(3600));
    const DispenseResult yielding = dispenseFor(QStringLiteral("Ama"), QStringLiteral("Dr Kodjo"), { line(m_cotton, 1000) });
    storeTakenBack(*m_database, yielding.checkout.sale.id);

    // Ama was dispensed later and would be listed first, but without her sale she moves behind
    // Kossi.
    EXPECT_EQ(register_(), (QStringList { QStringLiteral("Kossi"), QStringLiteral("Ama (sans vente)") }));
    const PrescriptionDetail detail = m_service->prescriptionDetail(m_session, yielding.prescription->id);
    EXPECT_FALSE(detail.sale);
    EXPECT_TRUE(detail.lines.empty());
}

// Found by the patient or the prescriber, both folded on both sides.
TEST_F(PrescriptionsRegisterTest, TheSearchFoldsCapitalsAndAccents)
{
    // Gives each inserted row a distinct prescription number across both loops.
    int next = 1;
    for (const QString& name : foldedSearchNames()) {
        for (const bool byPrescriber : { false, true }) {
            // Each name is stored twice, once as the patient and once as the prescriber, with a
            // fixed filler in the other column.
            PharmacyPrescriptionsCompanion values = PharmacyPrescriptionsCompanion::insert(
                newId(), m_shop, QStringLiteral("ORD-%1").arg(next++), byPrescriber ? QStringLiteral("Bob Kuo") : name,
                byPrescriber ? name : QStringLiteral("Dr Kuo"), QStringLiteral("2026-03-01"), m_session.user.id);
            m_database->pharmacyPrescriptions().insertReturning(values);
        }
    }
    for (const bool byPrescriber : { false, true }) {
        SCOPED_TRACE(byPrescriber ? "prescriber" : "patient");
        expectFoldedSearches([&](const QString& typed) {
            std::unique_ptr<WatchedQuery> query(m_service->watchPrescriptions(m_shop, typed, nullptr));
            QStringList names;
            // Returns the column under test. A row matched through the other column therefore
            // comes back as its filler, not as the name searched for.
            for (const PrescriptionView& view : PharmacyService::prescriptionViewsOf(*query))
                names << (byPrescriber ? view.prescription.prescriber : view.prescription.patientName);
            return names;
        });
    }
}

} // namespace
