#include "core/database/checkpoint_connection.h"

#include "core/database/database_error.h"
#include "core/database/encrypted_file.h"

#include <sqlite3.h>

namespace {

int checkpoint(sqlite3* db, int mode)
{
    return sqlite3_wal_checkpoint_v2(db, nullptr, mode, nullptr, nullptr);
}

} // namespace

CheckpointConnection::~CheckpointConnection()
{
    close();
}

void CheckpointConnection::checkpointPassive(const QString& path, const QString& key)
{
    std::lock_guard guard(m_lock);
    if (m_db && m_path != path) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    if (!m_db) {
        // The key statement, then the one read that checks the key: it also opens the log, without
        // which the engine's checkpoint would find none to fold.
        try {
            m_db = openEncrypted(path, key).release();
        } catch (const std::exception& error) {
            throw DatabaseError(QString::fromUtf8(error.what()), SQLITE_CANTOPEN);
        }
        m_path = path;
    }
    const int code = checkpoint(m_db, SQLITE_CHECKPOINT_PASSIVE);
    // Busy only says another checkpoint ran at the same time: the next one takes the rest.
    if (code != SQLITE_OK && code != SQLITE_BUSY) {
        const DatabaseError failure(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw failure;
    }
}

void CheckpointConnection::close()
{
    std::lock_guard guard(m_lock);
    if (!m_db)
        return;
    // Waits for nobody: a reader or writer still busy keeps its part of the log, which the
    // application connection's own close then folds.
    checkpoint(m_db, SQLITE_CHECKPOINT_TRUNCATE);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}
