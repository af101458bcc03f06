// Copies and restores that survive the death of their process at any point: a child program
// makes a copy, or starts with a restore pending, under strace, which kills it with SIGKILL at
// its n-th call of fsync (or of rename), n = 1, 2 … until the child gets through. After each
// kill the live database opens whole, and once started again the backups list shows every
// complete copy and no partial one; a restore is carried through by the next start. strace's
// own record of a copy shows each rename preceded by a sync of the file and followed by one of
// its folder.

#include "backup_fixture.h"

#include "features/backup/data/backup_index.h"

#include "core/database/database_key_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));

enum class Outcome { killed, finished, failed };

// Runs the child under strace, killed at the `when`-th call of one of `calls`.
Outcome runChild(const QStringList& childArguments, const QString& calls, int when)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(strace, QStringList { QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                      QStringLiteral("-e"), QStringLiteral("trace=") + calls, QStringLiteral("-e"),
                                      QStringLiteral("inject=%1:signal=KILL:when=%2").arg(calls).arg(when),
                                      QStringLiteral(BACKUP_COPY_CHILD) }
                        + childArguments);
    if (!child.waitForFinished(120000))
        return Outcome::failed;
    if (child.exitStatus() == QProcess::CrashExit || child.exitCode() == 128 + 9)
        return Outcome::killed;
    return child.exitCode() == 0 ? Outcome::finished : Outcome::failed;
}

void copyFolder(const QString& from, const QString& to)
{
    QDirIterator files(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(file));
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(file, target)) << file.toStdString();
    }
}

// strace counts each call apart: the two syncs are passes of their own.
const std::vector<const char*> killPoints = { "fsync", "fdatasync", "rename,renameat,renameat2" };

} // namespace

class DurableCopyTest : public BackupFixture
{
protected:
    void SetUp() override
    {
        BackupFixture::SetUp();
        if (strace.isEmpty())
            GTEST_SKIP() << "strace is not installed (scripts/ostrel installs it)";
    }

    QStringList childArguments(const QString& mode) const
    {
        return { directories().root(), QString::fromLatin1(key), mode };
    }

    // The database after a kill: it opens, its pages are whole; then, started again, the list
    // holds exactly the folder's complete copies.
    void expectSoundAndListed(const std::string& where)
    {
        m_database = openDatabase();
        EXPECT_EQ(m_database->customSelect(QStringLiteral("PRAGMA integrity_check")).front().at(0).toString(), QStringLiteral("ok"))
            << where;
        BackupService::settleAtStart(*m_database, directories());
        m_service = std::make_unique<BackupService>(*m_database, directories(), QString::fromLatin1(key));
        QStringList listed;
        for (const Backup& row : m_database->backups().select()) {
            EXPECT_TRUE(m_service->verify(row)) << where << " " << row.filePath.toStdString();
            listed.append(QFileInfo(row.filePath).fileName());
        }
        listed.sort();
        QStringList copies = QDir(backupsFolder()).entryList({ QStringLiteral("ostrel-*.sqlite") }, QDir::Files, QDir::Name);
        copies.removeIf([](const QString& name) { return name.startsWith(QLatin1String("ostrel-avant-migration-")); });
        EXPECT_EQ(listed, copies) << where;
        m_service.reset();
        m_database.reset();
    }

    // The number of kills before the copy got through.
    int killCopyAtEach(const char* calls)
    {
        m_service.reset();
        m_database.reset();
        for (int when = 1; when <= 40; ++when) {
            const Outcome outcome = runChild(childArguments(QStringLiteral("copy")), QString::fromLatin1(calls), when);
            EXPECT_NE(outcome, Outcome::failed) << calls << " " << when;
            if (outcome == Outcome::failed)
                return 0;
            expectSoundAndListed(std::string(calls) + " #" + std::to_string(when));
            if (outcome == Outcome::finished)
                return when - 1;
        }
        ADD_FAILURE() << "the copy never got through";
        return 0;
    }
};

TEST_F(DurableCopyTest, AKillAtAnySyncOrRenameOfACopyLeavesTheDatabaseWholeAndEveryCompleteCopyListed)
{
    service().create(&m_session);
    int kills = 0;
    for (const char* calls : killPoints)
        kills += killCopyAtEach(calls);
    // The file's sync, the card's, both renames, the folders' syncs and the row's commit at least.
    EXPECT_GE(kills, 7);
}

TEST_F(DurableCopyTest, AKillAtAnySyncOrRenameOfARestoreIsCarriedThroughByTheNextStart)
{
    // The shop's name before the copy, changed after it: the restore brings the first back.
    const QString shop = m_session.organization.id;
    m_database->customStatement(QStringLiteral("UPDATE organizations SET name = 'Avant' WHERE id = ?"), { shop });
    const Backup copy = service().create(&m_session);
    m_database->customStatement(QStringLiteral("UPDATE organizations SET name = 'Après' WHERE id = ?"), { shop });
    service().scheduleRestore(m_session, copy);
    m_service.reset();
    m_database.reset();
    QTemporaryDir prepared;
    copyFolder(directories().root(), prepared.path());
    const QString keyText = DatabaseKeyStore(directories()).keyTextFor(QString::fromLatin1(key));

    for (const char* calls : killPoints) {
        for (int when = 1; when <= 40; ++when) {
            const std::string where = std::string(calls) + " #" + std::to_string(when);
            QDir(directories().data()).removeRecursively();
            QDir(backupsFolder()).removeRecursively();
            copyFolder(prepared.path(), directories().root());
            const Outcome outcome = runChild(childArguments(QStringLiteral("restore")), QString::fromLatin1(calls), when);
            ASSERT_NE(outcome, Outcome::failed) << where;

            // The next start.
            BackupService::applyPendingRestore(directories(), keyText);
            m_database = openDatabase();
            BackupService::settleAtStart(*m_database, directories());
            EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT name FROM organizations WHERE id = ?"), { shop }),
                      QVariant(QStringLiteral("Avant")))
                << where;
            EXPECT_FALSE(QFile::exists(marker())) << where;
            m_database.reset();
            expectSoundAndListed(where);
            if (outcome == Outcome::finished)
                break;
            ASSERT_LT(when, 40) << "the restore never got through";
        }
    }
}

TEST_F(DurableCopyTest, EveryRenameIsPrecededByASyncOfTheFileAndFollowedByOneOfItsFolder)
{
    m_service.reset();
    m_database.reset();
    const QString log = pathOf(QStringLiteral("appels.txt"));
    QProcess child;
    child.start(strace, QStringList { QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-y"), QStringLiteral("-o"), log,
                                      QStringLiteral("-e"), QStringLiteral("trace=fsync,fdatasync,rename,renameat,renameat2"),
                                      QStringLiteral(BACKUP_COPY_CHILD) }
                        + childArguments(QStringLiteral("copy")));
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitCode(), 0);

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QRegularExpression synced(QStringLiteral(R"(f(?:data)?sync\(\d+<([^>]*)>\) = 0)"));
    const QRegularExpression renamed(QStringLiteral(R"re(rename(?:at2?)?\((?:AT_FDCWD(?:<[^>]*>)?, )?"([^"]*)", (?:AT_FDCWD(?:<[^>]*>)?, )?"([^"]*)".*= 0)re"));
    QStringList syncedPaths;
    int renames = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (const QRegularExpressionMatch match = synced.match(lines.at(i)); match.hasMatch()) {
            syncedPaths.append(match.captured(1));
            continue;
        }
        const QRegularExpressionMatch match = renamed.match(lines.at(i));
        if (!match.hasMatch())
            continue;
        ++renames;
        const QString from = QFileInfo(match.captured(1)).absoluteFilePath();
        const QString folder = QFileInfo(match.captured(2)).absolutePath();
        EXPECT_TRUE(syncedPaths.contains(from)) << "no sync of " << from.toStdString() << " before its rename";
        bool folderSynced = false;
        for (int j = i + 1; j < lines.size() && !folderSynced; ++j)
            if (const QRegularExpressionMatch after = synced.match(lines.at(j)); after.hasMatch())
                folderSynced = after.captured(1) == folder;
        EXPECT_TRUE(folderSynced) << "no sync of " << folder.toStdString() << " after the rename";
    }
    // The card, then the copy.
    EXPECT_EQ(renames, 2);
}
