// Document numbers: one series per establishment, type, year and computer.

#include "support/database_test.h"

#include "core/database/app_settings.h"
#include "core/database/document_numbering.h"
#include "core/database/schema.h"
#include "core/database/sync_setting_keys.h"
#include "core/utils/ids.h"

#include <stdexcept>

namespace {

class DocumentNumberingTest : public DatabaseTest
{
protected:
    // Each call builds a new DocumentNumbering, so a series that continues between calls cannot
    // rest on the object's own members. The default date is mid-year, far from any change of year.
    QString next(const QString& type, const QString& device = QStringLiteral("P01"), const QString& establishment = QStringLiteral("e1"),
                 const QDateTime& when = QDateTime(QDate(2025, 6, 1), QTime(12, 0)))
    {
        return DocumentNumbering(*m_database).next(when, device, type, establishment);
    }

    // A row of `table` holding `number` in `column` for the establishment, every other required
    // column filled with a placeholder (references are not checked here).
    void holdNumber(const char* table, const char* column, const QString& number, const QString& establishment = QStringLiteral("e1"))
    {
        QStringList names;
        QVariantList values;
        // `column` is tested before `required()`, so the number is written even where the schema
        // leaves that column optional. A skipped column adds neither a name nor a value, which
        // keeps the two lists aligned.
        for (const ColumnDeclaration& declared : Schema::current().table(table)->columns) {
            const QString name = QString::fromStdString(declared.name);
            if (name == QLatin1String("id"))
                values.append(newId());
            else if (name == QLatin1String(column))
                values.append(number);
            else if (name == QLatin1String("establishment_id"))
                values.append(establishment);
            else if (!declared.required())
                continue;
            else if (declared.type == ColumnType::Text || declared.type == ColumnType::DateTime)
                values.append(declared.type == ColumnType::Text ? QStringLiteral("XAF") : QStringLiteral("2025-06-01 12:00:00"));
            else
                values.append(1);
            names.append(name);
        }
        m_database->customStatement(QStringLiteral("PRAGMA foreign_keys = OFF"));
        m_database->customStatement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(QLatin1String(table), names.join(QStringLiteral(", ")), boundMarkers(values.size())),
                                    values);
        m_database->customStatement(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
};

TEST_F(DocumentNumberingTest, SeriesAreIndependent)
{
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000001"));
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000002"));
    EXPECT_EQ(next(QStringLiteral("sale"), QStringLiteral("P02")), QStringLiteral("FAC-2025-P02-000001"));
    // The same printed number as the very first draw: a number is unique within its establishment,
    // not across them.
    EXPECT_EQ(next(QStringLiteral("sale"), QStringLiteral("P01"), QStringLiteral("e2")), QStringLiteral("FAC-2025-P01-000001"));
    EXPECT_EQ(next(QStringLiteral("expense")), QStringLiteral("DEP-2025-P01-000001"));
    EXPECT_EQ(next(QStringLiteral("sale"), QStringLiteral("P01"), QStringLiteral("e1"), QDateTime(QDate(2026, 1, 1), QTime(0, 0))),
              QStringLiteral("FAC-2026-P01-000001"));
    // The draws for another computer, establishment, type and year left this series at 2, so it
    // goes on with 3.
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000003"));
    // A type without a prefix of its own falls back to its name in capitals.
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
    // `last_number` holds the last number drawn, not the next one, and `scope` joins the year and
    // the computer's code.
    m_database->customStatement(QStringLiteral(
        "INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) VALUES ('e1', 'sale', '2025-P01', 999998)"));
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-999999"));
    // Six digits are a minimum width, not a limit. As text "1000000" sorts before "999999", so the
    // highest number of a series cannot be found by comparing texts alone.
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-1000000"));
}

TEST_F(DocumentNumberingTest, RolledBackNumberIsDrawnAgain)
{
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000001"));
    // The counter moves inside the caller's transaction, so the rollback takes it back from 2 to 1
    // and the series keeps no gap. The exception must also come out of `transaction` for the
    // caller to see it.
    EXPECT_THROW(m_database->transaction([&] {
        EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000002"));
        throw std::runtime_error("checkout refused");
    }),
                 std::runtime_error);
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000002"));
}

TEST_F(DocumentNumberingTest, ANumberThatADocumentAlreadyHoldsIsNeverDrawn)
{
    // Counters behind their documents, as a restored copy leaves them.
    holdNumber("sales", "invoice_number", QStringLiteral("FAC-2025-P01-000001"));
    // Numbers 2 to 6 are free, yet the next draw must be 8: the series resumes after its highest
    // number and does not fill gaps.
    holdNumber("sales", "invoice_number", QStringLiteral("FAC-2025-P01-000007"));
    holdNumber("sales", "invoice_number", QStringLiteral("FAC-2025-P02-000050"));
    // A match on "FAC-2025-P01" without the dash that follows would take this number in and make
    // the next one 100.
    holdNumber("sales", "invoice_number", QStringLiteral("FAC-2025-P011-000099"));  // another code, same start
    holdNumber("sales", "invoice_number", QStringLiteral("FAC-2025-P01-000030"), QStringLiteral("e2"));
    holdNumber("expenses", "expense_number", QStringLiteral("DEP-2025-P01-000001"));
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000008")) << "past the highest of the series";
    // No document holds 8, as `next` only draws; 9 therefore comes from the counter that the
    // previous draw moved.
    EXPECT_EQ(next(QStringLiteral("sale")), QStringLiteral("FAC-2025-P01-000009"));
    EXPECT_EQ(next(QStringLiteral("sale"), QStringLiteral("P01"), QStringLiteral("e3")), QStringLiteral("FAC-2025-P01-000001"))
        << "another establishment's series";
    EXPECT_EQ(next(QStringLiteral("expense")), QStringLiteral("DEP-2025-P01-000002"));
    EXPECT_EQ(next(QStringLiteral("purchase")), QStringLiteral("ACH-2025-P01-000001"));
}

TEST_F(DocumentNumberingTest, CatchingUpMovesEveryCounterOfTheCodePastItsDocuments)
{
    holdNumber("sales", "invoice_number", QStringLiteral("FAC-2025-P01-000012"));
    // `catchUp` receives only the code, so it has to find the years, establishments and types by
    // itself.
    holdNumber("sales", "invoice_number", QStringLiteral("FAC-2024-P01-000040"));
    holdNumber("sales", "invoice_number", QStringLiteral("FAC-2025-P01-000003"), QStringLiteral("e2"));
    // Belongs to another code: the comparison of the whole map below fails if a counter appears
    // for it.
    holdNumber("sales", "invoice_number", QStringLiteral("FAC-2025-P02-000090"));
    holdNumber("work_orders", "reference", QStringLiteral("OT-2025-P01-000005"));
    // A counter already ahead stays where it is.
    m_database->customStatement(QStringLiteral("INSERT INTO document_sequences VALUES ('e1', 'work_order', '2025-P01', 9)"));

    DocumentNumbering(*m_database).catchUp(QStringLiteral("P01"));

    std::map<QString, qint64> counters;
    for (const SqlRow& row : m_database->customSelect(QStringLiteral(
             "SELECT establishment_id || ' ' || document_type || ' ' || scope, last_number FROM document_sequences")))
        counters[row.at(0).toString()] = row.at(1).toLongLong();
    // Each counter takes the highest number held, so the next e1 sale of 2025 would be 13. The
    // work order stays at 9 although its document holds 5; lowering it would draw 6 to 9 a second
    // time.
    const std::map<QString, qint64> expected = {
        { QStringLiteral("e1 sale 2025-P01"), 12 },
        { QStringLiteral("e1 sale 2024-P01"), 40 },
        { QStringLiteral("e2 sale 2025-P01"), 3 },
        { QStringLiteral("e1 work_order 2025-P01"), 9 },
    };
    EXPECT_EQ(counters, expected);
}

} // namespace

TEST_F(DocumentNumberingTest, EveryHeldNumberIsLookedUpThroughAnIndex)
{
    // Drawn for every document written: a walk over a large table would slow every checkout.
    const QHash<QString, DocumentNumbering::NumberColumn>& columns = DocumentNumbering::numberColumns();
    // Walks the map itself, so a type added there is checked without a change here.
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        const QString table = QLatin1String(it->table);
        const QString column = QLatin1String(it->column);
        // Two shapes of search: one exact number, and a range of texts such as the numbers sharing
        // one start.
        const std::pair<QString, QVariantList> lookUps[] = {
            { QStringLiteral("SELECT 1 FROM %1 WHERE establishment_id = ? AND %2 = ? LIMIT 1").arg(table, column),
              { QStringLiteral("e1"), QStringLiteral("a") } },
            { QStringLiteral("SELECT %2 FROM %1 WHERE establishment_id = ? AND %2 >= ? AND %2 < ?").arg(table, column),
              { QStringLiteral("e1"), QStringLiteral("a"), QStringLiteral("b") } },
        };
        for (const auto& [sql, values] : lookUps) {
            QStringList plan;
            for (const SqlRow& row : m_database->connection().select(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values))
                plan << row.at(3).toString();
            const QString shown = plan.join(QStringLiteral(" | "));
            // An index on the establishment alone would show "(establishment_id=?)" and fail. The
            // text stops at the column's name, so it fits both the equality and the range.
            EXPECT_TRUE(shown.contains(QStringLiteral("(establishment_id=? AND %1").arg(column))) << it.key().toStdString() << ": " << shown.toStdString();
        }
    }
}

// The tag of a held computer's own series is drawn afresh even inside a change whose ids every
// computer makes alike (a sale cancelled on two computers): it is never the same on two
// computers, and drawing it takes none of that change's ids, which the other computer, holding
// its tag already, would not take.
TEST_F(DocumentNumberingTest, TheOfflineTagIsNeverTakenFromAChangesOwnIds)
{
    // Stands in for a change's repeatable ids and counts how many are taken.
    struct Counted final : IdSource {
        int taken = 0;
        QString next() override { return QStringLiteral("00000000-0000-5000-8000-%1").arg(++taken, 12, 10, QLatin1Char('0')); }
    };
    DocumentNumbering numbering(*m_database);
    numbering.holdUntilSynced();
    AppSettings settings(*m_database);
    // Without a stored tag, the draw below has to make one while `change` is the source; with a
    // tag kept from before, a count of 0 would prove nothing.
    settings.remove(DocumentNumbering::offlineTagKey);
    settings.write(SyncSettingKeys::unreachable, QStringLiteral("1"));

    Counted change;
    IdSource* outer = setIdSource(&change);
    const QString number = next(QStringLiteral("sale"));
    // Put back before the checks, since `change` is a local and must not stay installed once the
    // test ends.
    setIdSource(outer);
    EXPECT_TRUE(number.startsWith(QStringLiteral("FAC-2025-P01-HL"))) << number.toStdString();
    EXPECT_EQ(change.taken, 0);
}
