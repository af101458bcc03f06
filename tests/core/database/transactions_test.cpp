// Transactions, savepoints and watched queries: what is announced, and when.

#include "support/database_test.h"

#include "core/database/database_connection.h"
#include "core/database/database_error.h"
#include "core/database/statement_row.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/ids.h"

#include <QSignalSpy>
#include <QTest>

#include <any>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class TransactionsTest : public DatabaseTest
{
protected:
    void insertDevice(const QString& code)
    {
        DevicesCompanion device = DevicesCompanion::insert(newId(), QStringLiteral("Caisse"), QStringLiteral("linux"), code);
        m_database->devices().insert(device);
    }

    int devices() { return m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM devices")).toInt(); }
};

TEST_F(TransactionsTest, ThrowingBodyRollsBackAndNestedFailureKeepsTheOuterWork)
{
    EXPECT_THROW(m_database->transaction([&] {
        insertDevice(QStringLiteral("P01"));
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_EQ(devices(), 0);

    m_database->transaction([&] {
        insertDevice(QStringLiteral("P01"));
        EXPECT_TRUE(m_database->connection().inTransaction());
        try {
            m_database->transaction([&] {
                insertDevice(QStringLiteral("P02"));
                throw std::runtime_error("inner refused");
            });
        } catch (const std::runtime_error&) {
        }
        insertDevice(QStringLiteral("P03"));
    });
    EXPECT_FALSE(m_database->connection().inTransaction());
    const SqlRows codes = m_database->customSelect(QStringLiteral("SELECT short_code FROM devices ORDER BY short_code"));
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0].at(0).toString(), QStringLiteral("P01"));
    EXPECT_EQ(codes[1].at(0).toString(), QStringLiteral("P03"));

    EXPECT_EQ(m_database->transaction([] { return 42; }), 42);
}

TEST_F(TransactionsTest, AnAllOrNothingTransactionWritesEverythingOrNothing)
{
    DatabaseConnection& connection = m_database->connection();
    connection.allOrNothing([&] {
        for (const char* code : { "P01", "P02" })
            m_database->transaction([&] { insertDevice(QString::fromLatin1(code)); });
    });
    EXPECT_EQ(devices(), 2);

    // A failure that leaves it undoes the earlier rows too.
    EXPECT_THROW(connection.allOrNothing([&] {
        m_database->transaction([&] { insertDevice(QStringLiteral("P03")); });
        m_database->transaction([&] {
            insertDevice(QStringLiteral("P04"));
            throw std::runtime_error("refused");
        });
    }),
                 std::runtime_error);
    EXPECT_EQ(devices(), 2);

    // An inner failure caught inside cannot be half kept: the whole refuses to commit.
    EXPECT_THROW(connection.allOrNothing([&] {
        insertDevice(QStringLiteral("P05"));
        try {
            m_database->transaction([&] {
                insertDevice(QStringLiteral("P06"));
                throw std::runtime_error("inner refused");
            });
        } catch (const std::runtime_error&) {
        }
    }),
                 DatabaseError);
    EXPECT_EQ(devices(), 2);
    EXPECT_FALSE(connection.inTransaction());

    // Inside an ordinary transaction it is one part of it, undone alone as a savepoint would be.
    m_database->transaction([&] {
        insertDevice(QStringLiteral("P07"));
        try {
            connection.allOrNothing([&] {
                m_database->transaction([&] { insertDevice(QStringLiteral("P08")); });
                throw std::runtime_error("refused");
            });
        } catch (const std::runtime_error&) {
        }
    });
    EXPECT_EQ(devices(), 3);
    // Afterwards transactions take their savepoints again.
    m_database->transaction([&] {
        insertDevice(QStringLiteral("P09"));
        try {
            m_database->transaction([&] {
                insertDevice(QStringLiteral("P10"));
                throw std::runtime_error("inner refused");
            });
        } catch (const std::runtime_error&) {
        }
    });
    EXPECT_EQ(devices(), 4);
}

// A read-then-write operation (a balance checked, then spent) is safe only if no other
// connection can write between its read and its write: the outermost transaction takes the
// write lock when it begins, not at its first write.
TEST_F(TransactionsTest, TheOutermostTransactionHoldsTheWriteLockFromItsStart)
{
    insertDevice(QStringLiteral("P00"));
    const std::unique_ptr<AppDatabase> other = openDatabase();
    other->customSelect(QStringLiteral("PRAGMA busy_timeout = 50"));
    const auto otherWrites = [&](const QString& code) {
        other->devices().insert(DevicesCompanion::insert(newId(), QStringLiteral("Caisse"), QStringLiteral("linux"), code));
    };

    m_database->transaction([&] {
        EXPECT_EQ(devices(), 1);  // only a read so far
        EXPECT_THROW(otherWrites(QStringLiteral("P01")), std::runtime_error);
        insertDevice(QStringLiteral("P02"));
    });
    otherWrites(QStringLiteral("P03"));
    EXPECT_EQ(devices(), 3);
}

TEST_F(TransactionsTest, ChangesAreAnnouncedOnceAfterCommitAndNeverAfterRollback)
{
    QSignalSpy spy(&m_database->connection().changes(), &DatabaseChanges::tablesChanged);

    m_database->transaction([&] {
        insertDevice(QStringLiteral("P01"));
        insertDevice(QStringLiteral("P02"));
        EXPECT_EQ(spy.count(), 0);  // nothing before the commit
    });
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toStringList(), QStringList { QStringLiteral("devices") });

    EXPECT_THROW(m_database->transaction([&] {
        insertDevice(QStringLiteral("P03"));
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    EXPECT_EQ(spy.count(), 0);

    // A rolled-back savepoint inside a committed transaction announces only what stayed.
    m_database->transaction([&] {
        try {
            m_database->transaction([&] {
                insertDevice(QStringLiteral("P04"));
                throw std::runtime_error("inner refused");
            });
        } catch (const std::runtime_error&) {
        }
        m_database->customStatement(QStringLiteral("INSERT INTO sync_cursors (id, device_id, establishment_id) VALUES ('c', 'd', 'e')"));
    });
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.takeFirst().at(0).toStringList(), QStringList { QStringLiteral("sync_cursors") });

    // A statement outside any transaction is its own commit.
    insertDevice(QStringLiteral("P05"));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TransactionsTest, AWatchedQueryWhoseRerunFailsKeepsItsRowsAndReportsTheFailure)
{
    // The statement fails at run time once the table has a row (malformed JSON).
    std::unique_ptr<WatchedQuery> query(m_database->watch(
        QStringLiteral("SELECT CASE WHEN count(*) > 0 THEN json('pas du json') ELSE 'vide' END FROM devices"), {}, nullptr));
    ASSERT_EQ(query->rows().size(), 1u);
    QSignalSpy failures(query.get(), &WatchedQuery::failed);

    insertDevice(QStringLiteral("P01"));
    QTRY_COMPARE(failures.count(), 1);
    EXPECT_EQ(query->rows().front().at(0).toString(), QStringLiteral("vide"));
    EXPECT_FALSE(query->errorText().isEmpty());
}

TEST_F(TransactionsTest, WatchedQueryFollowsCommittedChangesOfTheTablesItReads)
{
    WatchedQuery* query = m_database->watch(
        QStringLiteral("SELECT d.short_code FROM devices d LEFT JOIN sync_cursors c ON c.device_id = d.id ORDER BY d.short_code"),
        {}, nullptr);
    std::unique_ptr<WatchedQuery> owner(query);
    EXPECT_EQ(query->tables(), (QSet<QString> { QStringLiteral("devices"), QStringLiteral("sync_cursors") }));
    EXPECT_EQ(query->runs(), 1);
    EXPECT_TRUE(query->rows().empty());

    // Two commits in one turn of the event loop: one re-run.
    insertDevice(QStringLiteral("P01"));
    insertDevice(QStringLiteral("P02"));
    QTRY_COMPARE(query->runs(), 2);
    QTest::qWait(20);
    EXPECT_EQ(query->runs(), 2);
    EXPECT_EQ(query->rows().size(), 2u);

    // A rolled-back write and a write to another table cause none.
    EXPECT_THROW(m_database->transaction([&] {
        insertDevice(QStringLiteral("P03"));
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    m_database->customStatement(QStringLiteral("INSERT INTO backups (id, backup_type, file_path, status) VALUES ('b', 'local', 'x', 'done')"));
    QTest::qWait(30);
    EXPECT_EQ(query->runs(), 2);

    // A write from a worker thread reaches the query on its own thread.
    std::thread worker([&] { insertDevice(QStringLiteral("P04")); });
    worker.join();
    QTRY_COMPARE(query->runs(), 3);
    EXPECT_EQ(query->rows().size(), 3u);
}

// A query that decodes its rows itself follows the same changes, keeping only its own result.
TEST_F(TransactionsTest, ADecodingWatchedQueryKeepsItsOwnResultOfEachRun)
{
    const WatchedQuery::Decoder codes = [](DatabaseConnection& connection, const QString& sql, const SqlParams& params) {
        QStringList read;
        connection.each(sql, params, [&](const StatementRow& row) { read << row.text(0); });
        return std::any(read);
    };
    insertDevice(QStringLiteral("P01"));
    WatchedQuery query(m_database->connection(), QStringLiteral("SELECT short_code FROM devices WHERE short_code <> ? ORDER BY short_code"),
                       { QStringLiteral("P02") }, codes);
    EXPECT_EQ(query.tables(), QSet<QString> { QStringLiteral("devices") });
    EXPECT_EQ(std::any_cast<QStringList>(query.decoded()), QStringList { QStringLiteral("P01") });
    EXPECT_TRUE(query.rows().empty());

    insertDevice(QStringLiteral("P02"));
    insertDevice(QStringLiteral("P03"));
    QTRY_COMPARE(query.runs(), 2);
    EXPECT_EQ(std::any_cast<QStringList>(query.decoded()), (QStringList { QStringLiteral("P01"), QStringLiteral("P03") }));
    EXPECT_TRUE(query.rows().empty());
}

TEST_F(TransactionsTest, AWatchedQueryFindsTheTablesItReadsWhetherItsTextRanBeforeOrNot)
{
    struct Case {
        QString sql;
        QSet<QString> tables;
    };
    const std::vector<Case> cases {
        { QStringLiteral("SELECT count(*) FROM devices"), { QStringLiteral("devices") } },
        { QStringLiteral("SELECT d.short_code FROM devices d WHERE EXISTS (SELECT 1 FROM sync_cursors c WHERE c.device_id = d.id)"),
          { QStringLiteral("devices"), QStringLiteral("sync_cursors") } },
        { QStringLiteral("SELECT (SELECT count(*) FROM backups), (SELECT count(*) FROM devices)"),
          { QStringLiteral("backups"), QStringLiteral("devices") } },
        { QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"), {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        // Watched first, then the same text read plainly and watched again: the same tables, and
        // a statement kept meanwhile still runs.
        std::unique_ptr<WatchedQuery> first(m_database->watch(c.sql, {}, nullptr));
        EXPECT_EQ(first->tables(), c.tables);
        EXPECT_EQ(m_database->connection().select(c.sql).size(), first->rows().size());
        std::unique_ptr<WatchedQuery> again(m_database->watch(c.sql, {}, nullptr));
        EXPECT_EQ(again->tables(), c.tables);
    }
    // Read before it is ever watched.
    const QString later = QStringLiteral("SELECT short_code FROM devices ORDER BY short_code");
    m_database->connection().select(later);
    std::unique_ptr<WatchedQuery> query(m_database->watch(later, {}, nullptr));
    EXPECT_EQ(query->tables(), QSet<QString> { QStringLiteral("devices") });
    insertDevice(QStringLiteral("P01"));
    QTRY_COMPARE(query->runs(), 2);
    EXPECT_EQ(query->rows().size(), 1u);
}

} // namespace
