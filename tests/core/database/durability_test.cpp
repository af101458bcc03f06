// What a power cut and a busy start ask of the connection: every commit synchronised (FULL), no
// checkpoint inside a commit but one from a worker when idle or past the log's bound, and an
// opening that waits for another connection's write lock instead of failing at once, and that
// names the program still holding it once the wait is over.

#include "support/database_test.h"
#include "support/wait.h"

#include "core/database/database_error.h"
#include "core/database/encrypted_file.h"
#include "core/database/idle_checkpoint.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

class DurabilityTest : public DatabaseTest
{
protected:
    DatabaseConnection& connection() { return m_database->connection(); }

    qint64 pragma(const char* name)
    {
        return connection().selectValue(QStringLiteral("PRAGMA %1").arg(QLatin1String(name))).toLongLong();
    }

    // The main file's size: it grows only when a checkpoint copies the log's pages into it.
    qint64 fileSize() const { return QFileInfo(databasePath()).size(); }

    // `rows` rows of a kilobyte each in one transaction.
    void writeKilobytes(int rows)
    {
        connection().transaction([&] {
            for (int i = 0; i < rows; ++i)
                connection().execute(QStringLiteral("INSERT INTO ballast (x) VALUES (randomblob(1024))"));
        });
    }
};

TEST_F(DurabilityTest, commits_are_synchronised_in_full_and_never_checkpointed_inside)
{
    EXPECT_EQ(connection().selectValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(pragma("synchronous"), 2);  // FULL
    EXPECT_EQ(pragma("wal_autocheckpoint"), 0);
    EXPECT_EQ(pragma("busy_timeout"), DatabaseConnection::busyTimeoutMs);

    connection().execute(QStringLiteral("CREATE TABLE ballast (x BLOB)"));
    connection().waitForCheckpoint();
    const qint64 before = fileSize();
    writeKilobytes(200);  // about 50 pages: below the bound
    EXPECT_EQ(fileSize(), before) << "no checkpoint ran inside the commit";
}

TEST(IdleCheckpointPace, a_commit_below_the_bound_is_checkpointed_only_once_the_program_is_idle)
{
    std::atomic<int> runs { 0 };
    IdleCheckpoint checkpoints([&] { ++runs; }, 100);
    checkpoints.committed(50);
    checkpoints.waitForRunning();
    EXPECT_EQ(runs.load(), 0) << "below the bound, nothing runs before the event loop is idle";
    EXPECT_TRUE(waitUntil([&] { return runs.load() == 1; }, std::chrono::seconds(10)));
    checkpoints.waitForRunning();
}

TEST_F(DurabilityTest, a_log_past_its_bound_is_checkpointed_at_once_from_the_worker)
{
    connection().execute(QStringLiteral("CREATE TABLE ballast (x BLOB)"));
    connection().waitForCheckpoint();
    const qint64 before = fileSize();
    // Past the bound in one commit, with no event loop turning: the checkpoint is not the idle one.
    writeKilobytes(IdleCheckpoint::boundedPages * 5);
    connection().waitForCheckpoint();
    EXPECT_GT(fileSize(), before);
}

TEST_F(DurabilityTest, the_checkpoint_runs_on_a_connection_of_its_own_while_this_one_is_held)
{
    connection().execute(QStringLiteral("CREATE TABLE ballast (x BLOB)"));
    connection().waitForCheckpoint();
    const qint64 before = fileSize();
    // The application's connection stays taken (a long job on this thread) from before the commit
    // until the file has grown: a checkpoint that needed its lock could not run meanwhile.
    std::lock_guard held(connection().lock());
    writeKilobytes(IdleCheckpoint::boundedPages * 5);  // past the bound (pages of 4 KiB)
    EXPECT_TRUE(waitUntil([&] { return fileSize() > before; }, std::chrono::seconds(10)));
    connection().waitForCheckpoint();
}

TEST(IdleCheckpointPace, commits_past_the_bound_start_at_most_one_checkpoint_a_second)
{
    std::atomic<int> runs { 0 };
    QElapsedTimer elapsed;
    elapsed.start();
    {
        IdleCheckpoint checkpoints([&] { ++runs; });
        // Each commit past the bound finds no checkpoint running: only the pace holds them back.
        for (int commit = 0; commit < 20; ++commit) {
            checkpoints.committed(IdleCheckpoint::boundedPages + commit);
            checkpoints.waitForRunning();
        }
        if (elapsed.elapsed() < IdleCheckpoint::boundedIntervalMs) {
            EXPECT_EQ(runs.load(), 1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(IdleCheckpoint::boundedIntervalMs + 50));
        checkpoints.committed(IdleCheckpoint::boundedPages);
        checkpoints.waitForRunning();
    }
    EXPECT_GE(runs.load(), 2) << "a second later the bound starts one again";
}

TEST_F(DurabilityTest, an_opening_waits_for_another_connection_holding_the_write_lock)
{
    // Another connection to a new file holds the write lock for a while; opening the
    // application's connection must create the schema, so it needs that lock.
    const QString path = pathOf(QStringLiteral("busy.db"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    const QByteArray statements =
        (keyPragma(QString::fromLatin1(key)) + QStringLiteral("; PRAGMA journal_mode = WAL; BEGIN IMMEDIATE; "
                                                               "CREATE TABLE held (x)"))
            .toUtf8();
    ASSERT_EQ(sqlite3_exec(other, statements.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    });

    QElapsedTimer elapsed;
    elapsed.start();
    DatabaseConnection opened([path] { return path; }, QString::fromLatin1(key),
                              [](DatabaseConnection& connection) {
                                  connection.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS opened (x)"));
                              });
    EXPECT_NO_THROW(opened.selectValue(QStringLiteral("SELECT count(*) FROM opened")));
    release.join();
    EXPECT_GE(elapsed.elapsed(), 500) << "the opening waited for the lock";
}

TEST_F(DurabilityTest, a_lock_held_past_the_wait_is_told_in_french_naming_the_program)
{
    const QString path = pathOf(QStringLiteral("tenue.db"));
    {
        DatabaseConnection created([path] { return path; }, QString::fromLatin1(key));
        created.execute(QStringLiteral("CREATE TABLE held (x)"));
    }
    // Another program takes the engine's write locks on the file (its pending, reserved and
    // shared bytes, as a writer holds them) and keeps them until its input closes.
    QProcess holder;
    holder.start(QStringLiteral("python3"),
                 { QStringLiteral("-c"),
                   QStringLiteral("import fcntl, os, sys\n"
                                  "fd = os.open(sys.argv[1], os.O_RDWR)\n"
                                  "fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 512, 0x40000000, 0)\n"
                                  "print('tenu', flush=True)\n"
                                  "sys.stdin.read()\n"),
                   path });
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(20000));
    ASSERT_EQ(holder.readAllStandardOutput().trimmed(), QByteArray("tenu"));

    QString message;
    try {
        DatabaseConnection opened([path] { return path; }, QString::fromLatin1(key));
        opened.selectValue(QStringLiteral("SELECT count(*) FROM held"));
    } catch (const DatabaseError& error) {
        message = error.message();
    }
    EXPECT_EQ(message, QStringLiteral("La base de données est verrouillée par un autre programme : « python3 (processus %1) ». "
                                      "Fermez-le, puis relancez OStrel.")
                           .arg(holder.processId()));
    holder.closeWriteChannel();
    EXPECT_TRUE(holder.waitForFinished(20000));
}

} // namespace
