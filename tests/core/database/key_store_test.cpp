/*
 * Checks the store that keeps a database key in a file: how keys are generated, written out as
 * recovery text and parsed back, which file contents are read or refused, and when a start makes a
 * new key. The fixture builds a new store for each call, so a value written by one call and read
 * by the next has passed through the file. The start-up decision depends on both the key file and
 * the database file, so its test sets up the two together. Failures are matched by exception type
 * and exact French message.
 */
#include "core/database/database_key_store.h"

#include "core/database/encrypted_file.h"
#include "core/platform/data_protection.h"
#include "core/startup/app_directories.h"

#include "support/user_folder_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

namespace {

const QString sampleKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
const QString otherKey = QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210");

void writeFile(const QString& path, const QByteArray& content)
{
    // The key file's folder may not exist yet, and QFile does not create folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class KeyStoreTest : public UserFolderTest
{
protected:
    // The root is given outright, so switching user with useConfigFolder leaves the key file where
    // it is.
    AppDirectories directories() const { return AppDirectories(pathOf(QStringLiteral("support"))); }
    DatabaseKeyStore store() const { return DatabaseKeyStore(directories()); }

    // Expects read() to refuse `content` as malformed and to name the key file. Only
    // KeyFileFormatError is caught; another exception passes on to the calling test and fails it
    // there.
    void expectUnreadable(const QByteArray& content)
    {
        writeFile(directories().keyFile(), content);
        try {
            store().read();
            ADD_FAILURE() << content.toStdString() << ": read without failure";
        } catch (const KeyFileFormatError& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Fichier de clé illisible.")) << content.toStdString();
            EXPECT_EQ(error.path(), directories().keyFile());
        }
    }
};

} // namespace

TEST(DatabaseKey, GenerateGivesDistinctKeysOf64LowerCaseHexDigits)
{
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{64}$"));
    const QString first = DatabaseKeyStore::generate();
    const QString second = DatabaseKeyStore::generate();
    EXPECT_TRUE(shape.match(first).hasMatch()) << first.toStdString();
    EXPECT_TRUE(shape.match(second).hasMatch()) << second.toStdString();
    EXPECT_NE(first, second);
}

TEST(DatabaseKey, RecoveryKeyIsSixteenUpperCaseGroupsThatParseBack)
{
    const QString key = DatabaseKeyStore::generate();
    const QString recovery = DatabaseKeyStore::formatRecovery(key);
    // Sixty-four digits in sixteen groups of four need fifteen dashes: 64 + 15 = 79 characters.
    EXPECT_EQ(recovery.size(), 79);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{4}(-[0-9A-F]{4}){15}$")).match(recovery).hasMatch())
        << recovery.toStdString();
    // Parsing undoes both changes: it drops the dashes and goes back to lower case.
    EXPECT_EQ(DatabaseKeyStore::parseRecovery(recovery), key);

    EXPECT_EQ(DatabaseKeyStore::formatRecovery(sampleKey),
              QStringLiteral("0123-4567-89AB-CDEF-0123-4567-89AB-CDEF-0123-4567-89AB-CDEF-0123-4567-89AB-CDEF"));
    // A length that is not a multiple of four leaves a shorter last group.
    EXPECT_EQ(DatabaseKeyStore::formatRecovery(QStringLiteral("abcdef")), QStringLiteral("ABCD-EF"));
    EXPECT_EQ(DatabaseKeyStore::formatRecovery(QString()), QString());
}

TEST(DatabaseKey, ParseRecoveryAcceptsAnyCaseSpacesAndDashes)
{
    // Separators are ignored wherever they stand, not just between groups of four. The last entry
    // puts a dash before each of the first sixteen digits and takes the other 48 from sampleKey.
    // Each entry comes to 64 digits once white space and dashes are gone.
    const QString typed[] = {
        sampleKey,
        sampleKey.toUpper(),
        DatabaseKeyStore::formatRecovery(sampleKey).toLower(),
        QStringLiteral("  0123 4567\t89ab CDEF-0123-4567-89AB-cdef\n0123456789ABcdef--0123-4567-89ab-CDEF- "),
        QStringLiteral("-0-1-2-3-4-5-6-7-8-9-a-b-c-d-e-f-") + sampleKey.mid(16),
    };
    for (const QString& text : typed)
        EXPECT_EQ(DatabaseKeyStore::parseRecovery(text), sampleKey) << text.toStdString();
}

TEST(DatabaseKey, ParseRecoveryRefusesAnythingButSixtyFourHexDigits)
{
    // The entries with "_" and "." hold all 64 digits, so the unknown separator alone must cause
    // the refusal. The last two have the right length but end in characters that QChar::isDigit or
    // QChar::isLetter accepts, so those tests are too wide for the parser.
    const QString refused[] = {
        QString(),
        sampleKey.left(63),
        sampleKey + QStringLiteral("0"),
        sampleKey.left(63) + QStringLiteral("g"),
        sampleKey.left(32) + QStringLiteral("_") + sampleKey.mid(32),
        sampleKey.left(32) + QStringLiteral(".") + sampleKey.mid(32),
        // Characters that are digits or letters, but not the ASCII hexadecimal ones.
        sampleKey.left(63) + QString(QChar(0x0663)),  // Arabic-Indic digit three
        sampleKey.left(63) + QString(QChar(0xFF21)),  // full-width A
    };
    for (const QString& text : refused)
        EXPECT_EQ(DatabaseKeyStore::parseRecovery(text), std::nullopt) << text.toStdString();
}

TEST_F(KeyStoreTest, ReadsBothFormsAroundWhiteSpace)
{
    // A missing key file is a normal state and gives no value, whereas a file that exists but
    // holds no usable key throws.
    EXPECT_EQ(store().read(), std::nullopt) << "no key file";

    // The protected bytes are arbitrary, so they are stored as Base64, which fits on one line of
    // text after the prefix.
    const QByteArray protectedForm = "dpapi:" + DataProtection::protect(sampleKey.toUtf8()).toBase64();
    const QByteArray contents[] = {
        "plain:" + sampleKey.toUtf8(),
        " \t plain:" + sampleKey.toUtf8() + "\r\n",
        protectedForm,
        protectedForm + "\n",
    };
    for (const QByteArray& content : contents) {
        writeFile(directories().keyFile(), content);
        EXPECT_EQ(store().read(), sampleKey) << content.toStdString();
    }
}

TEST_F(KeyStoreTest, KeyFileOfNeitherFormIsUnreadable)
{
    const QByteArray base64 = DataProtection::protect(sampleKey.toUtf8()).toBase64();
    // An empty file is refused, unlike a missing one, and prefixes are case-sensitive. In the
    // entry with "*" the rest is valid Base64: QByteArray::fromBase64 skips illegal characters by
    // default and would still recover the key, so decoding has to be strict. The last entry is not
    // valid UTF-8.
    const QByteArray contents[] = {
        "",
        "garbage",
        sampleKey.toUtf8(),
        "PLAIN:" + sampleKey.toUtf8(),
        "key:" + sampleKey.toUtf8(),
        "dpapi:!!not base64!!",
        "dpapi:" + base64.left(20) + "*" + base64.mid(20),
        "plain:\xff\xfe" + sampleKey.toUtf8(),
    };
    for (const QByteArray& content : contents)
        expectUnreadable(content);
}

TEST_F(KeyStoreTest, AKeyFileWithAnEmptyKeySaysSoInFrench)
{
    // The exception type is the same as for a malformed file, so the message is what tells the two
    // apart.
    const QString message = QStringLiteral("Le fichier de clé « %1 » ne contient aucune clé après « plain: » ou « dpapi: ».")
                                .arg(directories().keyFile());
    // The last content decodes and unprotects without trouble and only then proves empty, so the
    // check for an empty key has to follow unprotecting.
    const QByteArray contents[] = {
        "plain:",
        " plain: \r\n",
        "dpapi:" + DataProtection::protect(QByteArray()).toBase64(),
    };
    for (const QByteArray& content : contents) {
        writeFile(directories().keyFile(), content);
        try {
            store().read();
            ADD_FAILURE() << content.toStdString() << ": read without failure";
        } catch (const KeyFileFormatError& error) {
            EXPECT_EQ(error.message(), message) << content.toStdString();
            EXPECT_EQ(QString::fromUtf8(error.what()), message) << content.toStdString();
        }
        // Nothing is made or changed over it.
        EXPECT_EQ(QDir(directories().data()).entryList(QDir::Files), QStringList{QStringLiteral("ostrel.key")});
    }
}

TEST_F(KeyStoreTest, WriteStoresOnlyTheProtectedFormOwnerOnly)
{
    // The data folder does not exist yet: writing makes it.
    store().write(sampleKey);

    const QString keyFile = directories().keyFile();
    const QByteArray content = readAll(keyFile);
    EXPECT_TRUE(content.startsWith("dpapi:")) << content.toStdString();
    // The passphrase form takes a single line; a recorded raw form stands on a second one.
    EXPECT_FALSE(content.contains('\n'));
    EXPECT_FALSE(content.contains(sampleKey.toUtf8()));
    // Read and write for the owner, nothing for group or others.
    EXPECT_EQ(permissionBits(keyFile), 0600u);
    EXPECT_FALSE(QFileInfo::exists(keyFile + QStringLiteral(".tmp")));
    EXPECT_EQ(store().read(), sampleKey);

    // Replacing a key file that anyone could read leaves an owner-only one.
    ::chmod(QFile::encodeName(keyFile).constData(), 0644);
    // Merely opening the existing file for writing would keep its 0644 mode, so write() has to set
    // the mode or put a new file in its place.
    store().write(otherKey);
    EXPECT_EQ(permissionBits(keyFile), 0600u);
    EXPECT_EQ(store().read(), otherKey);
    // The second write must leave no temporary file either.
    EXPECT_EQ(QDir(directories().data()).entryList(QDir::Files), QStringList{QStringLiteral("ostrel.key")});
}

TEST_F(KeyStoreTest, KeyFileOfAnotherUserFailsWithTheProtectionMessage)
{
    store().write(sampleKey);

    const QString message = QStringLiteral("Protection Windows (DPAPI) indisponible pour la clé de la base.");
    const QString otherUsers[] = {
        pathOf(QStringLiteral("user-without-secret")),
        pathOf(QStringLiteral("user-with-secret")),
    };
    // The first folder has no secret at all; the second gets one that is not the secret the key
    // was protected with. It has to be made before the loop. Both must end in the protection error
    // and not in KeyFileFormatError, because the key file itself is well formed.
    useConfigFolder(otherUsers[1]);
    DataProtection::protect("makes this user's secret");
    for (const QString& folder : otherUsers) {
        useConfigFolder(folder);
        try {
            store().read();
            ADD_FAILURE() << folder.toStdString() << ": read without failure";
        } catch (const DataProtectionError& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), message);
        }
    }
}

TEST_F(KeyStoreTest, LoadOrCreateKeepsAStoredKeyAndMakesOneOnlyWhenNoEncryptedDatabaseExists)
{
    enum class Database { None, Plain, Encrypted, Empty };
    struct Case {
        const char* what;
        Database database;
        bool keyFile;
        bool expectNewKey;
        bool expectNothing;
    };
    // A new key could not open a database that is already encrypted, so without a key file
    // loadOrCreate must return nothing there. An empty database file is treated the same way, and
    // isPlaintext is false for it too. Of these states, only an absent or a plain database lets a
    // new key be made.
    const Case cases[] = {
        {"first start", Database::None, false, true, false},
        {"plain database without key", Database::Plain, false, true, false},
        {"encrypted database without key", Database::Encrypted, false, false, true},
        {"empty database file without key", Database::Empty, false, false, true},
        {"stored key", Database::Encrypted, true, false, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        // Each case has its own root, so no key file or database carries over from the one before.
        const AppDirectories folders(pathOf(QStringLiteral("root-%1").arg(++round)));
        const QString database = folders.databaseFile();
        // SQLite does not create missing folders, so the data folder must exist before a database
        // is made in it.
        QDir().mkpath(folders.data());
        switch (c.database) {
        case Database::None:
            break;
        case Database::Plain: {
            sqlite3* connection = nullptr;
            ASSERT_EQ(sqlite3_open(QFile::encodeName(database).constData(), &connection), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(connection, "CREATE TABLE t(a)", nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(connection);
            break;
        }
        case Database::Encrypted: {
            // The handle closes at the end of this block, so the bytes read below are those of a
            // closed database.
            SqliteHandle handle = openEncrypted(database, otherKey);
            ASSERT_EQ(sqlite3_exec(handle.get(), "CREATE TABLE t(a)", nullptr, nullptr, nullptr), SQLITE_OK);
            break;
        }
        case Database::Empty:
            writeFile(database, QByteArray());
            break;
        }
        if (c.keyFile)
            DatabaseKeyStore(folders).write(otherKey);
        const QByteArray databaseBefore = readAll(database);

        const std::optional<QString> key = DatabaseKeyStore(folders).loadOrCreate();

        EXPECT_EQ(readAll(database), databaseBefore) << c.what << ": the database is not touched";
        // At most one of the two flags is set in a case; with neither, the stored otherKey must
        // come back.
        if (c.expectNothing) {
            EXPECT_EQ(key, std::nullopt) << c.what;
            EXPECT_FALSE(QFileInfo::exists(folders.keyFile())) << c.what;
        } else if (c.expectNewKey) {
            ASSERT_TRUE(key) << c.what;
            // parseRecovery returns an equal string only for 64 lower-case hex digits, so this one
            // comparison checks length, alphabet and case.
            EXPECT_EQ(DatabaseKeyStore::parseRecovery(*key), key) << c.what << ": a well-formed key";
            EXPECT_EQ(DatabaseKeyStore(folders).read(), key) << c.what << ": stored before it is returned";
        } else {
            EXPECT_EQ(key, otherKey) << c.what;
        }
    }
}

TEST_F(KeyStoreTest, TheRawFormIsRecordedWithTheKeyAndAnythingElseMeansThePassphrase)
{
    EXPECT_EQ(store().form(), KeyForm::passphrase) << "no key file";

    store().write(sampleKey, KeyForm::raw);
    EXPECT_EQ(store().read(), sampleKey);
    EXPECT_EQ(store().form(), KeyForm::raw);
    EXPECT_FALSE(readAll(directories().keyFile()).contains(sampleKey.toUtf8()));
    // Without a form argument the key is written in the passphrase form, and the raw mark from the
    // earlier write must not survive.
    store().write(sampleKey);
    EXPECT_EQ(store().form(), KeyForm::passphrase) << "rewritten in the passphrase form";

    const QByteArray protectedForm = "dpapi:" + DataProtection::protect(sampleKey.toUtf8()).toBase64();
    struct Case {
        QByteArray content;
        KeyForm form;
    };
    // The form is taken from the line after the key and matched exactly, apart from white space
    // around it, so "form:RAW" and a bare "raw" fall back to the passphrase. When "form:raw" comes
    // first it stands where the key should be: form() still answers passphrase, but read() refuses
    // the file.
    const Case cases[] = {
        {protectedForm + "\nform:raw", KeyForm::raw},
        {" plain:" + sampleKey.toUtf8() + " \r\n form:raw \r\n", KeyForm::raw},
        {protectedForm + "\nform:passphrase", KeyForm::passphrase},
        {protectedForm + "\nform:RAW", KeyForm::passphrase},
        {protectedForm + "\nraw", KeyForm::passphrase},
        {"form:raw\n" + protectedForm, KeyForm::passphrase},
    };
    for (const Case& c : cases) {
        writeFile(directories().keyFile(), c.content);
        EXPECT_EQ(store().form(), c.form) << c.content.toStdString();
        if (c.content.startsWith("form:"))
            expectUnreadable(c.content);
        else
            EXPECT_EQ(store().read(), sampleKey) << c.content.toStdString();
    }
}

TEST_F(KeyStoreTest, ANewKeyTakesTheRawFormAndAStoredOneKeepsItsOwn)
{
    // This root has neither a key file nor a database, so loadOrCreate has to make a key.
    const AppDirectories fresh(pathOf(QStringLiteral("fresh")));
    const std::optional<QString> made = DatabaseKeyStore(fresh).loadOrCreate();
    ASSERT_TRUE(made);
    EXPECT_EQ(DatabaseKeyStore(fresh).form(), KeyForm::raw);

    store().write(sampleKey);
    const QByteArray before = readAll(directories().keyFile());
    EXPECT_EQ(store().loadOrCreate(), sampleKey);
    // The stored form must not be switched to raw here: a database opens only in the key form it
    // was made with, so a changed record would no longer match the file.
    EXPECT_EQ(store().form(), KeyForm::passphrase);
    EXPECT_EQ(readAll(directories().keyFile()), before) << "an older key file is left as it is";
}
