/*
 * Builds the second computer beside the one the base class prepares, and gives each its own backup
 * and online storage service. Nothing is linked in SetUp: a test calls linkBoth, or links step by
 * step. sessionA needs m_adminId, which comes from setUpComputer, and sessionB needs B to have
 * joined.
 */
#include "cloud_fixture.h"

#include "features/auth/data/auth_service.h"

#include "core/database/open_database_connection.h"
#include "core/security/password_hasher.h"

void CloudFixture::SetUp()
{
    SyncEngineTest::SetUp();
    ASSERT_TRUE(m_secondFolder.isValid());
    const AppDirectories second = secondDirectories();
    second.ensureCreated();
    m_second = std::make_unique<AppDatabase>(openDatabaseConnection(second, QString::fromLatin1(secondKey)));
    ReferenceDataSeeder(*m_second, m_registry).run();
    m_secondSync = std::make_unique<SyncService>(*m_second);

    m_backups = std::make_unique<BackupService>(*m_database, directories(), QString::fromLatin1(key));
    m_secondBackups = std::make_unique<BackupService>(*m_second, second, QString::fromLatin1(secondKey));
    m_cloud = std::make_unique<CloudService>(*m_database, service(), *m_backups, httpSyncApiFactory());
    m_secondCloud = std::make_unique<CloudService>(*m_second, *m_secondSync, *m_secondBackups, httpSyncApiFactory());
}

void CloudFixture::linkBoth()
{
    m_adminId = setUpComputer();
    connectComputer();
    // A syncs before B joins, so that what B pulls on joining, the administrator that sessionB
    // logs in with included, is already on the server.
    service().syncNow();
    linkSecond();
}

void CloudFixture::linkSecond()
{
    m_secondSync->joinAccount(QStringLiteral("Caisse 2"), accountEmail, accountPassword, m_server->origin());
}

AppSession CloudFixture::sessionA()
{
    return sessionFor(m_adminId);
}

AppSession CloudFixture::sessionB()
{
    return AuthService(*m_second, m_registry, PasswordHasher(4)).login(QStringLiteral("awa.admin"), QStringLiteral("secret123"));
}
