#include "features/backup/data/backup_service.h"

#include "features/backup/data/backup_files.h"
#include "features/backup/data/backup_index.h"
#include "features/backup/data/restore_identity.h"

#include "core/database/app_database.h"
#include "core/database/app_settings.h"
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
#include "core/platform/computer_name.h"
#include "core/platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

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
        // Another program's lock: the opening says which.
        if ((error.extendedCode() & 0xff) == SQLITE_BUSY)
            throw;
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

// The note that a start applied a restore: which copy came back and where the state before it
// was kept, read once the database is open (settleAtStart) to say so on the first screen.
QString restoreDoneNote(const AppDirectories& directories)
{
    return QDir(directories.data()).filePath(QStringLiteral("restore.done"));
}

// The safety copy taken at start, just before a restore replaces the database: the live file
// with every committed change folded into it, registered by its card (the database is not open
// yet; the list takes the card at this start). Nothing when there is no live file.
std::optional<QString> takeSafetyCopy(const AppDirectories& directories, const std::optional<QString>& keyText)
{
    const QString database = directories.databaseFile();
    if (!QFileInfo(database).isFile())
        return std::nullopt;
    if (keyText) {
        // A file that does not open with the key is still copied as it stands: the restore may be
        // what mends it.
        try {
            DatabaseConnection connection([database] { return database; }, *keyText);
            connection.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } catch (const std::exception&) {
        }
    }
    const QString folder = directories.backups();
    BackupFiles::ensurePrivateFolder(folder);
    BackupFiles::removeLeftovers(folder);
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = BackupFiles::freeName(folder, QStringLiteral("ostrel-"), now);
    const QString partial = path + BackupFiles::partialSuffix;
    try {
        BackupFiles::copyInto(database, partial);
        Backup row;
        row.id = newId();
        row.backupType = QStringLiteral("pre_restore");
        row.filePath = path;
        row.fileSize = QFileInfo(partial).size();
        row.checksum = BackupFiles::sha256Of(partial);
        const QDateTime utc = now.toUTC();
        row.createdAt = utc.addMSecs(-utc.time().msec());
        row.status = QStringLiteral("completed");
        BackupIndex::writeCard(row);
        BackupFiles::renameOver(partial, path);
    } catch (...) {
        QFile::remove(partial);
        QFile::remove(BackupIndex::cardOf(path));
        throw;
    }
    return path;
}

} // namespace

Backup BackupService::copyRow(const AppSession* session, const QString& path, const QString& kind) const
{
    const QDateTime at = m_clock.now();
    Backup row;
    row.id = newId();
    row.establishmentId = session ? std::optional<QString>(session->establishment.id) : std::nullopt;
    row.deviceId = session ? std::optional<QString>(session->deviceId) : std::nullopt;
    row.backupType = kind;
    row.filePath = path;
    row.fileSize = QFileInfo(path).size();
    row.checksum = BackupFiles::sha256Of(path);
    // Whole seconds in UTC, as the column's default writes them.
    const QDateTime utc = at.toUTC();
    row.createdAt = utc.addMSecs(-utc.time().msec());
    row.status = QStringLiteral("completed");
    return row;
}

QString BackupService::restoreMarker(const AppDirectories& directories)
{
    return QDir(directories.data()).filePath(QStringLiteral("restore.pending"));
}

void BackupService::applyPendingRestore(const AppDirectories& directories, const std::optional<QString>& keyText)
{
    const QString marker = restoreMarker(directories);
    QFile file(marker);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Impossible de lire le fichier « %1 ».").arg(shown(marker)), marker);
    const QString content = QString::fromUtf8(file.readAll());
    file.close();
    // The path, then on a line of its own the word of a copy that this computer takes over.
    const qsizetype lineEnd = content.indexOf(QLatin1Char('\n'));
    QString copy = lineEnd < 0 ? content : content.left(lineEnd);
    // A marker written before the folders moved names the copy in the old place.
    if (!copy.isEmpty() && !QFileInfo(copy).isFile())
        copy = BackupIndex::fileIn(directories.backups(), copy);
    const bool takesOver = lineEnd >= 0 && content.mid(lineEnd + 1).trimmed() == takeOverWord();

    if (!copy.isEmpty() && QFileInfo(copy).isFile()) {
        // This computer's identity is noted before its database goes (see RestoreIdentity).
        if (keyText)
            RestoreIdentity::capture(directories, *keyText, takesOver);
        // The state before the restore, with all that was typed since it was chosen, is copied
        // first; a start interrupted after that copy does not copy the restored file again.
        const QString done = restoreDoneNote(directories);
        if (!QFileInfo(done).isFile()) {
            const std::optional<QString> safety = takeSafetyCopy(directories, keyText);
            nlohmann::ordered_json note = { { "restored", QFileInfo(copy).fileName().toStdString() },
                                            { "safety", safety ? safety->toStdString() : std::string() } };
            BackupFiles::writeWhole(done, QByteArray::fromStdString(note.dump()));
        }
        const QString database = directories.databaseFile();
        // The copy goes in beside the live file first; the old journal files go before the
        // rename so that they are never read against the restored file.
        const QString incoming = database + QStringLiteral(".restauration");
        copyBeside(copy, incoming);
        BackupFiles::removeIfPresent(database + QStringLiteral("-wal"));
        BackupFiles::removeIfPresent(database + QStringLiteral("-shm"));
        renameOver(incoming, database);
    }
    // Only once the restored file and its folder are on the disk.
    BackupFiles::removeIfPresent(marker);
}

BackupService::StartSettling BackupService::settleAtStart(AppDatabase& database, const AppDirectories& directories)
{
    StartSettling outcome;
    outcome.restored = RestoreIdentity::finish(database, directories, &outcome.setAside);
    if (!outcome.restored)
        outcome.setAside = BackupIndex::settle(database, directories.backups(), /*rebuild=*/false);
    if (!outcome.setAside.isEmpty())
        AppSettings(database).write(setAsideKey, BackupIndex::setAsideNotice(outcome.setAside));
    const QString done = restoreDoneNote(directories);
    if (QFileInfo(done).isFile()) {
        QFile file(done);
        nlohmann::json note = file.open(QIODevice::ReadOnly)
                                  ? nlohmann::json::parse(file.readAll().toStdString(), nullptr, false)
                                  : nlohmann::json();
        file.close();
        const auto text = [&note](const char* key) {
            return note.is_object() && note.contains(key) && note[key].is_string()
                       ? QString::fromStdString(note[key].get<std::string>())
                       : QString();
        };
        outcome.restoredCopy = text("restored");
        outcome.safetyCopy = text("safety");
        // The names, not the sentence: it is said in the language of the screen that shows it.
        const nlohmann::ordered_json kept = { { "restored", outcome.restoredCopy.toStdString() },
                                              { "safety", outcome.safetyCopy.toStdString() } };
        AppSettings(database).write(restoredKey, QString::fromStdString(kept.dump()));
        BackupFiles::removeIfPresent(done);
    }
    return outcome;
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
    // from its first byte; it takes its backup name only once the copy has completed, its card
    // written just before (see BackupIndex).
    BackupFiles::createPrivateFile(partial);
    Backup row;
    try {
        copyThroughConnection(m_database.connection(), ownKeyText(), partial);
        row = copyRow(session, partial, kind);
        row.filePath = path;
        BackupIndex::writeCard(row);
        BackupFiles::renameOver(partial, path);
    } catch (...) {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        QFile::remove(BackupIndex::cardOf(path));
        throw;
    }
    return registerAudited(session, row, QStringLiteral("backup"), std::nullopt);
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
    const Backup row = copyRow(session, path, kind);
    BackupIndex::writeCard(row);
    return resolved(m_database.backups().insertReturning(companionOf(row)));
}

BackupsCompanion BackupService::companionOf(const Backup& row)
{
    BackupsCompanion companion =
        BackupsCompanion::insert(row.id, row.backupType, BackupIndex::storedName(row.filePath), row.status);
    companion.establishmentId = row.establishmentId;
    companion.deviceId = row.deviceId;
    companion.fileSize = row.fileSize;
    companion.checksum = row.checksum;
    companion.createdAt = row.createdAt;
    return companion;
}

Backup BackupService::registerAudited(const AppSession* session, const Backup& copy, const QString& action,
                                      const std::optional<nlohmann::ordered_json>& newValues)
{
    try {
        return m_database.transaction([&] {
            Backup row = resolved(m_database.backups().insertReturning(companionOf(copy)));
            if (session)
                m_logger.log(*session, action, QStringLiteral("backup"), { .entityId = row.id, .newValues = newValues });
            return row;
        });
    } catch (...) {
        // No row: the copy goes, so that nothing unlisted stays under a backup name.
        QFile::remove(BackupIndex::cardOf(copy.filePath));
        QFile::remove(copy.filePath);
        throw;
    }
}

QString BackupService::fileOf(const Backup& row) const
{
    return BackupIndex::fileIn(m_directories.backups(), row.filePath);
}

Backup BackupService::resolved(Backup row) const
{
    row.filePath = fileOf(row);
    return row;
}

bool BackupService::verify(const Backup& row) const
{
    const QString file = fileOf(row);
    if (!row.checksum || !QFileInfo(file).isFile())
        return false;
    try {
        return BackupFiles::sha256Of(file) == *row.checksum;
    } catch (const FileSystemError&) {
        return false;
    }
}

void BackupService::scheduleRestore(const AppSession& session, const Backup& row, bool takesOver)
{
    session.require(QStringLiteral("backup.validate"));
    // The safety copy is taken at the next start, in this person's name.
    session.require(QStringLiteral("backup.create"));
    if (!verify(row))
        throw BusinessException(tr(QStringLiteral("Sauvegarde introuvable ou altérée.")));

    // Written whole beside the marker and renamed over it: never left truncated.
    QString content = fileOf(row);
    if (takesOver)
        content += QLatin1Char('\n') + takeOverWord();
    BackupFiles::writeWhole(restoreMarker(m_directories), content.toUtf8());
}

QString BackupService::restoredNotice(const QString& restoredCopy, const QString& safetyCopy)
{
    if (safetyCopy.isEmpty())
        return tr(QStringLiteral("Sauvegarde « {a} » restaurée."), { { QStringLiteral("a"), restoredCopy } });
    return tr(QStringLiteral("Sauvegarde « {a} » restaurée. L'état d'avant la restauration est gardé dans la copie de "
                             "sécurité « {b} »."),
              { { QStringLiteral("a"), restoredCopy }, { QStringLiteral("b"), QDir::toNativeSeparators(safetyCopy) } });
}

std::optional<QString> BackupService::restoredNoticeOf(AppDatabase& database)
{
    const std::optional<QString> kept = AppSettings(database).read(restoredKey);
    if (!kept || kept->isEmpty())
        return std::nullopt;
    const nlohmann::json note = nlohmann::json::parse(kept->toStdString(), nullptr, false);
    const auto text = [&note](const char* key) {
        return note.is_object() && note.contains(key) && note[key].is_string()
                   ? QString::fromStdString(note[key].get<std::string>())
                   : QString();
    };
    if (text("restored").isEmpty())
        return std::nullopt;
    return restoredNotice(text("restored"), text("safety"));
}

std::optional<QString> BackupService::pendingRestore(const AppDirectories& directories)
{
    QFile file(restoreMarker(directories));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString content = QString::fromUtf8(file.readAll());
    const qsizetype lineEnd = content.indexOf(QLatin1Char('\n'));
    const QString copy = lineEnd < 0 ? content : content.left(lineEnd);
    if (copy.isEmpty())
        return std::nullopt;
    return copy;
}

std::optional<QString> BackupService::otherComputerOf(const Backup& row)
{
    try {
        SqliteHandle copy = openEncrypted(fileOf(row), ownKeyText(), /*readOnly=*/true);
        sqlite3_stmt* statement = nullptr;
        std::optional<std::pair<QString, QString>> origin;
        if (sqlite3_prepare_v2(copy.get(), "SELECT id, device_name, short_code FROM devices WHERE is_current = 1 LIMIT 1", -1,
                               &statement, nullptr)
                == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW) {
            const auto text = [statement](int column) {
                return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
            };
            origin = std::pair(text(0), shownComputerName(text(1), text(2)));
        }
        sqlite3_finalize(statement);
        if (!origin)
            return std::nullopt;
        const QVariant own = m_database.connection().selectValue(QStringLiteral("SELECT id FROM devices WHERE is_current = 1"));
        if (own.isValid() && own.toString() == origin->first)
            return std::nullopt;
        return origin->second;
    } catch (const std::exception&) {
        return std::nullopt;
    }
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

std::vector<Backup> BackupService::rowsOf(const WatchedQuery& query) const
{
    std::vector<Backup> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        rows.push_back(resolved(Backup::fromRow(row)));
    return rows;
}
