#include "core/database/encrypted_file.h"

#include "core/platform/private_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString engineMessage(sqlite3* connection, int code)
{
    return QString::fromUtf8(connection ? sqlite3_errmsg(connection) : sqlite3_errstr(code));
}

// The key as an SQL text literal, quotes included.
QString quoted(const QString& key)
{
    QString literal = key;
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + literal + QLatin1Char('\'');
}

QString rekeyPragma(const QString& key)
{
    return QStringLiteral("PRAGMA rekey = ") + quoted(key);
}

void requireKey(const QString& key)
{
    // An empty passphrase means "no encryption" to the engine: re-keying with it would decrypt
    // the file. No caller has a reason to pass one.
    if (key.isEmpty())
        throw std::invalid_argument("Clé de la base vide : une base ne s'ouvre ni ne se chiffre sans clé.");
}

// Opens `path` without a key. `flags` are the engine's open flags.
SqliteHandle openFile(const QString& path, int flags)
{
    sqlite3* connection = nullptr;
    const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &connection, flags, nullptr);
    SqliteHandle handle(connection);
    if (code != SQLITE_OK) {
        throw DatabaseFileError(QStringLiteral("Impossible d'ouvrir la base « %1 » : %2")
                                    .arg(shown(path), engineMessage(connection, code)),
                                path);
    }
    sqlite3_extended_result_codes(connection, 1);
    return handle;
}

// Runs `sql`, every statement of it; returns the engine's result code and, on failure, its
// message in `error`.
int run(sqlite3* connection, const QString& sql, QString* error = nullptr)
{
    char* message = nullptr;
    const int code = sqlite3_exec(connection, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (code != SQLITE_OK && error)
        *error = QString::fromUtf8(message ? message : sqlite3_errstr(code));
    sqlite3_free(message);
    return code;
}

// Runs `sql` and throws DatabaseFileError "<failure> : <engine message>" when it fails.
void runOrThrow(sqlite3* connection, const QString& sql, const QString& failure, const QString& path)
{
    QString error;
    if (run(connection, sql, &error) != SQLITE_OK)
        throw DatabaseFileError(failure + QStringLiteral(" : ") + error, path);
}

// Engine results that say nothing about the key: the file is busy, unreadable or the machine
// is short of memory. Those keep their own message instead of blaming the key.
bool isFileTrouble(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

// Folds the write-ahead log into the file. A checkpoint that could not take every frame (another
// connection holds the log) is a failure: copying the file then would lose those frames.
void checkpointFully(sqlite3* connection, const QString& path)
{
    const QString failure = QStringLiteral("Impossible de préparer la base « %1 » au chiffrement").arg(shown(path));
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(connection, "PRAGMA wal_checkpoint(TRUNCATE)", -1, &statement, nullptr);
    bool blocked = false;
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
        if (code == SQLITE_ROW) {
            blocked = sqlite3_column_int(statement, 0) != 0;
            code = SQLITE_OK;
        } else if (code == SQLITE_DONE) {
            code = SQLITE_OK;
        }
    }
    const QString error = engineMessage(connection, code);
    sqlite3_finalize(statement);
    if (code != SQLITE_OK)
        throw DatabaseFileError(failure + QStringLiteral(" : ") + error, path);
    if (blocked)
        throw DatabaseFileError(failure + QStringLiteral(" : base occupée."), path);
}

std::filesystem::path fileSystemPath(const QString& path)
{
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

void removeIfPresent(const QString& path, const QString& failure)
{
    std::error_code error;
    std::filesystem::remove(fileSystemPath(path), error);
    if (error)
        throw DatabaseFileError(failure.arg(shown(path)), path);
}

} // namespace

WrongDatabaseKey::WrongDatabaseKey()
    : BusinessException(text())
{
}

DatabaseFileError::DatabaseFileError(const QString& message, const QString& path)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_path(path)
{
}

SqliteHandle::~SqliteHandle()
{
    close();
}

SqliteHandle::SqliteHandle(SqliteHandle&& other) noexcept
    : m_connection(other.release())
{
}

SqliteHandle& SqliteHandle::operator=(SqliteHandle&& other) noexcept
{
    if (this != &other) {
        close();
        m_connection = other.release();
    }
    return *this;
}

sqlite3* SqliteHandle::release() noexcept
{
    sqlite3* connection = m_connection;
    m_connection = nullptr;
    return connection;
}

void SqliteHandle::close() noexcept
{
    // close_v2 also closes a connection with statements left unfinished, once they are finalised.
    sqlite3_close_v2(release());
}

bool cipherAvailable()
{
    SqliteHandle memory = openFile(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(memory.get(), "PRAGMA cipher", -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    const bool named = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return named;
}

QString keyPragma(const QString& key)
{
    return QStringLiteral("PRAGMA key = ") + quoted(key);
}

QString keyText(const QString& key, KeyForm form)
{
    if (form == KeyForm::passphrase || key.isEmpty())
        return key;
    return QStringLiteral("raw:") + key;
}

KeyForm keyFormOpening(const QString& path, const QString& key)
{
    try {
        openEncrypted(path, keyText(key, KeyForm::raw), true);
        return KeyForm::raw;
    } catch (const WrongDatabaseKey&) {
    }
    openEncrypted(path, keyText(key, KeyForm::passphrase), true);
    return KeyForm::passphrase;
}

SqliteHandle openEncrypted(const QString& path, const QString& key, bool readOnly)
{
    SqliteHandle handle =
        openFile(path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The key statement itself always succeeds; reading the schema is what decrypts page 1.
    QString error;
    int code = run(handle.get(), keyPragma(key), &error);
    if (code == SQLITE_OK)
        code = run(handle.get(), QStringLiteral("SELECT count(*) FROM sqlite_master"), &error);
    if (code == SQLITE_OK)
        return handle;
    handle.close();
    if (isFileTrouble(code))
        throw DatabaseFileError(
            QStringLiteral("Impossible de lire la base « %1 » : %2").arg(shown(path), error), path);
    throw WrongDatabaseKey();
}

void rekeyFile(const QString& path, const QString& oldKey, const QString& newKey)
{
    requireKey(newKey);
    SqliteHandle handle = openEncrypted(path, oldKey);
    const QString failure = QStringLiteral("Impossible de changer la clé de la base « %1 »").arg(shown(path));
    // The engine refuses to re-key a file in write-ahead-log mode; leaving it folds the log in.
    runOrThrow(handle.get(), QStringLiteral("PRAGMA journal_mode = DELETE"), failure, path);
    runOrThrow(handle.get(), rekeyPragma(newKey), failure, path);
}

bool isPlaintext(const QString& path)
{
    static constexpr char header[16] = "SQLite format 3";  // 15 characters and the zero byte
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DatabaseFileError(QStringLiteral("Impossible de lire le fichier « %1 ».").arg(shown(path)), path);
    const QByteArray start = file.read(16);
    return start.size() == 16 && start == QByteArray::fromRawData(header, 16);
}

bool encryptIfPlain(const QString& path, const QString& key)
{
    requireKey(key);
    if (!QFileInfo::exists(path) || !isPlaintext(path))
        return false;

    {
        SqliteHandle plain = openFile(path, SQLITE_OPEN_READWRITE);
        checkpointFully(plain.get(), path);
    }

    const QString copy = path + QStringLiteral(".chiffrement");
    const QString cannotRemove = QStringLiteral("Impossible de supprimer le fichier « %1 ».");
    // A copy left by a failed attempt goes, with any journal of its own: an old log applied to
    // the new copy would corrupt it.
    for (const QString& leftover :
         {copy, copy + QStringLiteral("-journal"), copy + QStringLiteral("-wal"), copy + QStringLiteral("-shm")})
        removeIfPresent(leftover, cannotRemove);
    if (!QFile::copy(path, copy) || !PrivateFiles::restrictToOwner(copy)) {
        throw DatabaseFileError(
            QStringLiteral("Impossible de copier la base « %1 » vers « %2 ».").arg(shown(path), shown(copy)), copy);
    }

    {
        SqliteHandle converting = openFile(copy, SQLITE_OPEN_READWRITE);
        const QString failure = QStringLiteral("Impossible de chiffrer la base « %1 »").arg(shown(copy));
        // The copy carries the file's journal mode; re-keying needs a rollback journal.
        runOrThrow(converting.get(), QStringLiteral("PRAGMA journal_mode = DELETE"), failure, copy);
        runOrThrow(converting.get(), rekeyPragma(key), failure, copy);
    }

    openEncrypted(copy, key, true);  // throws WrongDatabaseKey when the copy did not take the key

    removeIfPresent(path + QStringLiteral("-wal"), cannotRemove);
    removeIfPresent(path + QStringLiteral("-shm"), cannotRemove);
    std::error_code error;
    std::filesystem::rename(fileSystemPath(copy), fileSystemPath(path), error);
    if (error) {
        throw DatabaseFileError(
            QStringLiteral("Impossible de remplacer la base « %1 » par sa copie chiffrée.").arg(shown(path)), path);
    }
    return true;
}
