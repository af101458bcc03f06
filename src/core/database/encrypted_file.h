#pragma once

// Operations on database files as whole files, outside the application's connection: probing the
// engine's cipher, opening a file with a key, recognising a plain file, converting a plain file
// to an encrypted one, changing a file's key.
//
// Each call opens its own short-lived connection or file handle on the calling thread and closes
// it before returning (except `openEncrypted`, whose connection goes to the caller). The caller
// guarantees that no other connection has the file open: start-up and the recovery screen call
// these before the application's connection exists, the backup import works on its own copy.
//
// The key given to these calls is the key statement's text (`keyText`): the key store's 64
// hexadecimal characters in the form its file takes (see KeyForm); the engine's default cipher is
// used, never chosen here.
//
// Failures:
//   WrongDatabaseKey   the key does not decrypt the file, or the file is not a database;
//   DatabaseFileError  anything else: a file that cannot be opened, read, copied or replaced, a
//                      statement the engine refused while converting or re-keying.

#include "core/errors/failures.h"

#include <QString>

#include <stdexcept>

struct sqlite3;

// The key given does not open the file. One message for every cause, since the engine cannot
// tell a wrong key from a file that is not a database.
class WrongDatabaseKey final : public BusinessException
{
public:
    WrongDatabaseKey();

    static QString text() { return QStringLiteral("Clé de chiffrement incorrecte pour cette base."); }
};

// A database or key file that could not be opened, read, written, copied or replaced, or a
// statement the engine refused on it. `message()` is the final French text (with the engine's
// own explanation appended where there is one); `path()` is the file concerned.
class DatabaseFileError final : public std::runtime_error
{
public:
    DatabaseFileError(const QString& message, const QString& path);

    const QString& message() const noexcept { return m_message; }
    const QString& path() const noexcept { return m_path; }

private:
    QString m_message;
    QString m_path;
};

// Owns one open engine connection and closes it when destroyed. Movable, not copyable.
class SqliteHandle final
{
public:
    SqliteHandle() noexcept = default;
    explicit SqliteHandle(sqlite3* connection) noexcept
        : m_connection(connection)
    {
    }
    ~SqliteHandle();

    SqliteHandle(SqliteHandle&& other) noexcept;
    SqliteHandle& operator=(SqliteHandle&& other) noexcept;
    SqliteHandle(const SqliteHandle&) = delete;
    SqliteHandle& operator=(const SqliteHandle&) = delete;

    sqlite3* get() const noexcept { return m_connection; }
    explicit operator bool() const noexcept { return m_connection != nullptr; }

    // Gives the connection up without closing it; the caller closes it (sqlite3_close_v2).
    [[nodiscard]] sqlite3* release() noexcept;
    // Closes the connection now; does nothing when there is none.
    void close() noexcept;

private:
    sqlite3* m_connection = nullptr;
};

// True when the engine encrypts: "PRAGMA cipher" names a cipher on an in-memory database. False
// when it names none or refuses the statement.
bool cipherAvailable();

// The key statement: "PRAGMA key = '" + key + "'", the key written as an SQL text literal (each
// single quote doubled).
QString keyPragma(const QString& key);

// How a file takes its key.
//   passphrase  the key's text is a passphrase from which the engine derives the page key (its
//               PBKDF2 at the default rounds, run at every opening): the files made before raw
//               keys, which keep opening so;
//   raw         the key's 64 hexadecimal characters are the 256-bit page key itself, given as
//               "raw:" + key: no derivation, which adds nothing to a key of 32 random bytes.
//               Every file created under a new key.
// A file opens in its own form only: the other form's text is a wrong key to it.
enum class KeyForm { passphrase, raw };

// The key statement's text for `key` (64 hexadecimal characters) in `form`: the key itself for
// the passphrase form, "raw:" + key for the raw form. An empty key stays empty (no encryption).
QString keyText(const QString& key, KeyForm form);

// The form in which `key` opens the existing file at `path`, for a key whose form is recorded
// nowhere (typed from a recovery note, or a backup from another computer): the raw form is tried
// first, since a wrong raw key is refused at once, then the passphrase. Opens read-only; nothing
// stays open. Throws WrongDatabaseKey when neither form opens the file, DatabaseFileError as
// `openEncrypted` does.
KeyForm keyFormOpening(const QString& path, const QString& key);

// Opens `path` with `key` and proves the key by reading the schema. Read-only when `readOnly`,
// otherwise read-write, creating the file when missing.
// Throws DatabaseFileError when the file cannot be opened (a missing file in read-only mode, a
// folder that does not exist), WrongDatabaseKey when the key does not decrypt it; nothing stays
// open after a throw.
SqliteHandle openEncrypted(const QString& path, const QString& key, bool readOnly = false);

// Re-encrypts the file at `path` from `oldKey` to `newKey` (not empty). The file is left in the
// rollback-journal mode, which re-keying requires; the application's connection sets its own
// journal mode when it opens the file.
// Throws WrongDatabaseKey when `oldKey` does not open the file, DatabaseFileError when the file
// cannot be opened or the engine refuses the new key; the connection is closed in every case.
void rekeyFile(const QString& path, const QString& oldKey, const QString& newKey);

// True when `path` starts with the 16-byte header of a plain database ("SQLite format 3" and a
// zero byte). An encrypted file, and any file shorter than 16 bytes (an empty one too), is not
// plain. Throws DatabaseFileError when the file is missing or cannot be read.
bool isPlaintext(const QString& path);

// Converts a plain database file to one encrypted under `key` (not empty). Returns false, and
// touches nothing, when the file does not exist or is not plain; true once converted.
//
// The database file is at every moment either the plain file as it was or the complete,
// verified encrypted copy:
//   1. fold the write-ahead log into the plain file (refused when it cannot be folded in full);
//   2. copy the file to <path>.chiffrement (an older copy, and its journal files, deleted first);
//   3. encrypt the copy under the key, in rollback-journal mode;
//   4. prove the copy opens read-only with the key;
//   5. delete <path>-wal and <path>-shm, then rename the copy over the file.
// On failure the error propagates, the plain file is unchanged and the copy may remain; the next
// attempt replaces it.
bool encryptIfPlain(const QString& path, const QString& key);
