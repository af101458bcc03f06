/*
 * Checks how an exception met at startup becomes a hint, a log entry and a failure screen.
 * StartupFailure::record takes the exception, a text of details, an optional logs folder and a
 * time, writes the entry and returns the failure with its hint and the path of the log. That path
 * is empty when no log could be written, which several tests expect. Without a usable logs folder
 * the entry goes under "fallback" in the test's own folder, and the tests that plant links or
 * change an owner prepare that tree before calling record. The last two tests go further, through
 * AppStartup and the screen's buttons.
 */
#include "support/fixtures/startup_fixture.h"

#include "core/database/database_error.h"
#include "core/database/encrypted_file.h"
#include "core/errors/file_system_error.h"
#include "core/platform/data_protection.h"
#include "core/startup/startup_failure_app.h"

#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <stdexcept>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The error is taken by its own type, because make_exception_ptr stores a copy of the static type.
// Passed as a base class it would be sliced, and the hint could no longer follow the kind of
// failure.
template <typename Error>
std::exception_ptr failureOf(Error error)
{
    return std::make_exception_ptr(std::move(error));
}

// A file that cannot be opened reads as an empty text, so a missing log fails the checks on its
// content.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST_F(StartupTest, HintsFollowTheKindOfFailure)
{
    const QString missingComponent = QStringLiteral("Un composant Windows est manquant");
    const QString dataFolder = QStringLiteral("OStrel ne peut pas écrire dans son dossier de données.");
    const QString inUse = QStringLiteral("La base de données est utilisée par un autre programme.");
    const QString restart = QStringLiteral("Relancez OStrel.");
    // The hint depends on the type for some errors and on the message for others: two plain
    // runtime_error cases, one about a library that did not load and one about denied access,
    // expect different hints. The last two cases have no hint of their own and get the general
    // one. Only the start of each hint is compared.
    const struct {
        std::exception_ptr error;
        QString hintStart;
    } cases[] = {
        {failureOf(std::runtime_error("Failed to load dynamic library 'sqlite3.dll': error code 126")), missingComponent},
        {failureOf(DataProtectionError()), dataFolder},
        {failureOf(FileSystemError(QStringLiteral("Impossible de créer le dossier « x »."), QStringLiteral("x"))), dataFolder},
        {failureOf(std::runtime_error("CreateFile: Access is denied.")), dataFolder},
        {failureOf(DatabaseError(QStringLiteral("database is locked"), 5)), inUse},
        {failureOf(std::logic_error("SQLite sans chiffrement : OSTREL_USE_SYSTEM_SQLITE3MC")), restart},
        {failureOf(WrongDatabaseKey()), restart},
    };
    for (const auto& c : cases) {
        const StartupFailure failure = StartupFailure::record(c.error, QString(), std::nullopt);
        EXPECT_TRUE(failure.hint().startsWith(c.hintStart)) << failure.errorText.toStdString();
    }
}

TEST_F(StartupTest, TheLogFallsBackWhenTheLogsFolderIsNotUsableAndKeepsEveryEntry)
{
    // A file where the logs folder should be: no folder can be made there (whoever runs the test).
    const QString logs = pathOf(QStringLiteral("logs"));
    QFile blocker(logs);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // A fixed time, down to the millisecond, makes the stamps predictable: 09:15:30.250 for the
    // first entry and, 60 seconds later, 09:16:30.250 for the second.
    const QDateTime first(QDate(2026, 3, 1), QTime(9, 15, 30, 250));
    const auto failure = StartupFailure::record(failureOf(std::runtime_error("première")), QStringLiteral("étape 4"), logs, first);
    StartupFailure::record(failureOf(std::runtime_error("seconde")), QStringLiteral("étape 5"), logs, first.addSecs(60));

    const QString fallback = QDir(pathOf(QStringLiteral("fallback/OStrel/logs"))).filePath(QStringLiteral("demarrage.log"));
    ASSERT_EQ(failure.logFile, fallback);
    const QString log = readAll(fallback);
    // The file still begins with the first entry after the second was written, so entries are
    // appended and the log is not started over.
    EXPECT_TRUE(log.startsWith(QStringLiteral("[2026-03-01T09:15:30.250]\nOStrel 1.0.0 · "))) << log.toStdString();
    EXPECT_LT(log.indexOf(QStringLiteral("première\n\nétape 4\n\n")), log.indexOf(QStringLiteral("[2026-03-01T09:16:30.250]")));
    EXPECT_TRUE(log.endsWith(QStringLiteral("seconde\n\nétape 5\n\n")));
}

TEST_F(StartupTest, TheFallbackLogIsPrivateAndNeverWrittenThroughAPlantedLink)
{
    const QString base = pathOf(QStringLiteral("fallback"));
    const QString victim = pathOf(QStringLiteral("victim.txt"));
    const QString victimFolder = pathOf(QStringLiteral("victim-folder"));
    // Makes the real folders above the link, then the link itself, so that the link is the only
    // odd part of the path. The lambda returns nothing because ASSERT_TRUE needs a void function,
    // and a failed assertion leaves the lambda only.
    const auto plant = [&](const QString& link, const QString& target) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
        ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
    };
    // The preparation is stored rather than run when the table is built, since each plant needs
    // the tree emptied just before it.
    struct Case {
        const char* what;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {"the log is a link to another file", [&] { plant(base + u"/OStrel/logs/demarrage.log"_s, victim); }},
        {"the logs folder is a link to another folder", [&] { plant(base + u"/OStrel/logs"_s, victimFolder); }},
        {"the program's folder is a link to another folder", [&] { plant(base + u"/OStrel"_s, victimFolder); }},
    };
    for (const Case& c : cases) {
        // Each case starts from nothing. QFile::link does not replace what exists: the "logs"
        // folder made for the first case would make the second case's link fail.
        QDir(base).removeRecursively();
        QDir(victimFolder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(victimFolder));
        // Leaves the victim present and empty, so that a size of 0 afterwards means nothing was
        // written through the link.
        QFile target(victim);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
        target.close();
        c.prepare();

        const auto failure = StartupFailure::record(failureOf(std::runtime_error("en panne")), QString(), std::nullopt);
        // Recording still returns a failure to show, but without a log file: the entry is given up
        // rather than written elsewhere through the link.
        EXPECT_FALSE(failure.logFile) << c.what;
        EXPECT_EQ(QFileInfo(victim).size(), 0) << c.what;
        EXPECT_TRUE(QDir(victimFolder).isEmpty()) << c.what;
    }

    // Without a plant, the folders are made the user's alone and the log is private.
    QDir(base).removeRecursively();
    const auto failure = StartupFailure::record(failureOf(std::runtime_error("en panne")), QString(), std::nullopt);
    ASSERT_TRUE(failure.logFile);
    // Qt reports the owner's rights and the current user's rights as separate flags, so each right
    // appears twice. Exact equality also means that the group and the others have none: 0700 for
    // the folder and, below, 0600 for the log.
    EXPECT_EQ(QFileInfo(base + u"/OStrel"_s).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                               | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    EXPECT_EQ(QFileInfo(*failure.logFile).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

TEST_F(StartupTest, AFallbackFolderOfAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only an administrator can give a folder to another user";
    const QString folder = pathOf(QStringLiteral("fallback/OStrel"));
    ASSERT_TRUE(QDir().mkpath(folder + u"/logs"_s));
    // Only the program's folder changes hands; "logs" inside it stays the running user's. As that
    // user is root here, file permissions would not stop the write, so the refusal has to come
    // from looking at the folder's owner.
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);

    const auto failure = StartupFailure::record(failureOf(std::runtime_error("en panne")), QString(), std::nullopt);
    EXPECT_FALSE(failure.logFile);
    EXPECT_FALSE(QFileInfo::exists(folder + u"/logs/demarrage.log"_s));
}

TEST_F(StartupTest, AFailureBeforeTheFoldersExistIsLoggedInTheFallbackFolder)
{
    m_host = std::make_unique<RootHost>();
    // The function that should supply the folders throws, so no logs folder is known when the
    // failure is recorded. The exception does not leave run(): it ends as the failure screen at
    // the host's root.
    AppStartup(*m_host, []() -> AppDirectories {
        throw FileSystemError(QStringLiteral("Impossible de créer le dossier « y »."), QStringLiteral("y"));
    }).run();
    auto* screen = qobject_cast<StartupFailureApp*>(m_host->root());
    ASSERT_TRUE(screen);
    // With no log file, the empty text does not start with the fallback path, so the check fails
    // without reading an empty optional.
    EXPECT_TRUE(screen->failure().logFile.value_or(QString()).startsWith(pathOf(QStringLiteral("fallback"))));
    EXPECT_TRUE(screen->failure().hint().startsWith(QStringLiteral("OStrel ne peut pas écrire")));
}

TEST_F(StartupTest, TheFailureScreenCopiesItsDetailsAndClosesWithCodeOne)
{
    const auto failure = StartupFailure::record(failureOf(std::runtime_error("en panne")), QStringLiteral("étape 9"), std::nullopt);
    StartupFailureApp screen(failure);
    QSignalSpy closing(&screen, &StartupFailureApp::closeRequested);

    // The buttons are found by object name, so renaming "copyDetails" or "close" in the screen
    // must be followed here.
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("copyDetails")), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), failure.details());
    // Copying leaves the screen open, so the single request counted below comes from the close
    // button.
    EXPECT_EQ(closing.count(), 0);

    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    EXPECT_EQ(closing.count(), 1);
}
