// The import of a backup file: copied privately, brought under this computer's key, checked, and
// only then given its backup name and its row.

#include "features/backup/data/backup_service.h"

#include "features/backup/data/backup_files.h"
#include "features/backup/data/backup_index.h"
#include "features/backup/data/import_checks.h"
#include "features/backup/domain/backup_texts.h"

#include "core/database/app_database.h"
#include "core/database/database_key_store.h"
#include "core/database/encrypted_file.h"
#include "core/database/schema.h"
#include "core/errors/failures.h"
#include "core/errors/file_system_error.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <sqlite3.h>

namespace {

// The objects that every opening of a file at its version makes again as they are declared
// (Schema::ensuredList): a copy made before one of them was declared or changed receives it at
// its next opening, so whatever the copy holds under those names is no disagreement.
void withoutEnsured(ImportChecks::SchemaObjects& objects)
{
    static const std::string guard = " IF NOT EXISTS ";
    for (const std::string& sql : Schema::current().ensuredStatements(Schema::currentVersion)) {
        const std::size_t at = sql.find(guard);
        if (sql.rfind("CREATE ", 0) != 0 || at == std::string::npos)
            continue;
        const std::string rest = sql.substr(at + guard.size());
        objects.remove(QString::fromStdString(rest.substr(0, rest.find_first_of(" ("))));
    }
}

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

namespace {

constexpr qint64 gigabyte = qint64(1) << 30;

// The bound of a file to import: far above any shop's database, low enough that a file of some
// other kind is refused before a copy of it fills the disk.
constexpr qint64 largestImport = 32 * gigabyte;

// The copy, and the copy brought under the key beside it, with room to spare.
qint64 roomNeeded(qint64 size)
{
    return 2 * size + 64 * (qint64(1) << 20);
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

    // Everything that the file says of itself in place comes before the copy: a file that could
    // never be imported costs neither the time nor the room of copying it.
    const QString sourceKey = keyOpening(sourcePath, recoveryKey);
    const qint64 size = QFileInfo(sourcePath).size();
    if (size > largestImport)
        throw BusinessException(tr(QStringLiteral("Ce fichier est trop volumineux pour une sauvegarde OStrel ({a} Go au plus)."),
                                   { { QStringLiteral("a"), gibibytesText(largestImport) } }));

    const std::lock_guard copying(m_copying);
    const QString folder = m_directories.backups();
    BackupFiles::ensurePrivateFolder(folder);
    BackupFiles::removeLeftovers(folder);
    const QStorageInfo disk(folder);
    if (disk.isValid() && disk.bytesAvailable() < roomNeeded(size))
        throw BusinessException(tr(QStringLiteral("Espace disque insuffisant pour importer cette sauvegarde : {a} Go nécessaires, "
                                                  "{b} Go libres."),
                                   { { QStringLiteral("a"), gibibytesText(roomNeeded(size)) },
                                     { QStringLiteral("b"), gibibytesText(disk.bytesAvailable()) } }));
    const QString path = BackupFiles::freeName(folder, QStringLiteral("ostrel-import-"), m_clock.now());
    const QString partial = path + BackupFiles::partialSuffix;

    // Until it has its row, any failure takes the copy (and what a conversion left beside it) away.
    Backup row;
    try {
        try {
            BackupFiles::copyInto(sourcePath, partial);
        } catch (const FileSystemError&) {
            throw BusinessException(tr(QStringLiteral("Impossible de copier cette sauvegarde dans le dossier des sauvegardes : vérifiez le fichier et "
                          "l'espace disque.")));
        }
        adoptCopy(partial, sourceKey);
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

QString BackupService::keyOpening(const QString& path, const std::optional<QString>& recoveryKey) const
{
    const auto failIf = [](ImportChecks::Opening opening) {
        if (opening == ImportChecks::Opening::cut)
            throw BusinessException(tr(QStringLiteral("Sauvegarde incomplète : le fichier s'arrête avant la fin de la base (copie interrompue).")));
        if (opening == ImportChecks::Opening::unreadable)
            throw BusinessException(tr(QStringLiteral("Ce fichier commence comme une base de données, mais la suite est illisible.")));
    };
    bool plain = false;
    try {
        plain = isPlaintext(path);
    } catch (const DatabaseFileError&) {
        throw BusinessException(tr(QStringLiteral("Impossible de lire ce fichier.")));
    }
    if (plain) {
        // Its recovery key, if any was typed, is of no use: the copy takes this computer's key.
        failIf(ImportChecks::probe(path, QString()));
        return QString();
    }
    // An encrypted database is whole pages of a power of two from 512 bytes: anything else is
    // no database at all, whatever key was typed.
    const qint64 size = QFileInfo(path).size();
    if (size < 512 || size % 512 != 0)
        throw BusinessException(tr(QStringLiteral("Ce fichier n'est pas une base OStrel.")));
    if (!recoveryKey) {
        const QString own = ownKeyText();
        const ImportChecks::Opening opening = ImportChecks::probe(path, own);
        if (opening == ImportChecks::Opening::wrongKey)
            throw BusinessException(tr(QStringLiteral("Cette sauvegarde ne s'ouvre pas avec la clé de cet ordinateur : si elle vient d'un autre "
                          "ordinateur, saisissez sa clé de secours.")));
        failIf(opening);
        return own;
    }
    const std::optional<QString> parsed = DatabaseKeyStore::parseRecovery(*recoveryKey);
    if (!parsed)
        throw ValidationException(tr(QStringLiteral("Clé de secours invalide : 64 caractères (0-9, A-F).")));
    // The file does not say in which form it takes its key: the raw one first, refused at once.
    for (const KeyForm form : { KeyForm::raw, KeyForm::passphrase }) {
        const QString key = keyText(*parsed, form);
        const ImportChecks::Opening opening = ImportChecks::probe(path, key);
        if (opening == ImportChecks::Opening::wrongKey)
            continue;
        failIf(opening);
        return key;
    }
    throw BusinessException(tr(QStringLiteral("Cette clé de secours n'ouvre pas la sauvegarde.")));
}

void BackupService::adoptCopy(const QString& path, const QString& sourceKey) const
{
    const BusinessException notOurs(tr(QStringLiteral("Ce fichier n'est pas une base OStrel.")));
    const BusinessException damaged(tr(QStringLiteral("Sauvegarde endommagée.")));
    const QString own = ownKeyText();
    // The engine's words and the copy's private name stay out of what people read.
    try {
        if (sourceKey.isEmpty())
            encryptIfPlain(path, own);
        else if (sourceKey != own)
            rekeyFile(path, sourceKey, own);
    } catch (const WrongDatabaseKey&) {
        throw damaged;
    } catch (const DatabaseFileError&) {
        throw damaged;
    }

    SqliteHandle copy;
    try {
        copy = openEncrypted(path, own, /*readOnly=*/true);
    } catch (const WrongDatabaseKey&) {
        throw damaged;
    } catch (const DatabaseFileError&) {
        throw damaged;
    }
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
    // Every page, row and index entry (a quick check reads no index's contents).
    if (!ImportChecks::wholeAndConsistent(copy.get()))
        throw damaged;
    // A trigger, view or index that this program does not make would run or answer in its place
    // once restored (a trigger that deletes the audit entries).
    ImportChecks::SchemaObjects copied = ImportChecks::objectsOf(copy.get());
    ImportChecks::SchemaObjects ours = ownObjects();
    withoutEnsured(copied);
    withoutEnsured(ours);
    if (ImportChecks::disagreement(copied, ours, schemaVersion == Schema::currentVersion))
        throw BusinessException(tr(QStringLiteral("Cette sauvegarde contient des déclencheurs, vues ou index que ce programme ne crée pas : elle a été "
                      "modifiée hors d'OStrel.")));
}

ImportChecks::SchemaObjects BackupService::ownObjects() const
{
    ImportChecks::SchemaObjects objects;
    for (const SqlRow& row : m_database.customSelect(QStringLiteral(
             "SELECT name, type, sql FROM sqlite_master WHERE type IN ('trigger', 'view', 'index') AND sql IS NOT NULL")))
        objects.insert(row.at(0).toString(), { row.at(1).toString(), row.at(2).toString().simplified() });
    return objects;
}
