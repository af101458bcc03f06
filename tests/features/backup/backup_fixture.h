#pragma once

// A computer with its encrypted database, a signed-in session holding the three backup rights,
// the backup service over them, and what tests need to look at copies: the backups folder's
// listing, file modes, and whole-database digests.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/backup/data/backup_service.h"

#include "core/database/app_database.h"
#include "core/security/app_session.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <utility>
#include <vector>

inline const QSet<QString> allBackupRights = { QStringLiteral("backup.view"), QStringLiteral("backup.create"),
                                               QStringLiteral("backup.validate") };

// Per table: its row count and the SHA-256 of every row in primary-key order.
using TableDigests = std::map<QString, std::pair<qint64, QString>>;
TableDigests tableDigests(AppDatabase& database);

// The names in `folder`, sorted.
QStringList listing(const QString& folder);

// The file's permission bits (e.g. 0600).
int modeOf(const QString& path);

// Flips one byte of the file at `offset`.
void damageByte(const QString& path, qint64 offset);

// Two triggers as the build before the last changes made them (their conditions have changed
// since, and every opening makes them again): name and statement.
struct EarlierDefinition {
    QString name;
    QString sql;
};
const std::vector<EarlierDefinition>& earlierBuildTriggers();
// Puts those definitions in place of today's in the database of `database`.
void giveEarlierBuildTriggers(AppDatabase& database);
// The statement of each trigger, view and index, by name.
std::map<QString, QString> schemaObjects(AppDatabase& database);

// A plain (unencrypted) database file at `path` holding one table `name`.
void writePlainDatabase(const QString& path, const QString& tableName);

class BackupFixture : public DatabaseTest
{
protected:
    void SetUp() override;

    BackupService& service() { return *m_service; }
    QString backupsFolder() const { return directories().backups(); }
    QString marker() const { return BackupService::restoreMarker(directories()); }

    // A second computer's copy: a database of its own, under `otherKey`, holding one organisation
    // "Autre poste", copied with VACUUM INTO to `name` in the test's folder.
    QString otherComputerCopy(const QString& name);

    static constexpr const char* otherKey = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

    AppSession m_session;
    std::unique_ptr<BackupService> m_service;
};
