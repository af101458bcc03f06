// The engine build: encryption on by default with the library's own cipher, and the developer
// shell able to open what the program writes.

#include "support/temp_folder_test.h"

#include <QFile>
#include <QProcess>

#include <sqlite3.h>

namespace {

class EngineTest : public TempFolderTest
{
protected:
    // Creates an encrypted database with one row and returns its path.
    QString makeEncryptedDatabase(const QByteArray& key)
    {
        const QString path = pathOf(QStringLiteral("probe.sqlite"));
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        const QByteArray sql = "PRAGMA key='" + key + "'; CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('bonjour');";
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        return path;
    }

    static QString runShell(const QString& path, const QString& sql, int* exitCode = nullptr)
    {
        QProcess shell;
        shell.start(QStringLiteral(OSTREL_SQLITE_SHELL), { path, sql });
        EXPECT_TRUE(shell.waitForFinished(30000));
        if (exitCode)
            *exitCode = shell.exitCode();
        // "PRAGMA key" answers "ok" on a line of its own; the last line is the last statement's.
        const QStringList lines = QString::fromUtf8(shell.readAllStandardOutput()).trimmed().split(u'\n');
        return lines.last();
    }
};

TEST_F(EngineTest, DefaultCipherIsChaCha20AndFileIsNotPlain)
{
    const QString path = makeEncryptedDatabase("s3cret-key");

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_NE(file.read(16), QByteArray("SQLite format 3\0", 16));

    EXPECT_EQ(runShell(path, QStringLiteral("PRAGMA key='s3cret-key'; PRAGMA cipher;")), QStringLiteral("chacha20"));
    EXPECT_EQ(runShell(path, QStringLiteral("PRAGMA key='s3cret-key'; SELECT v FROM t;")), QStringLiteral("bonjour"));
}

TEST_F(EngineTest, WrongKeyDoesNotOpen)
{
    const QString path = makeEncryptedDatabase("s3cret-key");
    int exitCode = 0;
    runShell(path, QStringLiteral("PRAGMA key='other'; SELECT count(*) FROM sqlite_master;"), &exitCode);
    EXPECT_NE(exitCode, 0);
}

} // namespace
