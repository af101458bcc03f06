// A copy interrupted by the death of its process (SIGKILL while "VACUUM INTO" writes) leaves the
// live database intact, no file under a backup name and no row; the next copy clears what is left.

#include "backup_fixture.h"

#include "core/database/watched_query.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <signal.h>

namespace {

// Rows of every table, by table.
std::map<QString, qint64> rowCounts(AppDatabase& database)
{
    std::map<QString, qint64> counts;
    for (const auto& [table, digest] : tableDigests(database))
        counts[table] = digest.first;
    return counts;
}

// The size of the copy being written, 0 while there is none.
qint64 partialSize(const QString& folder)
{
    for (const QFileInfo& file : QDir(folder).entryInfoList({ QStringLiteral("*.partiel") }, QDir::Files))
        return file.size();
    return 0;
}

} // namespace

class InterruptedCopyTest : public BackupFixture
{
};

TEST_F(InterruptedCopyTest, AKilledCopyLeavesTheDatabaseWholeAndNoBackup)
{
    // Some 100 MB that the engine needs a moment to copy.
    m_database->customStatement(QStringLiteral("CREATE TABLE remplissage (octets BLOB)"));
    m_database->customStatement(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 25000) "
        "INSERT INTO remplissage SELECT randomblob(4000) FROM n"));
    const std::map<QString, qint64> before = rowCounts(*m_database);
    m_service.reset();
    m_database.reset();

    QProcess child;
    child.start(QStringLiteral(BACKUP_COPY_CHILD), { directories().root(), QString::fromLatin1(key) });
    ASSERT_TRUE(child.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (partialSize(backupsFolder()) < 8 * 1024 * 1024 && child.state() == QProcess::Running && waited.elapsed() < 60000)
        QThread::msleep(2);
    ASSERT_EQ(child.state(), QProcess::Running) << "the copy ended before it could be interrupted";
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());

    m_database = openDatabase();
    EXPECT_EQ(m_database->customSelect(QStringLiteral("PRAGMA integrity_check")).front().at(0).toString(), QStringLiteral("ok"));
    EXPECT_EQ(rowCounts(*m_database), before);
    for (const QString& name : listing(backupsFolder()))
        EXPECT_TRUE(name.contains(QStringLiteral(".sqlite.partiel"))) << name.toStdString();
    EXPECT_EQ(m_database->backups().select().size(), 0u);

    m_service = std::make_unique<BackupService>(*m_database, directories(), QString::fromLatin1(key));
    const Backup next = m_service->create(&m_session);
    EXPECT_TRUE(m_service->verify(next));
    EXPECT_EQ(listing(backupsFolder()), QStringList { QFileInfo(next.filePath).fileName() });
}
