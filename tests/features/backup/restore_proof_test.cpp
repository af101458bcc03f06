// A shop that loses its computer gets its data back on a new one: a copy made on computer A,
// imported on a fresh computer B with A's recovery key (or fetched from the online account),
// scheduled, and applied by B's next start, which runs the real start-up sequence.

#include "backup_fixture.h"

#include "support/fixtures/onboarding_test.h"
#include "support/fixtures/startup_fixture.h"
#include "support/loopback/loopback_account_server.h"
#include "support/wait.h"

#include "features/auth/data/auth_service.h"
#include "features/backup/data/cloud_service.h"

#include "core/database/app_settings.h"
#include "core/database/database_key_store.h"
#include "core/database/encrypted_file.h"
#include "core/database/open_database_connection.h"
#include "core/database/sync_queue_writer.h"
#include "core/providers/app_context.h"
#include "core/security/password_hasher.h"
#include "core/synchronization/http_sync_api.h"
#include "core/synchronization/sync_service.h"

#include <QDir>
#include <QFile>

namespace {

constexpr char keyOfA[] = "aaaaaaaa0123456789abcdef0123456789abcdef0123456789abcdef01234567";
constexpr char keyOfB[] = "bbbbbbbb0123456789abcdef0123456789abcdef0123456789abcdef01234567";

const QString email = QStringLiteral("awa@boutique-awa.cm");
const QString password = QStringLiteral("Compte-en-ligne-42");

// The wizard's answers of the onboarding fixture.
struct WizardAnswers : OnboardingTest {
    using OnboardingTest::wizardRequest;
};

// A's recovery key as someone types it back: lower case, blanks and line breaks between groups.
QString typedBack(const QString& key)
{
    QString typed = DatabaseKeyStore::formatRecovery(key).toLower();
    typed.replace(QStringLiteral("-"), QStringLiteral("  \n"));
    return QStringLiteral(" ") + typed + QStringLiteral("\n");
}

} // namespace

class RestoreProofTest : public StartupTest
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        directories().ensureCreated();
        DatabaseKeyStore(directories()).write(QString::fromLatin1(keyOfB));
        m_folderA = AppDirectories(pathOf(QStringLiteral("poste-a")));
        m_folderA->ensureCreated();
        m_a = std::make_unique<AppDatabase>(openDatabaseConnection(*m_folderA, QString::fromLatin1(keyOfA)));
        ReferenceDataSeeder(*m_a, m_registry).run();
        SetupService(*m_a, m_registry, PasswordHasher(4), SystemClock {}, SyncQueueWriter(*m_a))
            .setup(WizardAnswers::wizardRequest());
        m_sessionA = AuthService(*m_a, m_registry, PasswordHasher(4)).login(QStringLiteral("awa.admin"), QStringLiteral("secret123"));
        m_backupsA = std::make_unique<BackupService>(*m_a, *m_folderA, QString::fromLatin1(keyOfA));
    }

    AppContext& b() { return *m_host->context(); }

    // B started afresh, restarted after the restore: its database must be A's, but for the
    // backups list (B's own folder) and the tables of B's identity when B keeps its own.
    void expectBHoldsAsRows(TableDigests digestsOfA, const QStringList& keptByB = {})
    {
        m_host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        start();
        ASSERT_NE(m_host->context(), nullptr);
        // A computer linked to an account synchronises first, on its own screen, then opens.
        EXPECT_TRUE(waitUntil([this] { return qobject_cast<OstrelApp*>(m_host->root()) != nullptr; }));
        EXPECT_FALSE(QFile::exists(BackupService::restoreMarker(directories())));
        EXPECT_EQ(digestsOfA.at(QStringLiteral("organizations")).first, 1);
        // The first screen says which copy came back; once that is seen, the database is A's.
        EXPECT_TRUE(BackupService::restoredNoticeOf(b().database()).has_value());
        AppSettings(b().database()).remove(BackupService::restoredKey);
        TableDigests digestsOfB = tableDigests(b().database());
        for (const QString& table : keptByB + QStringList { QStringLiteral("backups") }) {
            digestsOfA.erase(table);
            digestsOfB.erase(table);
        }
        EXPECT_EQ(digestsOfB, digestsOfA);
        // B's database opens with B's own key.
        EXPECT_NO_THROW(openEncrypted(directories().databaseFile(), QString::fromLatin1(keyOfB), true));
        EXPECT_THROW(openEncrypted(directories().databaseFile(), QString::fromLatin1(keyOfA), true), WrongDatabaseKey);
    }

    const ModuleRegistry m_registry = buildModuleRegistry();
    std::optional<AppDirectories> m_folderA;
    std::unique_ptr<AppDatabase> m_a;
    AppSession m_sessionA;
    std::unique_ptr<BackupService> m_backupsA;
};

TEST_F(RestoreProofTest, ALocalCopyOfAnotherComputerIsRestoredWithItsRecoveryKey)
{
    const TableDigests digestsOfA = tableDigests(*m_a);
    const Backup copy = m_backupsA->create(&m_sessionA);
    // On A itself the copy imports and schedules without a key.
    m_backupsA->scheduleRestore(m_sessionA, m_backupsA->importFile(m_sessionA, copy.filePath, std::nullopt));

    start();
    const AppSession sessionB = seedSession(b().database(), QStringLiteral("Administrateur"), allBackupRights);
    BackupService& backupsB = b().service<BackupService>();
    EXPECT_EQ(businessRefusalOf([&] { backupsB.importFile(sessionB, copy.filePath, std::nullopt); }),
              QStringLiteral("Cette sauvegarde ne s'ouvre pas avec la clé de cet ordinateur : si elle vient d'un autre "
                             "ordinateur, saisissez sa clé de secours."));
    const Backup imported = backupsB.importFile(sessionB, copy.filePath, typedBack(QString::fromLatin1(keyOfA)));
    backupsB.scheduleRestore(sessionB, imported);

    expectBHoldsAsRows(digestsOfA);
}

TEST_F(RestoreProofTest, AnOnlineBackupOfAnotherComputerIsRestoredThroughTheAccount)
{
    LoopbackAccountServer server;
    server.addAccount(email, password, QStringLiteral("Boutique Awa SARL"));
    SyncService syncA(*m_a);
    syncA.connect(email, password, server.origin());
    syncA.syncNow();
    CloudService cloudA(*m_a, syncA, *m_backupsA, httpSyncApiFactory());

    const TableDigests digestsOfA = tableDigests(*m_a);
    cloudA.backupNow(&m_sessionA);

    start();
    b().service<SyncService>().joinAccount(QStringLiteral("Caisse 2"), email, password, server.origin());
    const AppSession sessionB = b().service<AuthService>().login(QStringLiteral("awa.admin"), QStringLiteral("secret123"));
    CloudService& cloudB = b().service<CloudService>();
    const CloudBackups listed = cloudB.list();
    ASSERT_EQ(listed.backups.size(), 1u);
    cloudB.restore(sessionB, listed.backups.front(), typedBack(QString::fromLatin1(keyOfA)));
    EXPECT_EQ(listing(CloudService::downloadFolder()), QStringList());

    // B, linked to the account under its own name, stays itself: its computer row, link and
    // counters are kept.
    expectBHoldsAsRows(digestsOfA, { QStringLiteral("devices"), QStringLiteral("app_settings"),
                                     QStringLiteral("document_sequences"), QStringLiteral("sync_cursors"),
                                     QStringLiteral("sync_queue") });
    EXPECT_EQ(b().database().connection().selectValue(QStringLiteral("SELECT device_name FROM devices WHERE is_current = 1")),
              QVariant(QStringLiteral("Caisse 2")));
}

TEST_F(RestoreProofTest, CopiesMadeBeforeAnUpdateAreRestoredWithThisBuildsObjects)
{
    // A's database as the build before the last changes left it: the triggers that every opening
    // makes again still hold their earlier conditions.
    const std::map<QString, QString> today = schemaObjects(*m_a);
    giveEarlierBuildTriggers(*m_a);
    ASSERT_NE(schemaObjects(*m_a), today);

    LoopbackAccountServer server;
    server.addAccount(email, password, QStringLiteral("Boutique Awa SARL"));
    SyncService syncA(*m_a);
    syncA.connect(email, password, server.origin());
    syncA.syncNow();
    CloudService cloudA(*m_a, syncA, *m_backupsA, httpSyncApiFactory());
    cloudA.backupNow(&m_sessionA);
    const Backup local = m_backupsA->create(&m_sessionA);

    start();
    b().service<SyncService>().joinAccount(QStringLiteral("Caisse 2"), email, password, server.origin());
    const AppSession sessionB = b().service<AuthService>().login(QStringLiteral("awa.admin"), QStringLiteral("secret123"));
    // The local copy and the online one both go in.
    EXPECT_NO_THROW(b().service<BackupService>().importFile(sessionB, local.filePath, typedBack(QString::fromLatin1(keyOfA))));
    CloudService& cloudB = b().service<CloudService>();
    const CloudBackups listed = cloudB.list();
    ASSERT_EQ(listed.backups.size(), 1u);
    cloudB.restore(sessionB, listed.backups.front(), typedBack(QString::fromLatin1(keyOfA)));
    ASSERT_TRUE(QFile::exists(BackupService::restoreMarker(directories())));

    m_host.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    start();
    ASSERT_NE(m_host->context(), nullptr);
    EXPECT_TRUE(waitUntil([this] { return qobject_cast<OstrelApp*>(m_host->root()) != nullptr; }));
    EXPECT_FALSE(QFile::exists(BackupService::restoreMarker(directories())));
    EXPECT_EQ(schemaObjects(b().database()), today);
}
