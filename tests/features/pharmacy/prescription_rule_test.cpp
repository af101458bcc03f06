// The sale engine's prescription rule: whatever path a sale takes, a prescription-only medicine
// (or a narcotic) leaves only with its prescription, which the dispensing counter gives; the
// refusal writes nothing.

#include "pharmacy_test.h"

#include "features/sales/data/sales_service.h"

#include <gtest/gtest.h>

namespace {

class PrescriptionRuleTest : public PharmacyTest
{
protected:
    void SetUp() override
    {
        PharmacyTest::SetUp();
        m_amox = addProduct({ .name = QStringLiteral("Amoxil 500"), .salePrice = 2500 });
        addRecord(m_amox, { .dci = QStringLiteral("Amoxicilline"), .prescription = true, .batchTracked = false });
        m_cotton = addProduct({ .name = QStringLiteral("Coton"), .salePrice = 500 });
        addFreeStock(m_amox, 10000);
        addFreeStock(m_cotton, 10000);
    }

    CheckoutResult checkout(std::vector<CartLine> lines, qint64 paid)
    {
        return SalesService(*m_database).checkout(m_session, { .lines = std::move(lines), .payments = { cash(paid) } });
    }

    QString m_amox;
    QString m_cotton;
};

TEST_F(PrescriptionRuleTest, ThePlainCheckoutRefusesAListedMedicineWithoutItsPrescription)
{
    const QString narcotic = addProduct({ .name = QStringLiteral("Morphine 10 mg"), .salePrice = 3000 });
    // A narcotic whose record was written past the medicine form's rule still asks for one.
    addRecord(narcotic, { .dci = QStringLiteral("Morphine"), .narcotic = true, .batchTracked = false }, true);
    addFreeStock(narcotic, 10000);
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { checkout({ line(m_cotton, 1000), line(m_amox, 1000) }, 3000); }),
              QStringLiteral("« Amoxil 500 » est délivré uniquement sur ordonnance."));
    EXPECT_EQ(businessRefusalOf([&] { checkout({ line(narcotic, 1000) }, 3000); }),
              QStringLiteral("« Morphine 10 mg » est délivré uniquement sur ordonnance."));
    EXPECT_EQ(snapshot(), before);

    // What needs none is sold; so is a medicine whose record was deleted.
    EXPECT_NO_THROW(checkout({ line(m_cotton, 1000) }, 500));
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_products SET deleted_at = '2026-03-01T00:00:00Z' "
                                               "WHERE product_id = ?"),
                                { m_amox });
    EXPECT_NO_THROW(checkout({ line(m_amox, 1000) }, 2500));
}

TEST_F(PrescriptionRuleTest, TheCounterSellsItUnderThePrescription)
{
    const PrescriptionDraft entry { .patient = QStringLiteral("Kossi Mensah"), .prescriber = QStringLiteral("Dr Tamblo"),
                                    .date = QStringLiteral("2026-03-08") };
    const DispenseResult result =
        m_service->dispense(m_session, { line(m_amox, 1000), line(m_cotton, 1000) }, { cash(3000) }, entry);
    ASSERT_TRUE(result.prescription.has_value());
    EXPECT_EQ(result.checkout.items.size(), 2U);
    EXPECT_EQ(result.checkout.sale.totalAmount, 3000);
    // A line that carries its prescription passes the engine itself.
    CartLine prescribed = line(m_amox, 1000);
    prescribed.prescription = result.prescription->prescriptionNumber;
    EXPECT_NO_THROW(checkout({ prescribed }, 2500));
}

} // namespace
