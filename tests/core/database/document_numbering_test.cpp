// Document numbers: one series per establishment, type, year and computer.

#include "support/database_test.h"

#include "core/database/document_numbering.h"

#include <stdexcept>

namespace {

class DocumentNumberingTest : public DatabaseTest
{
protected:
    QString next(const QString& type, const QString& device = QStringLiteral("P01"), const QString& establishment = QStringLiteral("e1"),
                 const QDateTime& when = QDateTime(QDate(2025, 6, 1), QTime(12, 0)))
    {
        return DocumentNumbering(*m_database).next(when, device, type, establishment);
    }
};

TEST_F(DocumentNumberingTest, SeriesAreIndependent)
{
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000001"));
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000002"));
    EXPECT_EQ(next(QStringLiteral("sale"), QStringLiteral("P02")), QStringLiteral("FAC-2025-P02-000001"));
    EXPECT_EQ(next(QStringLiteral("sale"), QStringLiteral("P01"), QStringLiteral("e2")), QStringLiteral("FAC-2025-P01-000001"));
    EXPECT_EQ(next(QStringLiteral("expense")), QStringLiteral("DEP-2025-P01-000001"));
    EXPECT_EQ(next(QStringLiteral("sale"), QStringLiteral("P01"), QStringLiteral("e1"), QDateTime(QDate(2026, 1, 1), QTime(0, 0))),
              QStringLiteral("FAC-2026-P01-000001"));
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000003"));
    EXPECT_EQ(next(QStringLiteral("gift_card")), QStringLiteral("GIFT_CARD-2025-P01-000001"));
}

TEST_F(DocumentNumberingTest, PrefixesOfTheKnownTypes)
{
    const std::pair<const char*, const char*> prefixes[] = {
        { "sale", "FAC" }, { "purchase", "ACH" }, { "expense", "DEP" }, { "transfer", "TRF" },
        { "restaurant_order", "CMD" }, { "hotel_reservation", "RES" }, { "pharmacy_prescription", "ORD" },
        { "work_order", "OT" }, { "work_order_quote", "DEV" }, { "sale_return", "AV" },
        { "beauty_appointment", "RDV" }, { "laundry_order", "PR" }, { "service_quote", "DVS" },
        { "service_contract", "CTR" }, { "delivery_note", "BL" }, { "production_order", "OF" },
    };
    for (const auto& [type, prefix] : prefixes)
        EXPECT_EQ(DocumentNumbering::prefixOf(QString::fromLatin1(type)), QString::fromLatin1(prefix));
}

TEST_F(DocumentNumberingTest, CounterGrowsPastSixDigits)
{
    m_database->customStatement(QStringLiteral(
        "INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) VALUES ('e1', 'sale', '2025-P01', 999998)"));
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-999999"));
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-1000000"));
}

TEST_F(DocumentNumberingTest, RolledBackNumberIsDrawnAgain)
{
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000001"));
    EXPECT_THROW(m_database->transaction([&] {
        EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000002"));
        throw std::runtime_error("checkout refused");
    }),
                 std::runtime_error);
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000002"));
}

} // namespace
