// The import of a backup file: copied privately, brought under this computer's key, checked, and
// only then given its backup name and its row.

#include "features/backup/data/backup_service.h"

#include "features/backup/data/backup_files.h"
#include "features/backup/data/backup_index.h"

#include "core/database/database_key_store.h"
#include "core/database/encrypted_file.h"
#include "core/database/schema.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

namespace {

// The first column of every row of `sql` on `connection`, as text. An engine error (a damaged
// page that no longer decrypts) throws `onError`.
QStringList firstColumn(sqlite3* connection, const char* sql, const BusinessException& onError)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throw onError;
    }
    QStringList values;
    int code = SQLITE_ROW;
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        values.append(text ? QString::fromUtf8(text) : QString());
    }
    sqlite3_finalize(statement);
    if (code != SQLITE_DONE)
        throw onError;
    return values;
}

} // namespace

Backup BackupService::importFile(const AppSession& session, const QString& sourcePath,
                                 const std::optional<QString>& recoveryKey)
{
    session.require(QStringLiteral("backup.validate"));
    if (!m_key)
        throw BusinessException(tr(QStringLiteral("Base non chiffrée : import impossible.")));
    if (!QFileInfo(sourcePath).isFile())
        throw BusinessException(tr(QStringLiteral("Fichier introuvable.")));

    const std::lock_guard copying(m_copying);
    const QString folder = m_directories.backups();
    BackupFiles::ensurePrivateFolder(folder);
    const QString path = BackupFiles::freeName(folder, QStringLiteral("ostrel-import-"), m_clock.now());
    const QString partial = path + BackupFiles::partialSuffix;

    // Until it has its row, any failure takes the copy (and what a conversion left beside it) away.
    Backup row;
    try {
        BackupFiles::copyInto(sourcePath, partial);
        adoptCopy(partial, recoveryKey);
        row = copyRow(&session, partial, QStringLiteral("import"));
        row.filePath = path;
        BackupIndex::writeCard(row);
        BackupFiles::renameOver(partial, path);
    } catch (...) {
        QFile::remove(partial);
        QFile::remove(BackupIndex::cardOf(path));
        for (const QString& companion : { QStringLiteral(".chiffrement"), QStringLiteral(".chiffrement-journal"),
                                          QStringLiteral("-journal") })
            QFile::remove(partial + companion);
        throw;
    }
    const nlohmann::ordered_json values = { { "source", QFileInfo(sourcePath).fileName().toStdString() } };
    return registerAudited(&session, row, QStringLiteral("backup_import"), values);
}

void BackupService::adoptCopy(const QString& path, const std::optional<QString>& recoveryKey) const
{
    const BusinessException notOurs(tr(QStringLiteral("Ce fichier n'est pas une base OStrel.")));
    const QString own = ownKeyText();
    if (isPlaintext(path)) {
        encryptIfPlain(path, own);
    } else {
        // An encrypted database is whole pages of a power of two from 512 bytes: anything else is
        // no database at all, whatever key was typed.
        const qint64 size = QFileInfo(path).size();
        if (size < 512 || size % 512 != 0)
            throw notOurs;
        std::optional<QString> parsed;
        if (recoveryKey) {
            parsed = DatabaseKeyStore::parseRecovery(*recoveryKey);
            if (!parsed)
                throw ValidationException(tr(QStringLiteral("Clé de secours invalide : 64 caractères (0-9, A-F).")));
        }
        try {
            // Another computer's copy says itself in which form it takes its key.
            const QString key = parsed ? keyText(*parsed, keyFormOpening(path, *parsed)) : own;
            // A copy of this computer is already under its key: opening it proves that, and spares
            // rewriting every page.
            if (key == own)
                openEncrypted(path, key, /*readOnly=*/true);
            else
                rekeyFile(path, key, own);
        } catch (const WrongDatabaseKey&) {
            throw BusinessException(tr(QStringLiteral("Cette clé de secours n'ouvre pas la sauvegarde.")));
        }
    }

    SqliteHandle copy = openEncrypted(path, own, /*readOnly=*/true);
    const BusinessException damaged(tr(QStringLiteral("Sauvegarde endommagée.")));
    const QStringList version = firstColumn(copy.get(), "PRAGMA user_version", damaged);
    const int schemaVersion = version.isEmpty() ? 0 : version.front().toInt();
    if (schemaVersion > Schema::currentVersion)
        throw BusinessException(tr(QStringLiteral("Cette sauvegarde vient d'une version plus récente d'OStrel.")));
    if (schemaVersion < 1)
        throw notOurs;
    // Every table and column that this program declares for that version must be there.
    const QStringList names = firstColumn(copy.get(), "SELECT name FROM sqlite_master WHERE type = 'table'", damaged);
    const QSet<QString> tables(names.cbegin(), names.cend());
    for (const TableDeclaration* table : Schema::current().tables()) {
        if (table->createdIn > schemaVersion)
            continue;
        const QString tableName = QString::fromStdString(table->name);
        if (!tables.contains(tableName))
            throw notOurs;
        const QByteArray sql = QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(tableName).toUtf8();
        const QStringList present = firstColumn(copy.get(), sql.constData(), damaged);
        const QSet<QString> columns(present.cbegin(), present.cend());
        for (const ColumnDeclaration& column : table->columns)
            if (column.addedIn <= schemaVersion && !columns.contains(QString::fromStdString(column.name)))
                throw notOurs;
    }
    const QStringList check = firstColumn(copy.get(), "PRAGMA quick_check", damaged);
    if (check.isEmpty() || check.front() != QStringLiteral("ok"))
        throw damaged;
}
