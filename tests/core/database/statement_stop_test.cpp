// A stopped reading gives the connection back: the statements of the thread whose stop is set end
// with the engine's interruption, outside a transaction only; other threads are not touched.

#include "support/database_test.h"
#include "support/endless_reading.h"

#include "core/database/database_connection.h"
#include "core/database/database_error.h"
#include "core/database/statement_stop.h"

#include <atomic>
#include <thread>

namespace {

// Some ten thousand engine steps: long enough for the stop to be looked at.
const QString counting = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) SELECT count(*) FROM n");

class StatementStopTest : public DatabaseTest
{
};

TEST_F(StatementStopTest, TheStoppedThreadsReadsEndOutsideATransactionAndOtherThreadsReadOn)
{
    DatabaseConnection& connection = m_database->connection();
    std::atomic<bool> stopped = false;
    QVariant beforeStop;
    bool interrupted = false;
    QVariant inTransaction;
    QVariant afterScope;
    std::thread worker([&] {
        {
            const StatementStop stop(stopped);
            beforeStop = connection.selectValue(counting);
            stopped = true;
            interrupted = readUntilStopped(connection);
            inTransaction = m_database->transaction([&] { return connection.selectValue(counting); });
        }
        afterScope = connection.selectValue(counting);
    });
    worker.join();
    EXPECT_EQ(beforeStop.toInt(), 5000);
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(inTransaction.toInt(), 5000);
    EXPECT_FALSE(connection.inTransaction());
    EXPECT_EQ(afterScope.toInt(), 5000);
    // The flag stays set, but this thread has no stop of its own.
    EXPECT_EQ(connection.selectValue(counting).toInt(), 5000);
}

} // namespace
