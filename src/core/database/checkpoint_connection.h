#pragma once

// The second connection of the process: it folds the write-ahead log back into the database file
// and does nothing else.
//
// Design notes
//   - A checkpoint on the application's connection holds that connection's lock while it copies
//     the log, so a sale started meanwhile waits for the whole copy. On a connection of its own
//     the copy runs beside the application's statements: the engine lets a writer append to the
//     log while a PASSIVE checkpoint copies the frames before it.
//   - Opened with the same key on the first checkpoint (on the worker that runs it: the key
//     derivation costs nothing to the screens); it runs only `wal_checkpoint(PASSIVE)`, and
//     `wal_checkpoint(TRUNCATE)` when it closes, so the log left beside a closed file is empty.
//   - A checkpoint that fails (the file went, the key no longer opens it) leaves the log as it
//     was; the connection is closed and opened again by the next one.
//   - One checkpoint at a time: calls from several threads wait for each other.

#include <QString>

#include <mutex>

struct sqlite3;

class CheckpointConnection final
{
public:
    CheckpointConnection() = default;
    // Truncates the log and closes, when open.
    ~CheckpointConnection();

    CheckpointConnection(const CheckpointConnection&) = delete;
    CheckpointConnection& operator=(const CheckpointConnection&) = delete;

    // Copies what it can of the log of the file at `path` into it, without waiting on any reader
    // or writer; opens the connection first when needed. Throws DatabaseError when it cannot.
    void checkpointPassive(const QString& path, const QString& key);
    // Empties the log and closes; does nothing when not open.
    void close();

private:
    std::mutex m_lock;
    sqlite3* m_db = nullptr;
    QString m_path;
};
