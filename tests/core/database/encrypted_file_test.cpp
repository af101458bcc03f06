/*
 * Runs the encrypted-database functions against real files: telling a plain database from other
 * files, opening under a key, changing the key, and converting a plain database in place. The
 * helpers build plain, WAL-mode or encrypted databases holding the same three rows, and tests read
 * those rows back to show that the content survived. Refusals are checked by exception type, then
 * in several tests by the bytes left on disk and the descriptors still open. Some results are
 * confirmed through a separate SQLite shell process, so the library is not judged by its own code
 * alone.
 */
#include "core/database/encrypted_file.h"

#include "core/database/database_key_store.h"
#include "core/startup/app_directories.h"

#include "support/user_folder_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <stdexcept>

namespace {

const QString sampleKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString otherKey = QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210");

// A failed ASSERT returns from this helper only; the calling test goes on. The QFile flushes and
// closes on return, so callers can open the path at once.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A file that cannot be opened gives an empty array, the same as an empty file, so existence has
// to be checked separately.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// sqlite3_exec runs several statements in turn and stops at the first that fails. `error` stays
// null on success, which sqlite3_free accepts.
void execute(sqlite3* connection, const char* sql)
{
    char* error = nullptr;
    const int code = sqlite3_exec(connection, sql, nullptr, nullptr, &error);
    ASSERT_EQ(code, SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

// Every row of `sql`, each as its values joined by "|".
QStringList rows(sqlite3* connection, const char* sql)
{
    QStringList result;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
        // ASSERT macros return without a value, so they cannot stand in a function that returns
        // one.
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(connection);
        return result;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList values;
        // sqlite3_column_text turns integers into text, so the row (1, 'un') becomes "1|un", as in
        // sampleRows.
        for (int column = 0; column < sqlite3_column_count(statement); ++column)
            values.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column))));
        result.append(values.join(QLatin1Char('|')));
    }
    // sqlite3_close refuses a connection that still has an unfinalized statement, so this must
    // come before the caller's close.
    sqlite3_finalize(statement);
    return result;
}

const QStringList sampleRows = {QStringLiteral("1|un"), QStringLiteral("2|deux"), QStringLiteral("3|trois")};

const char* const createSampleRows =
    "CREATE TABLE t(a INTEGER PRIMARY KEY, b TEXT);"
    "INSERT INTO t VALUES (1, 'un'), (2, 'deux'), (3, 'trois');";

// A plain database in write-ahead-log mode whose rows are still in its log: the connection
// closes without folding the log into the file, as after a crash.
void makePlainWalDatabase(const QString& path)
{
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &connection), SQLITE_OK);
    // The WAL switch itself is recorded in the main file, which is why isPlaintext finds a header
    // there while the rows are still in the log.
    execute(connection, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
    // By default, closing the last connection checkpoints the log and deletes it. This has to be
    // set before the close below for "-wal" to survive.
    ASSERT_EQ(sqlite3_db_config(connection, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), SQLITE_OK);
    execute(connection, createSampleRows);
    sqlite3_close(connection);
}

void makePlainDatabase(const QString& path)
{
    sqlite3* connection = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &connection), SQLITE_OK);
    execute(connection, createSampleRows);
    sqlite3_close(connection);
}

// openEncrypted creates the file if it is absent, since read-only is not asked for. The handle
// closes on return, before the caller looks at the file. WAL mode is stored in the database, so
// later openings find it still set.
void makeEncryptedDatabase(const QString& path, const QString& key, bool walMode = false)
{
    SqliteHandle handle = openEncrypted(path, key);
    if (walMode)
        execute(handle.get(), "PRAGMA journal_mode = WAL;");
    execute(handle.get(), createSampleRows);
}

// The dev shell's output and exit code for `sql` on `database`.
struct ShellResult {
    QString output;
    // Stays at -1 when shell() gives up early, so an unfinished run does not pass for exit code 0.
    int exitCode = -1;
};

ShellResult shell(const QString& database, const QString& sql)
{
    QProcess process;
    process.start(QStringLiteral(OSTREL_SQLITE_SHELL), {database, sql});
    if (!process.waitForFinished(30000))
        return {};
    return {QString::fromUtf8(process.readAllStandardOutput()), process.exitCode()};
}

// How many descriptors of this process are open on `path`.
int openDescriptorsOn(const QString& path)
{
    // The links under /proc/self/fd name the resolved file, so a path that goes through a symbolic
    // link has to be resolved to match.
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& entry : descriptors.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.symLinkTarget() == target)
            ++count;
    }
    return count;
}

// The expected type is caught first, and other standard exceptions are reported as unexpected. An
// empty `message` accepts any text. what() is read as UTF-8 because the expected messages hold
// accented letters.
template <typename Failure>
void expectFailure(const std::function<void()>& action, const QString& message, const char* what)
{
    try {
        action();
        ADD_FAILURE() << what << ": no failure";
    } catch (const Failure& failure) {
        if (!message.isEmpty()) {
            EXPECT_EQ(QString::fromUtf8(failure.what()), message) << what;
        }
    } catch (const std::exception& other) {
        ADD_FAILURE() << what << ": unexpected failure " << other.what();
    }
}

const QString wrongKeyMessage = QStringLiteral("Clé de chiffrement incorrecte pour cette base.");

class EncryptedFileTest : public UserFolderTest
{
};

} // namespace

TEST(EncryptedFile, EngineEncrypts)
{
    EXPECT_TRUE(cipherAvailable());
}

TEST_F(EncryptedFileTest, KeyStatementWritesTheKeyAsATextLiteral)
{
    EXPECT_EQ(keyPragma(sampleKey), QStringLiteral("PRAGMA key = '") + sampleKey + QStringLiteral("'"));
    EXPECT_EQ(keyPragma(QStringLiteral("it's")), QStringLiteral("PRAGMA key = 'it''s'"));
    // Each of the two quotes is doubled, giving four, and the literal adds one at each end: six in
    // all.
    EXPECT_EQ(keyPragma(QStringLiteral("''")), QStringLiteral("PRAGMA key = ''''''"));

    // The doubled quote reaches the engine as one: the shell opens the file with the same key.
    const QString path = pathOf(QStringLiteral("quoted.sqlite"));
    makeEncryptedDatabase(path, QStringLiteral("it's"));
    const ShellResult result = shell(path, QStringLiteral("PRAGMA key='it''s'; SELECT a, b FROM t ORDER BY a;"));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, QStringLiteral("ok\n1|un\n2|deux\n3|trois\n"));
}

TEST_F(EncryptedFileTest, PlaintextIsTheSixteenByteHeaderOfAPlainDatabase)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        bool plain;
    };
    // The header is the 15 characters "SQLite format 3" and a zero byte. The length 16 is passed
    // because QByteArray would otherwise stop at the zero. "SQLite format 3 and more" has a space
    // as its sixteenth byte, so it does not count as plain.
    const Case cases[] = {
        {"plain database with a table", makePlainDatabase, true},
        {"plain database in WAL mode", makePlainWalDatabase, true},
        {"exactly the header", [](const QString& p) { writeFile(p, QByteArray("SQLite format 3\0", 16)); }, true},
        {"encrypted database", [](const QString& p) { makeEncryptedDatabase(p, sampleKey); }, false},
        {"empty file", [](const QString& p) { writeFile(p, QByteArray()); }, false},
        {"15 bytes", [](const QString& p) { writeFile(p, QByteArray("SQLite format 3")); }, false},
        {"sixteenth byte not zero", [](const QString& p) { writeFile(p, "SQLite format 3 and more"); }, false},
        {"text file", [](const QString& p) { writeFile(p, QByteArray("just some text, long enough")); }, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        // A new name for each case keeps the log left by the WAL case away from the next database.
        const QString path = pathOf(QStringLiteral("file-%1.sqlite").arg(++round));
        c.make(path);
        EXPECT_EQ(isPlaintext(path), c.plain) << c.what;
    }
    // A missing file throws, whereas the empty file above simply gives false.
    expectFailure<DatabaseFileError>([&] { isPlaintext(pathOf(QStringLiteral("missing.sqlite"))); }, {},
                                     "missing file");
}

TEST_F(EncryptedFileTest, OpenWithTheRightKeyReadsTheRows)
{
    const QString path = pathOf(QStringLiteral("base.sqlite"));
    makeEncryptedDatabase(path, sampleKey);
    EXPECT_FALSE(isPlaintext(path));

    SqliteHandle readOnly = openEncrypted(path, sampleKey, true);
    EXPECT_EQ(rows(readOnly.get(), "SELECT a, b FROM t ORDER BY a"), sampleRows);
    // The low byte holds the primary result code; SQLite may add detail above it. For example
    // SQLITE_READONLY_DBMOVED is 1032, or 8 + 4 × 256, and masks to 8, SQLITE_READONLY.
    EXPECT_EQ(sqlite3_exec(readOnly.get(), "INSERT INTO t VALUES (4, 'quatre')", nullptr, nullptr, nullptr) & 0xff,
              SQLITE_READONLY);
    // After release() the close is the caller's duty. SQLITE_OK below also shows that rows() left
    // no statement unfinalized.
    sqlite3* released = readOnly.release();
    EXPECT_FALSE(readOnly);
    EXPECT_EQ(sqlite3_close(released), SQLITE_OK) << "the caller closes a released connection";
}

TEST_F(EncryptedFileTest, OpenRefusesAKeyThatDoesNotDecryptAndClosesTheFile)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
    };
    // SQLite reads no page until it needs one, so a bad key goes unnoticed by a bare open.
    // openEncrypted has to read something before it returns for these cases to fail there.
    const Case cases[] = {
        {"encrypted under another key", [](const QString& p) { makeEncryptedDatabase(p, otherKey); }},
        {"plain database", makePlainDatabase},
        {"not a database", [](const QString& p) { writeFile(p, QByteArray(4096, 'z')); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        const QString path = pathOf(QStringLiteral("base-%1.sqlite").arg(++round));
        c.make(path);
        const QByteArray before = readAll(path);
        // Read-write is tried as well because that mode could alter the file; the comparison after
        // the loop covers both attempts.
        for (const bool readOnly : {true, false}) {
            expectFailure<WrongDatabaseKey>([&] { openEncrypted(path, sampleKey, readOnly); }, wrongKeyMessage, c.what);
            // After a throw the caller holds nothing to close, so openEncrypted must close the
            // connection itself.
            EXPECT_EQ(openDescriptorsOn(path), 0) << c.what << ": no handle left open";
        }
        EXPECT_EQ(readAll(path), before) << c.what;
    }
}

TEST_F(EncryptedFileTest, MissingFileIsAnOpenErrorReadOnlyAndANewDatabaseOtherwise)
{
    const QString missing = pathOf(QStringLiteral("missing.sqlite"));
    expectFailure<DatabaseFileError>([&] { openEncrypted(missing, sampleKey, true); }, {}, "read-only, missing");
    EXPECT_FALSE(QFileInfo::exists(missing));
    // SQLite creates a missing file but not a missing folder, so this fails even in read-write
    // mode.
    expectFailure<DatabaseFileError>(
        [&] { openEncrypted(pathOf(QStringLiteral("no-folder/base.sqlite")), sampleKey); }, {}, "missing folder");

    makeEncryptedDatabase(missing, sampleKey);
    EXPECT_FALSE(isPlaintext(missing)) << "created encrypted";
    // The temporary handle lives until the end of the full expression, so the connection is still
    // open while rows() reads.
    EXPECT_EQ(rows(openEncrypted(missing, sampleKey, true).get(), "SELECT count(*) FROM t"), QStringList{"3"});
}

TEST_F(EncryptedFileTest, RekeyMovesAWalDatabaseToTheNewKey)
{
    const QString path = pathOf(QStringLiteral("base.sqlite"));
    makeEncryptedDatabase(path, sampleKey, true);

    const QByteArray before = readAll(path);
    expectFailure<WrongDatabaseKey>([&] { rekeyFile(path, otherKey, sampleKey); }, wrongKeyMessage, "wrong old key");
    EXPECT_EQ(readAll(path), before);
    // This refusal must also leave the file under sampleKey, which the re-keying below gives as
    // the old key.
    EXPECT_THROW(rekeyFile(path, sampleKey, QString()), std::invalid_argument) << "an empty key would decrypt";

    rekeyFile(path, sampleKey, otherKey);

    EXPECT_EQ(openDescriptorsOn(path), 0);
    EXPECT_FALSE(isPlaintext(path));
    expectFailure<WrongDatabaseKey>([&] { openEncrypted(path, sampleKey, true); }, wrongKeyMessage, "old key");
    EXPECT_EQ(rows(openEncrypted(path, otherKey, true).get(), "SELECT a, b FROM t ORDER BY a"), sampleRows);
}

TEST_F(EncryptedFileTest, EncryptIfPlainConvertsAWalDatabaseWithTheStoredKey)
{
    // As at start-up: a plain database from an older version, no key file yet.
    const AppDirectories folders(pathOf(QStringLiteral("support")));
    folders.ensureCreated();
    const QString database = folders.databaseFile();
    makePlainWalDatabase(database);
    // Guards the premise of the test: with an empty log, a conversion that ignored the log would
    // go unnoticed.
    ASSERT_GT(QFileInfo(database + QStringLiteral("-wal")).size(), 0) << "the rows are in the log";
    // A copy left by an earlier failed conversion.
    writeFile(database + QStringLiteral(".chiffrement"), "left by an earlier attempt");

    // Must come before the conversion. With no key file, loadOrCreate makes a key beside a plain
    // database but returns nothing beside an encrypted one.
    const std::optional<QString> key = DatabaseKeyStore(folders).loadOrCreate();
    ASSERT_TRUE(key);
    EXPECT_TRUE(readAll(folders.keyFile()).startsWith("dpapi:"));

    EXPECT_TRUE(encryptIfPlain(database, *key));

    EXPECT_FALSE(isPlaintext(database));
    // The old "-wal" holds the rows unencrypted, so leaving it would keep them readable beside the
    // encrypted file.
    for (const char* suffix : {".chiffrement", "-wal", "-shm", "-journal", ".chiffrement-journal"})
        EXPECT_FALSE(QFileInfo::exists(database + QString::fromLatin1(suffix))) << suffix;
    EXPECT_EQ(rows(openEncrypted(database, *key, true).get(), "SELECT a, b FROM t ORDER BY a"), sampleRows);

    // A generated key has only hex digits, so it goes into the literal without any quote doubling.
    const ShellResult withKey =
        shell(database, QStringLiteral("PRAGMA key='%1'; SELECT a, b FROM t ORDER BY a;").arg(*key));
    EXPECT_EQ(withKey.exitCode, 0);
    EXPECT_EQ(withKey.output, QStringLiteral("ok\n1|un\n2|deux\n3|trois\n"));
    EXPECT_NE(shell(database, QStringLiteral("SELECT a FROM t;")).exitCode, 0) << "unreadable without the key";

    EXPECT_EQ(DatabaseKeyStore(folders).loadOrCreate(), key) << "the next start reads the same key";
}

TEST_F(EncryptedFileTest, EncryptIfPlainLeavesAnythingButAPlainDatabaseAlone)
{
    const QString encrypted = pathOf(QStringLiteral("encrypted.sqlite"));
    makeEncryptedDatabase(encrypted, sampleKey);
    const QString empty = pathOf(QStringLiteral("empty.sqlite"));
    writeFile(empty, QByteArray());
    const QString missing = pathOf(QStringLiteral("missing.sqlite"));

    const QByteArray encryptedBefore = readAll(encrypted);
    // otherKey does not open this file, yet the answer is false and not a wrong-key failure.
    EXPECT_FALSE(encryptIfPlain(encrypted, otherKey));
    EXPECT_EQ(readAll(encrypted), encryptedBefore);
    EXPECT_FALSE(encryptIfPlain(empty, sampleKey));
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    // False here, although isPlaintext throws for a missing path.
    EXPECT_FALSE(encryptIfPlain(missing, sampleKey));
    EXPECT_FALSE(QFileInfo::exists(missing));
    // Listing the whole folder, sorted by name, also catches a working copy or journal left behind
    // by one of the calls.
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("empty.sqlite"), QStringLiteral("encrypted.sqlite")}));
}

TEST_F(EncryptedFileTest, FailedConversionKeepsThePlainDatabase)
{
    const QString database = pathOf(QStringLiteral("base.sqlite"));
    makePlainDatabase(database);
    // A folder where the conversion copy should go cannot be removed: the conversion fails there.
    QDir().mkpath(database + QStringLiteral(".chiffrement/inside"));

    // The "inside" subfolder keeps the blocking folder non-empty, so even removing it as a folder
    // would fail.
    expectFailure<DatabaseFileError>([&] { encryptIfPlain(database, sampleKey); }, {}, "blocked copy");

    EXPECT_TRUE(isPlaintext(database));
    sqlite3* connection = nullptr;
    // Read-only, so the check cannot create or change the file it examines.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(database).constData(), &connection, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    EXPECT_EQ(rows(connection, "SELECT a, b FROM t ORDER BY a"), sampleRows);
    sqlite3_close(connection);
}

TEST_F(EncryptedFileTest, AFileOpensOnlyInTheKeyFormItWasMadeWith)
{
    // `made` is the form the file is created in; `other` is the one it must refuse, and later the
    // one it is moved to.
    struct Case {
        const char* what;
        KeyForm made;
        KeyForm other;
    };
    const Case cases[] = {
        {"raw", KeyForm::raw, KeyForm::passphrase},
        {"passphrase", KeyForm::passphrase, KeyForm::raw},
    };
    for (const Case& c : cases) {
        const QString path = pathOf(QStringLiteral("%1.sqlite").arg(QLatin1String(c.what)));
        makeEncryptedDatabase(path, keyText(sampleKey, c.made), true);

        EXPECT_EQ(rows(openEncrypted(path, keyText(sampleKey, c.made), true).get(), "SELECT a, b FROM t ORDER BY a"),
                  sampleRows)
            << c.what;
        // The same digits in the other form fail just like a wrong key, so the form has to be
        // remembered along with the key.
        expectFailure<WrongDatabaseKey>([&] { openEncrypted(path, keyText(sampleKey, c.other), true); }, wrongKeyMessage,
                                        c.what);
        // keyFormOpening takes the bare digits and reports which form opens the file; when neither
        // does, it throws.
        EXPECT_EQ(keyFormOpening(path, sampleKey), c.made) << c.what;
        expectFailure<WrongDatabaseKey>([&] { keyFormOpening(path, otherKey); }, wrongKeyMessage, c.what);

        // Re-keying moves a file from one form to the other.
        rekeyFile(path, keyText(sampleKey, c.made), keyText(otherKey, c.other));
        // The first round goes from raw sampleKey to passphrase otherKey and the second the
        // opposite way, so key and form change in one call.
        EXPECT_EQ(keyFormOpening(path, otherKey), c.other) << c.what;
        EXPECT_EQ(rows(openEncrypted(path, keyText(otherKey, c.other), true).get(), "SELECT a, b FROM t ORDER BY a"),
                  sampleRows)
            << c.what;
    }
}
