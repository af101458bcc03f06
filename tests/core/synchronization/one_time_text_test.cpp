// One instant, one text: the rows the set-up writes on the first computer, pulled by the second,
// hold the same text of each of their times on both, in the one written form (the local time
// with its offset), whatever wrote them: the set-up, a column's default or the pull.

#include "two_computers_fixture.h"

#include <QRegularExpression>

class OneTimeTextTest : public LinkedComputersTest
{
};

TEST_F(OneTimeTextTest, TheSetUpsRowsHoldOneTextOfTheirTimesOnBothComputers)
{
    const QRegularExpression writtenForm(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3} [+-]\\d\\d:\\d\\d$"));
    SyncApplier applier(*m_database);
    int compared = 0;
    for (const char* name : { "organizations", "establishments", "establishment_activities", "establishment_modules", "roles",
                              "role_permissions", "users", "user_establishments", "warehouses", "cash_registers",
                              "payment_methods", "units", "expense_categories" }) {
        const QString table = QString::fromLatin1(name);
        const Table* declared = applier.tableFor(table);
        ASSERT_NE(declared, nullptr) << name;
        for (const TableColumn& column : declared->columns()) {
            if (column.type != ColumnType::DateTime || column.name == u"last_login_at")
                continue;
            const QString sql = QStringLiteral("SELECT id, \"%1\" FROM \"%2\" WHERE \"%1\" IS NOT NULL ORDER BY id").arg(column.name, table);
            const SqlRows onA = m_database->customSelect(sql);
            const SqlRows onB = m_second->customSelect(sql);
            ASSERT_EQ(onA.size(), onB.size()) << name << "." << column.name.toStdString();
            for (std::size_t i = 0; i < onA.size(); ++i) {
                const QString written = onA[i].at(1).toString();
                EXPECT_EQ(written, onB[i].at(1).toString()) << name << "." << column.name.toStdString();
                EXPECT_TRUE(writtenForm.match(written).hasMatch()) << name << "." << column.name.toStdString() << " " << written.toStdString();
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 50) << "the set-up's rows were read";
}

// A row already stored in another form is read as it stands: the same instant, its text kept.
TEST_F(OneTimeTextTest, RowsStoredInAnEarlierFormAreReadAsTheyStand)
{
    const QString id = m_database->connection().selectValue(QStringLiteral("SELECT id FROM units ORDER BY id LIMIT 1")).toString();
    m_database->connection().execute(QStringLiteral("UPDATE units SET created_at = '2026-12-29 20:16:12' WHERE id = '%1'").arg(id));
    const QDateTime read = m_database->units().findById(id)->createdAt;
    EXPECT_EQ(read.toUTC(), QDateTime(QDate(2026, 12, 29), QTime(20, 16, 12), Qt::UTC));
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT created_at FROM units WHERE id = ?"), { id }).toString(),
              QStringLiteral("2026-12-29 20:16:12"));
}
