#include "features/backup/data/import_checks.h"

#include "core/database/database_connection.h"
#include "core/database/encrypted_file.h"
#include "core/database/schema_migration.h"

#include <QFile>
#include <QUrl>

#include <sqlite3.h>

namespace {

// Reads the file without locks, journals or any file beside it: the source stays as it was.
SqliteHandle openInPlace(const QString& path)
{
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    sqlite3* connection = nullptr;
    const int code = sqlite3_open_v2(uri.constData(), &connection, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    SqliteHandle handle(connection);
    if (code != SQLITE_OK)
        return {};
    sqlite3_extended_result_codes(connection, 1);
    return handle;
}

// A plain file's header says more pages than the file holds.
bool plainHeaderSaysCut(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    if (header.size() < 100)
        return false;
    const auto byteAt = [&header](int at) { return quint32(quint8(header.at(at))); };
    quint32 pageSize = (byteAt(16) << 8) | byteAt(17);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return false;
    const quint32 pages = (byteAt(28) << 24) | (byteAt(29) << 16) | (byteAt(30) << 8) | byteAt(31);
    return pages > 0 && qint64(pages) * pageSize > file.size();
}

QString folded(const QString& sql)
{
    return sql.simplified();
}

} // namespace

ImportChecks::Opening ImportChecks::probe(const QString& path, const QString& keyText)
{
    const bool plain = keyText.isEmpty();
    SqliteHandle connection = openInPlace(path);
    if (!connection)
        return plain ? Opening::unreadable : Opening::wrongKey;
    if (!plain && sqlite3_exec(connection.get(), keyPragma(keyText).toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return Opening::wrongKey;
    // The first read decrypts and checks the first page, then holds its page count against the
    // file's length.
    const int code = sqlite3_exec(connection.get(), "PRAGMA user_version", nullptr, nullptr, nullptr) & 0xff;
    if (code == SQLITE_OK)
        return Opening::opens;
    if (plain)
        return plainHeaderSaysCut(path) ? Opening::cut : Opening::unreadable;
    return code == SQLITE_CORRUPT ? Opening::cut : Opening::wrongKey;
}

bool ImportChecks::startsBlank(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(512);
    return start.size() == 512 && start.count('\0') == start.size();
}

ImportChecks::SchemaObjects ImportChecks::objectsOf(sqlite3* connection)
{
    SchemaObjects objects;
    sqlite3_stmt* statement = nullptr;
    // The engine's own indexes (of UNIQUE and PRIMARY KEY) have no statement: their table's says them.
    if (sqlite3_prepare_v2(connection,
                           "SELECT name, type, sql FROM sqlite_master WHERE type IN ('trigger', 'view', 'index') AND sql IS NOT NULL",
                           -1, &statement, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(statement);
        return objects;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto text = [statement](int column) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        };
        objects.insert(text(0), { text(1), folded(text(2)) });
    }
    sqlite3_finalize(statement);
    return objects;
}

std::optional<QString> ImportChecks::disagreement(const SchemaObjects& copy, const SchemaObjects& own, bool sameVersion)
{
    for (auto it = copy.constBegin(); it != copy.constEnd(); ++it) {
        const auto found = own.constFind(it.key());
        // An older version's statement of a known object may differ; its upgrade makes it again.
        if (found == own.constEnd() || found->type != it->type || (sameVersion && found->sql != it->sql))
            return it.key();
    }
    if (sameVersion)
        for (auto it = own.constBegin(); it != own.constEnd(); ++it)
            if (!copy.contains(it.key()))
                return it.key();
    return std::nullopt;
}

void ImportChecks::ensureObjects(const QString& path, const QString& keyText)
{
    // In rollback-journal mode before the opening writes anything: the opening's statements then
    // leave no log to fold, and nothing else opens the copy meanwhile.
    {
        SqliteHandle plain = openEncrypted(path, keyText);
        if (sqlite3_exec(plain.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseFileError(QString::fromUtf8(sqlite3_errmsg(plain.get())), path);
    }
    DatabaseConnection connection([path] { return path; }, keyText,
                                  [](DatabaseConnection& opened) { SchemaMigration::run(opened); });
    // The opening runs the ensured statements; the copy then leaves the log mode the opening set.
    connection.execute(QStringLiteral("PRAGMA journal_mode = DELETE"));
}

bool ImportChecks::wholeAndConsistent(sqlite3* connection)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, "PRAGMA integrity_check(1)", -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    bool ok = false;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        ok = text && QString::fromUtf8(text) == QStringLiteral("ok");
    }
    sqlite3_finalize(statement);
    return ok;
}
