#include "features/backup/data/backup_service.h"

#include "features/backup/data/backup_files.h"

#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/database/database_key_store.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/database/database_error.h"
#include "core/database/encrypted_file.h"
#include "core/database/schema.h"
#include "core/errors/file_system_error.h"
#include "core/platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Copies `source` to `temporary`, a new private file beside `target` that is renamed over it
// afterwards, so that the target is always either as it was or the whole copy.
void copyBeside(const QString& source, const QString& temporary)
{
    BackupFiles::removeIfPresent(temporary);
    try {
        BackupFiles::copyInto(source, temporary);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
}

void renameOver(const QString& temporary, const QString& target)
{
    try {
        BackupFiles::renameOver(temporary, target);
    } catch (...) {
        QFile::remove(temporary);
        throw;
    }
}

// The file's schema version, read through `connection`: the first read decrypts page 1, so a key
// that does not fit shows here.
int userVersion(DatabaseConnection& connection, const QString& path)
{
    try {
        return connection.selectValue(QStringLiteral("PRAGMA user_version")).toInt();
    } catch (const DatabaseError& error) {
        if ((error.extendedCode() & 0xff) == SQLITE_NOTADB)
            throw WrongDatabaseKey();
        throw DatabaseFileError(QStringLiteral("Impossible de lire la version de la base : %1").arg(error.message()), path);
    }
}

// Copies the live database into `target` through the application's own connection, in bounded
// steps (DatabaseConnection::copyInto), so that the screens' and the tills' statements go on
// between steps instead of waiting for the whole copy. The target is written under the same key.
void copyThroughConnection(DatabaseConnection& connection, const QString& key, const QString& target)
{
    SqliteHandle copy = openEncrypted(target, key);
    try {
        connection.copyInto(copy.get());
    } catch (const DatabaseError& failure) {
        throw DatabaseFileError(QStringLiteral("Impossible de copier la base : %1").arg(QString::fromUtf8(failure.what())),
                                target);
    }
}

BackupsCompanion rowFor(const AppSession* session, const QString& path, const QString& kind, const QString& digest)
{
    BackupsCompanion row = BackupsCompanion::insert(newId(), kind, path, QStringLiteral("completed"));
    row.establishmentId = session ? std::optional<QString>(session->establishment.id) : std::nullopt;
    row.deviceId = session ? std::optional<QString>(session->deviceId) : std::nullopt;
    row.fileSize = QFileInfo(path).size();
    row.checksum = std::optional<QString>(digest);
    return row;
}

} // namespace

QString BackupService::restoreMarker(const AppDirectories& directories)
{
    return QDir(directories.data()).filePath(QStringLiteral("restore.pending"));
}

void BackupService::applyPendingRestore(const AppDirectories& directories)
{
    const QString marker = restoreMarker(directories);
    QFile file(marker);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Impossible de lire le fichier « %1 ».").arg(shown(marker)), marker);
    const QString copy = QString::fromUtf8(file.readAll());
    file.close();

    if (!copy.isEmpty() && QFileInfo(copy).isFile()) {
        const QString database = directories.databaseFile();
        // The copy goes in beside the live file first; the old journal files go before the
        // rename so that they are never read against the restored file.
        const QString incoming = database + QStringLiteral(".restauration");
        copyBeside(copy, incoming);
        BackupFiles::removeIfPresent(database + QStringLiteral("-wal"));
        BackupFiles::removeIfPresent(database + QStringLiteral("-shm"));
        renameOver(incoming, database);
    }
    BackupFiles::removeIfPresent(marker);
}

std::optional<QString> BackupService::backupBeforeMigration(const AppDirectories& directories, const QString& key)
{
    const QString database = directories.databaseFile();
    if (!QFileInfo(database).isFile())
        return std::nullopt;
    DatabaseConnection connection([database] { return database; }, DatabaseKeyStore(directories).keyTextFor(key));
    return backupBeforeMigration(directories, connection);
}

std::optional<QString> BackupService::backupBeforeMigration(const AppDirectories& directories, DatabaseConnection& connection)
{
    const QString database = directories.databaseFile();
    const int version = userVersion(connection, database);
    if (version <= 0 || version >= Schema::currentVersion)
        return std::nullopt;

    // Every committed change folded into the main file, which is then copied as it stands.
    try {
        connection.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } catch (const DatabaseError& error) {
        throw DatabaseFileError(QStringLiteral("Impossible de préparer la copie de la base : %1").arg(error.message()), database);
    }

    if (!QDir().mkpath(directories.backups()) || !PrivateFiles::restrictToOwner(directories.backups()))
        throw FileSystemError(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(shown(directories.backups())),
                              directories.backups());
    const QString target = QDir(directories.backups())
                               .filePath(QStringLiteral("ostrel-avant-migration-v%1-vers-v%2.sqlite")
                                             .arg(version)
                                             .arg(Schema::currentVersion));
    const QString temporary = target + QStringLiteral(".copie");
    copyBeside(database, temporary);
    renameOver(temporary, target);
    return target;
}

BackupService::BackupService(AppDatabase& database, AppDirectories directories, std::optional<QString> databaseKey,
                             SystemClock clock)
    : m_database(database)
    , m_directories(std::move(directories))
    , m_key(std::move(databaseKey))
    , m_clock(clock)
    , m_logger(database, clock)
{
}

Backup BackupService::create(const AppSession* session, const QString& kind)
{
    if (session)
        session->require(QStringLiteral("backup.create"));

    const std::lock_guard copying(m_copying);
    const QString folder = m_directories.backups();
    BackupFiles::ensurePrivateFolder(folder);
    BackupFiles::removeLeftovers(folder);
    const QString path = BackupFiles::freeName(folder, QStringLiteral("ostrel-"), m_clock.now());
    const QString partial = path + BackupFiles::partialSuffix;

    // The engine writes into an empty file made private first, so the copy is the user's alone
    // from its first byte; it takes its backup name only once the copy has completed.
    BackupFiles::createPrivateFile(partial);
    try {
        copyThroughConnection(m_database.connection(), ownKeyText(), partial);
        BackupFiles::renameOver(partial, path);
    } catch (...) {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        throw;
    }
    try {
        return registerAudited(session, path, kind, QStringLiteral("backup"), std::nullopt);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

QString BackupService::liveFile()
{
    for (const SqlRow& row : m_database.customSelect(QStringLiteral("PRAGMA database_list")))
        if (row.value(QStringLiteral("name")).toString() == QLatin1String("main"))
            return row.value(QStringLiteral("file")).toString();
    return m_directories.databaseFile();
}

Backup BackupService::_register(const AppSession* session, const QString& path, const QString& kind)
{
    return m_database.backups().insertReturning(rowFor(session, path, kind, BackupFiles::sha256Of(path)));
}

Backup BackupService::registerAudited(const AppSession* session, const QString& path, const QString& kind,
                                      const QString& action, const std::optional<nlohmann::ordered_json>& newValues)
{
    // The digest is read before the transaction opens, so the connection is not held meanwhile.
    const BackupsCompanion companion = rowFor(session, path, kind, BackupFiles::sha256Of(path));
    return m_database.transaction([&] {
        Backup row = m_database.backups().insertReturning(companion);
        if (session)
            m_logger.log(*session, action, QStringLiteral("backup"), { .entityId = row.id, .newValues = newValues });
        return row;
    });
}

bool BackupService::verify(const Backup& row) const
{
    if (!row.checksum || !QFileInfo(row.filePath).isFile())
        return false;
    try {
        return BackupFiles::sha256Of(row.filePath) == *row.checksum;
    } catch (const FileSystemError&) {
        return false;
    }
}

void BackupService::scheduleRestore(const AppSession& session, const Backup& row)
{
    session.require(QStringLiteral("backup.validate"));
    if (!verify(row))
        throw BusinessException(tr(QStringLiteral("Sauvegarde introuvable ou altérée.")));
    create(&session, QStringLiteral("pre_restore"));

    // Written whole beside the marker and renamed over it: never left truncated.
    const QString marker = restoreMarker(m_directories);
    QSaveFile file(marker);
    if (!file.open(QIODevice::WriteOnly) || file.write(row.filePath.toUtf8()) != row.filePath.toUtf8().size()
        || !file.commit())
        throw FileSystemError(QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(shown(marker)), marker);
}

QString BackupService::ownKeyText() const
{
    return m_key ? DatabaseKeyStore(m_directories).keyTextFor(*m_key) : QString();
}

std::optional<QString> BackupService::recoveryKey() const
{
    if (!m_key)
        return std::nullopt;
    return DatabaseKeyStore::formatRecovery(*m_key);
}

WatchedQuery* BackupService::watchBackups(QObject* parent) const
{
    // Copies of one second share their stored time: the later insertion comes first.
    return m_database.watch(QStringLiteral("SELECT * FROM backups ORDER BY julianday(created_at) DESC, rowid DESC"), {},
                            parent);
}

std::vector<Backup> BackupService::rowsOf(const WatchedQuery& query)
{
    std::vector<Backup> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        rows.push_back(Backup::fromRow(row));
    return rows;
}
