/*
 * Checks that sealing bytes with a per-user secret and opening them again gives the same bytes
 * back, and that damaged data or a damaged secret ends in a DataProtectionError with an exact
 * message. Tests work in a configuration folder of their own, where the first protect call makes
 * the secret file that later protect and unprotect calls read. Two messages are told apart: one
 * for sealed bytes that cannot be opened, the other, naming the secret's path, for a secret that
 * cannot be read or made. The last test covers the owner-only file writer by itself.
 */
#include "core/platform/data_protection.h"

#include "support/user_folder_test.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

const QString protectionMessage = QStringLiteral("Protection Windows (DPAPI) indisponible pour la clé de la base.");

// Only DataProtectionError is caught, so another exception type escapes and fails the test. A
// missing or different failure is recorded without stopping, which lets the loops below go on to
// their next case.
void expectProtectionFailure(const std::function<void()>& action, const char* what,
                             const QString& message = protectionMessage)
{
    try {
        action();
        ADD_FAILURE() << what << ": no failure";
    } catch (const DataProtectionError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()), message) << what;
    }
}

// What a failure of the per-user secret says on Linux: the secret's file, not the system's
// data protection of Windows.
QString secretMessage(const QString& secretFile)
{
    return QStringLiteral("Le secret de protection de cet utilisateur (« %1 ») est illisible, endommagé ou impossible à "
                          "créer : la clé de la base ne peut pas être protégée ni lue.")
        .arg(secretFile);
}

// An empty result can mean an empty file or one that did not open, so callers that need the file
// to exist also check its size or the folder's listing.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DataProtectionTest : public UserFolderTest
{
};

} // namespace

TEST_F(DataProtectionTest, UnprotectGivesBackWhatWasProtected)
{
    // The explicit length 5 keeps the zero bytes that a C string would end at; the empty input
    // must seal and open like the others.
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"),
        QByteArray("\0\1\2\xff\0", 5),
        QByteArray(4096, 'x'),
    };
    for (const QByteArray& plain : inputs) {
        const QByteArray sealed = DataProtection::protect(plain);
        // Version byte, nonce, ciphertext, tag; the plain bytes never appear as they are.
        EXPECT_EQ(sealed.size(), plain.size() + 29);
        EXPECT_EQ(sealed.at(0), '\1');
        // Shorter inputs are left out because an empty prefix is contained in every array, and a
        // few bytes could turn up in the ciphertext by chance.
        if (plain.size() >= 8) {
            EXPECT_FALSE(sealed.contains(plain.left(8)));
        }
        EXPECT_EQ(DataProtection::unprotect(sealed), plain) << plain.size() << " bytes";
    }
    // A fresh nonce each time: the same bytes never give the same protected form.
    EXPECT_NE(DataProtection::protect("same"), DataProtection::protect("same"));
}

TEST_F(DataProtectionTest, SecretIsMadeOnceInTheConfigurationFolderOwnerOnly)
{
    EXPECT_TRUE(applicationConfigFiles().isEmpty());
    // Forty bytes starting with version 1 exceed the 29-byte minimum, so neither length nor
    // version explains this failure.
    expectProtectionFailure([] { DataProtection::unprotect(QByteArray(40, '\1')); }, "unprotect before any secret");
    EXPECT_TRUE(applicationConfigFiles().isEmpty()) << "unprotect must not make a secret";

    const QByteArray sealed = DataProtection::protect("key");
    const QStringList files = applicationConfigFiles();
    ASSERT_EQ(files.size(), 1) << "one secret, no temporary file left";
    EXPECT_EQ(readAll(files.first()).size(), 32);
    EXPECT_EQ(permissionBits(files.first()), 0600u);

    const QByteArray secret = readAll(files.first());
    DataProtection::protect("again");
    EXPECT_EQ(readAll(files.first()), secret) << "the secret is never replaced";
    EXPECT_EQ(DataProtection::unprotect(sealed), "key");
}

TEST_F(DataProtectionTest, DamagedTruncatedOrForeignBytesFailWithOneMessage)
{
    const QByteArray sealed = DataProtection::protect("0123456789abcdef");
    struct Case {
        const char* what;
        std::function<QByteArray()> bytes;
    };
    // Changes a single bit of a copy, leaving `sealed` intact for the next case.
    const auto flipped = [&](qsizetype at) {
        QByteArray damaged = sealed;
        damaged[at] = char(damaged.at(at) ^ 0x01);
        return damaged;
    };
    // The positions follow the layout: byte 0 is the version, bytes 1 to 12 the nonce, and the
    // ciphertext starts at 13. With a 16-byte tag the smallest envelope is 1 + 12 + 16 = 29 bytes,
    // so 28 is one too short.
    const Case cases[] = {
        {"empty", [] { return QByteArray(); }},
        {"shorter than the envelope", [&] { return sealed.left(28); }},
        {"tag cut", [&] { return sealed.chopped(1); }},
        {"version byte", [&] { return flipped(0); }},
        {"nonce", [&] { return flipped(5); }},
        {"ciphertext", [&] { return flipped(13); }},
        {"tag", [&] { return flipped(sealed.size() - 1); }},
    };
    for (const Case& c : cases)
        expectProtectionFailure([&] { DataProtection::unprotect(c.bytes()); }, c.what);

    // Another user: a configuration folder with its own secret.
    useConfigFolder(pathOf(QStringLiteral("other-user")));
    // Makes the second user's secret first; otherwise unprotect would fail because no secret
    // exists, not because it is the wrong one.
    DataProtection::protect("their own");
    expectProtectionFailure([&] { DataProtection::unprotect(sealed); }, "another user's secret");
}

TEST_F(DataProtectionTest, ADamagedSecretFailsAndIsKept)
{
    DataProtection::protect("key");
    const QString secretFile = applicationConfigFiles().first();
    // One byte under, one byte over and nothing at all: a secret is accepted at exactly 32 bytes.
    for (const QByteArray& damaged : {QByteArray(31, 'x'), QByteArray(33, 'x'), QByteArray()}) {
        QFile file(secretFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        // Closing flushes the buffered bytes to disk before protect reads the file.
        file.close();
        expectProtectionFailure([] { DataProtection::protect("key"); }, "protect over a damaged secret", secretMessage(secretFile));
        EXPECT_EQ(readAll(secretFile), damaged) << "a damaged secret is never replaced";
    }
}

TEST_F(DataProtectionTest, ASecretThatCannotBeReadOrMadeIsNamedInTheFailure)
{
    struct Case {
        const char* what;
        QString configFolder;
        std::function<void(const QString& config)> prepare;
    };
    // A directory at the secret's own path stops it from being read as a file; a plain file named
    // like the parent folder stops that folder from being made.
    const Case cases[] = {
        {"a folder where the secret should be", pathOf(QStringLiteral("folder-at-secret")),
         [](const QString& config) { ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/OStrel/data-protection.secret"))); }},
        {"a file where its folder should be", pathOf(QStringLiteral("file-at-folder")), [](const QString& config) {
             ASSERT_TRUE(QDir().mkpath(config));
             QFile blocker(config + QStringLiteral("/OStrel"));
             ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
         }},
    };
    for (const Case& c : cases) {
        c.prepare(c.configFolder);
        useConfigFolder(c.configFolder);
        const QString secretFile = c.configFolder + QStringLiteral("/OStrel/data-protection.secret");
        expectProtectionFailure([] { DataProtection::protect("key"); }, c.what, secretMessage(secretFile));
        EXPECT_FALSE(QString::fromUtf8(DataProtectionError(secretMessage(secretFile)).what()).contains(QStringLiteral("Windows")));
    }
}

TEST_F(DataProtectionTest, OwnerOnlyFileReplacesAnyEarlierFileWithMode0600)
{
    const QString path = pathOf(QStringLiteral("secret.tmp"));
    // The old content is longer than "new" and its mode is wider than 0600, so leftover bytes or a
    // kept mode would show.
    QFile earlier(path);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("a longer earlier content that must not survive");
    earlier.close();
    ::chmod(QFile::encodeName(path).constData(), 0644);

    // A restrictive umask narrows the creation mode; the file still ends as exactly 0600.
    const mode_t savedMask = ::umask(0277);
    // Under mask 0277 a file created with 0600 comes out as 0400, so the mode has to be set again
    // after creation. The result is kept in a variable so that the process-wide mask is restored
    // before an assertion can leave the test.
    const bool written = DataProtection::writeOwnerOnlyFile(path, "new");
    ::umask(savedMask);

    ASSERT_TRUE(written);
    EXPECT_EQ(readAll(path), "new");
    EXPECT_EQ(permissionBits(path), 0600u);
    // A missing parent folder is reported as false; it is not created.
    EXPECT_FALSE(DataProtection::writeOwnerOnlyFile(pathOf(QStringLiteral("missing/folder/file")), "x"));
}
