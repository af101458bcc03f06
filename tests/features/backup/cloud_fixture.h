#pragma once

// Two computers of one business linked through the stand-in account server: A set up by the
// wizard and connected, B joined to the same account. Each has its own folder, key, encrypted
// database, engine, backup service and online storage.

#include "core/synchronization/sync_engine_test.h"

#include "features/backup/data/backup_service.h"
#include "features/backup/data/cloud_service.h"

#include <QTemporaryDir>

#include <memory>

class CloudFixture : public SyncEngineTest
{
protected:
    void SetUp() override;

    // A is set up and connected; B joins the account and pulls A's data (`linkSecond`).
    void linkBoth();
    void linkSecond();

    CloudService& cloud() { return *m_cloud; }
    CloudService& secondCloud() { return *m_secondCloud; }
    BackupService& backups() { return *m_backups; }
    BackupService& secondBackups() { return *m_secondBackups; }
    AppDirectories secondDirectories() const { return AppDirectories(m_secondFolder.path()); }
    // The administrator's session on A and on B (the same user, each computer's own device).
    AppSession sessionA();
    AppSession sessionB();

    static constexpr const char* secondKey = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

    QString m_adminId;
    QTemporaryDir m_secondFolder;
    std::unique_ptr<AppDatabase> m_second;
    std::unique_ptr<SyncService> m_secondSync;
    std::unique_ptr<BackupService> m_backups;
    std::unique_ptr<BackupService> m_secondBackups;
    std::unique_ptr<CloudService> m_cloud;
    std::unique_ptr<CloudService> m_secondCloud;
};
