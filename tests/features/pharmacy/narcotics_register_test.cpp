// The narcotics register of a period on the real encrypted database: balances across the
// period's start, its bounds as instants, the batches and prescription of each sale, the other
// movements, and the classification read when the register is computed.

#include "pharmacy_test.h"

#include "features/pharmacy/domain/narcotic_entry.h"

#include "core/database/date_time_codec.h"
#include "core/database/generated/inventory_tables.h"

#include <gtest/gtest.h>

namespace {

class NarcoticsRegisterTest : public PharmacyTest
{
protected:
    void SetUp() override
    {
        PharmacyTest::SetUp();
        m_morphine = addProduct({ .name = QStringLiteral("Morphine 10 mg"), .salePrice = 1000 });
        addRecord(m_morphine, { .dci = QStringLiteral("Morphine"), .narcotic = true });
        m_cotton = addProduct({ .name = QStringLiteral("Coton") });
        addFreeStock(m_cotton, 5000);
    }

    // March 2026, local midnights.
    QDateTime start() const { return QDateTime(QDate(2026, 3, 1), QTime(0, 0)); }
    QDateTime end() const { return QDateTime(QDate(2026, 4, 1), QTime(0, 0)); }

    std::vector<NarcoticEntry> march() { return m_service->narcoticsRegister(m_session, start(), end()); }

    // A stock movement of the morphine (or of `product`) written as it was stored, at `when`
    // (text as stored).
    void plantMovement(const QString& when, qint64 in, qint64 out, const QString& type = QStringLiteral("adjustment"),
                       const QString& product = {})
    {
        m_database->customStatement(
            QStringLiteral("INSERT INTO stock_movements (id, establishment_id, warehouse_id, product_id, movement_type, "
                           "reference_type, quantity_in, quantity_out, unit_cost, movement_date, user_id) "
                           "VALUES (?, ?, ?, ?, ?, 'manual', ?, ?, 0, ?, ?)"),
            { newId(), m_shop, m_warehouse, product.isEmpty() ? m_morphine : product, type, in, out, when, m_session.user.id });
    }

    PrescriptionDraft entry() const
    {
        return { .patient = QStringLiteral("Kossi Mensah"), .prescriber = QStringLiteral("Dr Tamblo"),
                 .date = QStringLiteral("2026-03-09"), .idNumber = QStringLiteral("CNI 77"),
                 .address = QStringLiteral("Lomé"), .notes = {} };
    }

    QString m_morphine;
    QString m_cotton;
};

TEST_F(NarcoticsRegisterTest, BalancesBoundsBatchesAndPrescriptions)
{
    // Before the period: 10 received; at its start exactly: 2 more; then a sale on two batches.
    m_clock.fixAt(QDateTime(QDate(2026, 2, 20), QTime(9, 0)));
    receive(m_morphine, QStringLiteral("M1"), QStringLiteral("2027-01-31"), 1000);
    receive(m_morphine, QStringLiteral("M2"), QStringLiteral("2027-06-30"), 9000);
    m_clock.fixAt(start());
    receive(m_morphine, QStringLiteral("M3"), QStringLiteral("2027-09-30"), 2000);
    m_clock.fixAt(QDateTime(QDate(2026, 3, 10), QTime(11, 0)));
    const DispenseResult sale = m_service->dispense(m_session, { line(m_morphine, 3000) }, { cash(3000) }, entry());
    m_service->destroyBatch(m_session, m_database->pharmacyBatches().selectOne(QStringLiteral("batch_number = 'M3'"))->id,
                            QStringLiteral("Casse"));
    // At the end exactly: next period. Stored at another offset: 31 March 23:30 at -02:00 is
    // 1 April 01:30 UTC, after the end; 1 April 00:30 at +02:00 is 31 March 22:30 UTC, within.
    plantMovement(DateTimeCodec::toSql(end()), 0, 1000);
    plantMovement(QStringLiteral("2026-03-31T23:30:00.000 -02:00"), 0, 500);
    plantMovement(QStringLiteral("2026-04-01T00:30:00.000 +02:00"), 0, 250);

    const std::vector<NarcoticEntry> entries = march();
    ASSERT_EQ(entries.size(), 4U);
    EXPECT_EQ(entries[0].movementType, QStringLiteral("purchase"));
    EXPECT_EQ(entries[0].quantityIn, 2000);
    EXPECT_EQ(entries[0].balance, 12000);
    EXPECT_EQ(entries[0].batchNumbers, QString());
    EXPECT_FALSE(entries[0].prescription);
    EXPECT_EQ(entries[1].movementType, QStringLiteral("sale"));
    EXPECT_EQ(entries[1].quantityOut, 3000);
    EXPECT_EQ(entries[1].balance, 9000);
    EXPECT_EQ(entries[1].batchNumbers, QStringLiteral("M1, M2"));
    ASSERT_TRUE(entries[1].prescription);
    EXPECT_EQ(narcoticWho(entries[1]), QStringLiteral("Ord. %1 — Kossi Mensah — CNI 77 — Lomé — Dr Tamblo")
                                           .arg(sale.prescription->prescriptionNumber));
    EXPECT_EQ(entries[2].movementType, QStringLiteral("loss"));
    EXPECT_EQ(entries[2].quantityOut, 2000);
    EXPECT_EQ(entries[2].batchNumbers, QString());
    EXPECT_EQ(narcoticWho(entries[2]), QString());
    EXPECT_EQ(entries[3].quantityOut, 250);
    EXPECT_EQ(entries[3].balance, 6750);
    for (const NarcoticEntry& e : entries)
        EXPECT_EQ(e.product.id, m_morphine);

    // April starts from the balance March left.
    const std::vector<NarcoticEntry> april =
        m_service->narcoticsRegister(m_session, end(), QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
    ASSERT_EQ(april.size(), 2U);
    EXPECT_EQ(april[0].balance, 5750);
    EXPECT_EQ(april[1].balance, 5250);
}

// Each product's balance at the start counts what came before it by instant, whatever the offset
// it was stored at, and only that product's movements.
TEST_F(NarcoticsRegisterTest, TheBalanceAtTheStartCountsWhatCameBeforeItByInstant)
{
    const auto storedAt = [](const QDateTime& instant, int offsetHours) {
        const QDateTime wall = instant.toOffsetFromUtc(offsetHours * 3600);
        return wall.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz ")) + (offsetHours < 0 ? QStringLiteral("-") : QStringLiteral("+"))
            + QStringLiteral("%1:00").arg(std::abs(offsetHours), 2, 10, QLatin1Char('0'));
    };
    plantMovement(DateTimeCodec::toSql(start().addDays(-40)), 10000, 0);
    // Half an hour before the start, its wall clock after it; half an hour after, its wall clock
    // before it.
    plantMovement(storedAt(start().addSecs(-1800), 5), 0, 1000);
    plantMovement(storedAt(start().addSecs(1800), -5), 0, 2000);
    plantMovement(DateTimeCodec::toSql(start().addSecs(-1)), 0, 500);
    const QString codeine = addProduct({ .name = QStringLiteral("Codéine") });
    addRecord(codeine, { .dci = QStringLiteral("Codéine"), .narcotic = true });
    plantMovement(DateTimeCodec::toSql(start().addDays(-3)), 7000, 0, QStringLiteral("adjustment"), codeine);
    plantMovement(DateTimeCodec::toSql(start().addDays(2)), 0, 100);

    const std::vector<NarcoticEntry> entries = march();
    ASSERT_EQ(entries.size(), 2U);
    EXPECT_EQ(entries[0].quantityOut, 2000);
    EXPECT_EQ(entries[0].balance, 10000 - 1000 - 500 - 2000);
    EXPECT_EQ(entries[1].quantityOut, 100);
    EXPECT_EQ(entries[1].balance, 6400);
    for (const NarcoticEntry& e : entries)
        EXPECT_EQ(e.product.id, m_morphine);
}

TEST_F(NarcoticsRegisterTest, TheClassificationIsReadNow)
{
    m_clock.fixAt(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    receive(m_morphine, QStringLiteral("M1"), QStringLiteral("2027-01-31"), 1000);
    // Only before the period: no row.
    EXPECT_TRUE(m_service->narcoticsRegister(m_session, end(), QDateTime(QDate(2026, 5, 1), QTime(0, 0))).empty());
    EXPECT_EQ(march().size(), 1U);
    m_service->saveMedicine(m_session, m_morphine, QStringLiteral("Morphine"), {}, std::nullopt, true, false, true);
    EXPECT_TRUE(march().empty());
    // A product classed today shows its past.
    addRecord(m_cotton, { .dci = QStringLiteral("Coton"), .narcotic = true, .batchTracked = false });
    ASSERT_EQ(march().size(), 1U);
    EXPECT_EQ(march()[0].product.id, m_cotton);

    AppSession clerk = m_session;
    clerk.permissions.remove(QStringLiteral("pharmacy.view"));
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->narcoticsRegister(clerk, start(), end()); }),
              QStringLiteral("Action non autorisée (pharmacy.view)."));
}

TEST(NarcoticWhoTest, OnlyWhatWasRecorded)
{
    NarcoticEntry entry;
    EXPECT_EQ(narcoticWho(entry), QString());
    PharmacyPrescription prescription;
    prescription.prescriptionNumber = QStringLiteral("ORD-1");
    prescription.patientName = QStringLiteral("Ama");
    prescription.prescriber = QStringLiteral("Dr K");
    entry.prescription = prescription;
    EXPECT_EQ(narcoticWho(entry), QStringLiteral("Ord. ORD-1 — Ama — Dr K"));
}

} // namespace
