/*
 * Checks what happens to the database file before it is opened: a restore left pending by a marker
 * file is applied, and a database of an older schema is copied ahead of its upgrade. The restore
 * tests start the host, change the data, shut the host down, write the marker by hand and start
 * again, then judge the outcome by the row count and the fate of the marker. The migration test
 * calls the copy function directly on files built at a chosen version. The key is stored before
 * any start, so that the hand-built files and the host's database share it.
 */
#include "support/fixtures/startup_fixture.h"

#include "core/database/app_database.h"
#include "core/database/database_key_store.h"
#include "core/database/encrypted_file.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/schema.h"
#include "core/database/schema_migration.h"
#include "core/providers/app_context.h"
#include "core/utils/ids.h"
#include "features/backup/data/backup_service.h"

#include <QFile>

namespace {

constexpr char testKey[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

void writeText(const QString& path, const QByteArray& content)
{
    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void. The
    // file is flushed and closed when `file` goes out of scope, which makes the marker whole
    // before the next start reads it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class BackupBeforeStartTest : public StartupTest
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        directories().ensureCreated();
        DatabaseKeyStore(directories()).write(QString::fromLatin1(testKey));
    }

    int organizationCount() const
    {
        return int(m_host->context()->database().customSelect(QStringLiteral("SELECT COUNT(*) FROM organizations")).front().at(0).toInt());
    }
};

TEST_F(BackupBeforeStartTest, APendingRestoreReplacesTheDatabaseBeforeItOpens)
{
    // A backup holding one organisation, then a live database without any.
    start();
    m_host->context()->database().organizations().insert(
        OrganizationsCompanion::insert(newId(), QStringLiteral("Sauvegardée"), QStringLiteral("XAF")));
    const QString backup = QDir(directories().backups()).filePath(QStringLiteral("copie.sqlite"));
    m_host->context()->database().customStatement(QStringLiteral("VACUUM INTO ?"), {backup});
    m_host->context()->database().customStatement(QStringLiteral("DELETE FROM organizations"));
    m_host.reset();
    // Delivers the pending deletions now, so that objects handed to deleteLater() during the
    // shutdown do not live on into the next start.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    writeText(BackupService::restoreMarker(directories()), backup.toUtf8());
    start();
    // The DELETE emptied the live table, so a count of 1 can only come from the copy; 0 would mean
    // that the old file was opened again.
    EXPECT_EQ(organizationCount(), 1);
    EXPECT_FALSE(QFile::exists(BackupService::restoreMarker(directories())));
    EXPECT_TRUE(QFile::exists(backup));
}

TEST_F(BackupBeforeStartTest, AMarkerNamingAMissingCopyIsRemovedAndChangesNothing)
{
    start();
    m_host->context()->database().organizations().insert(
        OrganizationsCompanion::insert(newId(), QStringLiteral("Vivante"), QStringLiteral("XAF")));
    m_host.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    writeText(BackupService::restoreMarker(directories()), pathOf(QStringLiteral("absente.sqlite")).toUtf8());
    start();
    EXPECT_EQ(organizationCount(), 1);
    EXPECT_FALSE(QFile::exists(BackupService::restoreMarker(directories())));
}

TEST_F(BackupBeforeStartTest, OnlyVersionsOneToTwelveAreCopiedBeforeTheUpgrade)
{
    EXPECT_EQ(BackupService::backupBeforeMigration(directories(), QString::fromLatin1(testKey)), std::nullopt);  // no file

    // 1 and 12 are the two ends of the accepted range. The file is removed each time, so that
    // version 12 is built on an empty place and not over the tables of version 1.
    for (const int version : {1, 12}) {
        QFile::remove(directories().databaseFile());
        SchemaMigration::createAsOf(*rawConnection(QString::fromLatin1(testKey)), version);
        const auto copy = BackupService::backupBeforeMigration(directories(), QString::fromLatin1(testKey));
        ASSERT_TRUE(copy) << version;
        EXPECT_TRUE(copy->endsWith(
            QStringLiteral("ostrel-avant-migration-v%1-vers-v%2.sqlite").arg(version).arg(Schema::currentVersion)));
        // The copy opens with the same key and holds the old version's tables.
        EXPECT_NO_THROW(openEncrypted(*copy, QString::fromLatin1(testKey), true));
    }

    start();  // upgrades to the current version
    m_host.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // An up-to-date database gives no copy, the same answer as a missing file. A key that does not
    // open the file throws instead, so it cannot be mistaken for "nothing to do".
    EXPECT_EQ(BackupService::backupBeforeMigration(directories(), QString::fromLatin1(testKey)), std::nullopt);
    EXPECT_THROW(BackupService::backupBeforeMigration(
                     directories(), QStringLiteral("fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210")),
                 WrongDatabaseKey);
}
