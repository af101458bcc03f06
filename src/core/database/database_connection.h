#pragma once

// The one connection of the process to the encrypted database.
//
// Design notes
//   - Opened lazily by the first statement. The first statement run on the open file is the key
//     statement; then the opening hook runs (schema creation or upgrade, foreign keys), before
//     any statement of the application. A failed opening closes the file, and every later
//     statement fails with the same error.
//   - Statements are serialised by one recursive lock: a statement holds it while it runs, a
//     transaction holds it from BEGIN to COMMIT or ROLLBACK, so work on another thread waits
//     and the database sees a single writer.
//   - Jobs on a worker thread commit in bounded transactions: one per unit of work (a record, a
//     batch of rows), never one held open across a long loop. The interface thread waits on the
//     same lock for every statement it runs, so a long transaction freezes the screens.
//   - Transactions nest: the outermost is BEGIN IMMEDIATE … COMMIT, an inner one a savepoint
//     that joins it. A failed inner operation rolls back to its savepoint only.
//   - Change notification: SQLite's update hook records the tables each write touches. The
//     set is announced through `changes()` after the write is committed (at the end of the
//     outermost transaction, or of a statement outside any transaction) and discarded when it
//     is rolled back, so a watched query never sees an uncommitted or undone change.
//   - Prepared statements are kept per SQL text and reused, with the tables each reads (noted
//     while it is prepared, for the watched queries). A read run again with the same small values
//     keeps them bound, so that the engine does not prepare it again for new bindings.
//   - Durability: WAL with synchronous FULL, so a committed sale survives a power cut. The
//     engine's automatic checkpoint is off; IdleCheckpoint runs a PASSIVE one on a worker when
//     the program is idle or the log has grown past a bound, never inside a commit.
//   - A reading on a worker that nobody waits for any more stops at its current statement
//     (statement_stop.h), so that the screen that comes next does not wait for it.
//   - The busy time-out is set before the key statement, so an opening while another process
//     holds the lock waits up to `busyTimeoutMs` like any statement.

#include "core/database/sql_value.h"

#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <QHash>

class IdleCheckpoint;
class StatementRow;
struct sqlite3;
struct sqlite3_stmt;

// Announces committed changes; lives on the thread that built the connection (the UI thread).
class DatabaseChanges final : public QObject
{
    Q_OBJECT

signals:
    // Emitted from the committing thread; connect queued to react on the UI thread.
    void tablesChanged(const QStringList& tables);
};

class DatabaseConnection final
{
public:
    using OpeningHook = std::function<void(DatabaseConnection&)>;

    // How long a statement (the opening ones included) waits for another process's lock.
    static constexpr int busyTimeoutMs = 5000;

    // `path` is asked for when the file is first opened. `key` is the passphrase of the key
    // statement; an empty key opens a plain file (tests of conversion only). `onOpen` runs once,
    // right after the key statement.
    DatabaseConnection(std::function<QString()> path, QString key, OpeningHook onOpen = {});
    ~DatabaseConnection();

    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    // Runs one statement; returns the number of rows it changed.
    int execute(const QString& sql, const SqlParams& params = {});
    // Runs one query and returns every row.
    SqlRows select(const QString& sql, const SqlParams& params = {});
    // Runs one query and hands each row to `onRow` as it is stepped, read in place
    // (statement_row.h): no SqlRow is built, for a reader that decodes the rows into its own
    // values. Same lock, bindings, shared texts and announcements as select; `onRow` must not run
    // this same statement again.
    void each(const QString& sql, const SqlParams& params, const std::function<void(const StatementRow&)>& onRow);
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant selectValue(const QString& sql, const SqlParams& params = {});
    qint64 lastInsertRowId();

    // The tables that `sql` reads, found by preparing it.
    QSet<QString> tablesReadBy(const QString& sql);

    // Runs `body` in a transaction (a savepoint when one is already open on this thread):
    // committed when `body` returns, rolled back when it throws (the exception goes on).
    template <typename Body>
    auto transaction(Body&& body) -> decltype(body());

    // Runs `body` in one transaction that is all or nothing: the transactions opened inside it
    // join it without savepoints (a savepoint per row makes the full-text index flush its pending
    // entries every time), so a failure anywhere inside undoes everything. An inner failure that
    // is caught inside `body` still dooms the whole: its commit rolls back and throws. For bulk
    // work such as an import.
    template <typename Body>
    auto allOrNothing(Body&& body) -> decltype(body());

    bool inTransaction() const { return m_depth > 0; }
    bool isOpen() const { return m_db != nullptr; }
    DatabaseChanges& changes() { return *m_changes; }
    std::recursive_mutex& lock() { return m_lock; }

    // Waits until a checkpoint started by the idle checkpoint has ended.
    void waitForCheckpoint();

    // Copies the whole database, page by page, into `target` (an open connection to a new file
    // keyed like this one): `pagesPerStep` pages at a time, the lock held for one step only, so
    // that the other threads' statements run between steps instead of waiting for the whole
    // copy. A write made through this connection meanwhile is carried into the copy by the
    // engine. The copy is written without journal, left in rollback-journal mode and synced to
    // the disk at the end. Throws DatabaseError on failure.
    void copyInto(sqlite3* target, int pagesPerStep = 256);

    // The page cache of decrypted pages, in KiB: normalPageCacheKib, or widePageCacheKib while at
    // least one long read (a report run, see WidePageCache) asks for it; when the last one ends
    // the cache is brought back and the pages beyond it are freed.
    static constexpr int normalPageCacheKib = 64 * 1024;
    static constexpr int widePageCacheKib = 512 * 1024;
    void widenPageCache();
    void narrowPageCache();

    class TransactionScope;

private:
    void ensureOpen();
    void open();
    struct Prepared {
        sqlite3_stmt* statement = nullptr;
        std::shared_ptr<const SqlRow::Columns> columns;  // result columns, read once
        QSet<QString> tables;  // the tables it reads, noted while it was prepared
        std::optional<SqlParams> keptBindings;  // the values still bound from its last read, if any
    };
    Prepared& prepare(const QString& sql);
    void bind(sqlite3_stmt* statement, const SqlParams& params);
    void runPlain(const char* sql);
    void setPageCache(int kibibytes);
    void announceIfCommitted();
    [[noreturn]] void fail(int code);
    // Notes the tables a statement being prepared reads into m_readTables, when set.
    static int onAuthorize(void* self, int action, const char* table, const char*, const char*, const char*);
    static void onUpdate(void* self, int operation, const char* database, const char* table, long long rowid);
    static int onWalCommit(void* self, sqlite3* db, const char* database, int pages);
    // Interrupts a statement a stopped reading runs (statement_stop.h).
    static int onProgress(void* self);
    // Engine steps between two looks at the stop: a look costs a few nanoseconds, a thousand
    // steps a few microseconds.
    static constexpr int stopCheckSteps = 1000;

    std::function<QString()> m_path;
    QString m_key;
    OpeningHook m_onOpen;
    std::recursive_mutex m_lock;
    // Runs the body, then commits the scope (the body's result passed on).
    template <typename Body>
    static auto commitAfter(TransactionScope& scope, Body& body) -> decltype(body());

    sqlite3* m_db = nullptr;
    bool m_opening = false;
    std::unique_ptr<std::runtime_error> m_openFailure;
    QHash<QString, Prepared> m_statements;
    int m_depth = 0;
    int m_flatDepth = 0;  // transaction depth of the all-or-nothing transaction, 0 when none
    bool m_doomed = false;  // an inner transaction of the all-or-nothing one failed
    QSet<QString> m_touched;
    QSet<QString>* m_readTables = nullptr;  // while a statement is prepared: the tables it reads
    std::unique_ptr<DatabaseChanges> m_changes;
    int m_walPages = 0;  // log size noted by the last commit, not yet passed on
    int m_wideReaders = 0;  // long reads holding the wide page cache
    std::unique_ptr<IdleCheckpoint> m_checkpoints;
};

// RAII transaction: begun on construction, committed by commit(), rolled back otherwise.
class DatabaseConnection::TransactionScope final
{
public:
    explicit TransactionScope(DatabaseConnection& connection);
    ~TransactionScope();

    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    void commit();

private:
    DatabaseConnection& m_connection;
    std::unique_lock<std::recursive_mutex> m_guard;
    QSet<QString> m_touchedBefore;  // restored when a savepoint is rolled back
    int m_level;
    bool m_flat;  // joins an all-or-nothing transaction without a savepoint
    bool m_done = false;
};

template <typename Body>
auto DatabaseConnection::allOrNothing(Body&& body) -> decltype(body())
{
    TransactionScope scope(*this);
    const int outerFlat = m_flatDepth;
    if (outerFlat == 0) {
        m_flatDepth = m_depth;
        m_doomed = false;
    }
    struct Restore {
        DatabaseConnection& connection;
        int flat;
        ~Restore() { connection.m_flatDepth = flat; }
    } restore { *this, outerFlat };
    return commitAfter(scope, body);
}

template <typename Body>
auto DatabaseConnection::transaction(Body&& body) -> decltype(body())
{
    TransactionScope scope(*this);
    return commitAfter(scope, body);
}

template <typename Body>
auto DatabaseConnection::commitAfter(TransactionScope& scope, Body& body) -> decltype(body())
{
    if constexpr (std::is_void_v<decltype(body())>) {
        body();
        scope.commit();
    } else {
        auto result = body();
        scope.commit();
        return result;
    }
}
