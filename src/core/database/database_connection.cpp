#include "core/database/database_connection.h"

#include "core/database/checkpoint_connection.h"
#include "core/database/database_error.h"
#include "core/database/date_time_codec.h"
#include "core/database/encrypted_file.h"
#include "core/database/idle_checkpoint.h"
#include "core/database/column_texts.h"
#include "core/database/statement_row.h"
#include "core/database/statement_stop.h"
#include "core/database/text_fold_function.h"
#include "core/i18n/translation.h"
#include "core/platform/lock_holder.h"

#include <array>
#include <chrono>
#include <thread>
#include <QFile>

#include <sqlite3.h>

#include <vector>

namespace {

// The opening's failure when another program holds the file locked past the busy time-out,
// naming it when the system says which.
QString lockedText(const std::optional<QString>& program)
{
    if (program)
        return tr(QStringLiteral("La base de données est verrouillée par un autre programme : « {p} ». Fermez-le, puis relancez "
                                 "OStrel."),
                  { { QStringLiteral("p"), *program } });
    return tr(QStringLiteral("La base de données est verrouillée par un autre programme. Fermez-le (ou redémarrez "
                             "l'ordinateur), puis relancez OStrel."));
}


// Values small enough to stay bound between runs of a read (no blob, no long text), of kinds
// whose bound form follows from their value alone.
bool keepsBindings(const SqlParams& params)
{
    for (const QVariant& value : params) {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            break;
        case QMetaType::QString:
            if (static_cast<const QString*>(value.constData())->size() > 256)
                return false;
            break;
        default:
            return false;
        }
    }
    return true;
}

// Whether `next` binds exactly what `kept` bound (both of the kinds keepsBindings accepts).
bool sameBindings(const SqlParams& kept, const SqlParams& next)
{
    if (kept.size() != next.size())
        return false;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QVariant& a = kept.at(i);
        const QVariant& b = next.at(i);
        if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
            return false;
        if (!a.isNull() && a != b)
            return false;
    }
    return true;
}

} // namespace

DatabaseConnection::DatabaseConnection(std::function<QString()> path, QString key, OpeningHook onOpen)
    : m_path(std::move(path))
    , m_key(std::move(key))
    , m_onOpen(std::move(onOpen))
    , m_changes(std::make_unique<DatabaseChanges>())
    // The log is folded on a checkpoint-only connection of its own, opened with the same key on the
    // first checkpoint: this one's lock stays free for the sales meanwhile. It goes (emptying the
    // log) with the idle checkpoint, before this connection closes.
    , m_checkpoints(std::make_unique<IdleCheckpoint>([this, own = std::make_shared<CheckpointConnection>()] {
        own->checkpointPassive(m_path(), m_key);
    }))
{
}

DatabaseConnection::~DatabaseConnection()
{
    m_checkpoints.reset();  // waits for a running checkpoint before the file is closed
    for (const Prepared& prepared : std::as_const(m_statements))
        sqlite3_finalize(prepared.statement);
    if (m_db)
        sqlite3_close_v2(m_db);
}

void DatabaseConnection::ensureOpen()
{
    if (m_db && !m_opening)
        return;
    if (m_openFailure)
        throw DatabaseError(QString::fromUtf8(m_openFailure->what()), SQLITE_ERROR);
    if (m_opening)
        return;  // statements of the opening hook itself
    open();
}

void DatabaseConnection::open()
{
    const QByteArray file = QFile::encodeName(m_path());
    // Every call on the connection is made under m_lock, so the engine's own mutex per connection
    // is left out ("multi-thread" mode). That is also what lets rows be read through the values
    // sqlite3_column_value gives (statement_row.h): without a connection mutex they are usable
    // like any other value.
    const int rc = sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        m_openFailure = std::make_unique<std::runtime_error>(message.toStdString());
        throw DatabaseError(message, rc);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Before the key statement and every opening step: a start while another process still
    // holds the lock waits for it instead of failing at once with "database is locked".
    sqlite3_busy_timeout(m_db, busyTimeoutMs);
    // Set once for the connection's life: setting an authorizer expires every prepared statement,
    // so one set per preparation would make each kept statement prepare itself again.
    sqlite3_set_authorizer(m_db, &DatabaseConnection::onAuthorize, this);
    m_opening = true;
    try {
        // Before anything runs: the search index triggers and the search statements call it.
        if (!registerTextFold(m_db))
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_errcode(m_db));
        if (!m_key.isEmpty())
            runPlain(keyPragma(m_key).toUtf8().constData());
        if (m_onOpen)
            m_onOpen(*this);
        runPlain("PRAGMA journal_mode = WAL");
        // A committed sale is on disk before its receipt prints: it survives a power cut.
        runPlain("PRAGMA synchronous = FULL");
        // No checkpoint inside a commit: the idle checkpoint folds the log on a worker.
        runPlain("PRAGMA wal_autocheckpoint = 0");
        // Statement journals (one per nested write) stay in memory: no temporary file per savepoint.
        runPlain("PRAGMA temp_store = MEMORY");
        // Up to 64 MiB of decrypted pages (the default is 2 MiB): a list over the whole catalogue
        // or the home screen's figures then re-run from memory instead of decrypting every page
        // again (32 MiB held the catalogue but not the home screen's indexes beside it).
        setPageCache(m_wideReaders > 0 ? widePageCacheKib : normalPageCacheKib);
    } catch (const std::exception& error) {
        m_opening = false;
        for (const Prepared& prepared : std::as_const(m_statements))
            sqlite3_finalize(prepared.statement);
        m_statements.clear();
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        const auto* engine = dynamic_cast<const DatabaseError*>(&error);
        if (engine && (engine->extendedCode() & 0xff) == SQLITE_BUSY) {
            // Another program kept the file locked past the wait: say which, in words.
            const QString path = m_path();
            const DatabaseError locked(lockedText(programLocking({ path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm") })),
                                       engine->extendedCode());
            m_openFailure = std::make_unique<std::runtime_error>(locked.what());
            throw locked;
        }
        m_openFailure = std::make_unique<std::runtime_error>(error.what());
        throw;
    }
    m_opening = false;
    sqlite3_update_hook(m_db, &DatabaseConnection::onUpdate, this);
    sqlite3_wal_hook(m_db, &DatabaseConnection::onWalCommit, this);
    sqlite3_progress_handler(m_db, stopCheckSteps, &DatabaseConnection::onProgress, this);
}

int DatabaseConnection::onProgress(void* self)
{
    // Called on the thread that runs the statement, under the lock. Inside a transaction the
    // statement goes on: its writes (or its rollback) are never cut half-way.
    return static_cast<DatabaseConnection*>(self)->m_depth == 0 && StatementStop::requested() ? 1 : 0;
}

int DatabaseConnection::onWalCommit(void* self, sqlite3*, const char*, int pages)
{
    // Inside the commit: only note the log's size; the checkpoint is asked for after it.
    static_cast<DatabaseConnection*>(self)->m_walPages = pages;
    return SQLITE_OK;
}

void DatabaseConnection::copyInto(sqlite3* target, int pagesPerStep)
{
    const auto failed = [target] {
        return DatabaseError(QString::fromUtf8(sqlite3_errmsg(target)), sqlite3_extended_errcode(target));
    };
    // The copy is a new file, named by the caller only once complete: it is written without a
    // journal or syncs (the engine would otherwise sync the whole file inside the last step,
    // holding the lock for seconds) and synced once at the end, outside the lock.
    if (sqlite3_exec(target, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw failed();
    sqlite3_backup* backup = nullptr;
    {
        std::lock_guard guard(m_lock);
        ensureOpen();
        backup = sqlite3_backup_init(target, "main", m_db, "main");
    }
    if (!backup)
        throw failed();
    int code = SQLITE_OK;
    while (code == SQLITE_OK || code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        {
            std::lock_guard guard(m_lock);
            code = sqlite3_backup_step(backup, pagesPerStep);
        }
        // The lock is not fair: without a pause this loop would take it back at once and the
        // other threads' statements would wait for the whole copy after all.
        std::this_thread::sleep_for(std::chrono::milliseconds(code == SQLITE_OK ? 1 : 5));
    }
    {
        std::lock_guard guard(m_lock);
        sqlite3_backup_finish(backup);
    }
    if (code != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errstr(code)), code);
    // The pages carry this file's write-ahead-log mark; the copy is a file of its own.
    if (sqlite3_exec(target, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw failed();
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(target, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods
        || file->pMethods->xSync(file, SQLITE_SYNC_FULL) != SQLITE_OK)
        throw DatabaseError(QStringLiteral("The copy could not be written to the disk."), SQLITE_IOERR_FSYNC);
}

void DatabaseConnection::waitForCheckpoint()
{
    m_checkpoints->waitForRunning();
}

void DatabaseConnection::setPageCache(int kibibytes)
{
    runPlain((QByteArrayLiteral("PRAGMA cache_size = -") + QByteArray::number(kibibytes)).constData());
}

void DatabaseConnection::widenPageCache()
{
    std::lock_guard guard(m_lock);
    if (m_wideReaders++ == 0 && m_db && !m_opening)
        setPageCache(widePageCacheKib);
}

void DatabaseConnection::narrowPageCache()
{
    std::lock_guard guard(m_lock);
    // A smaller cache frees the unused pages beyond it at once.
    if (--m_wideReaders == 0 && m_db && !m_opening)
        setPageCache(normalPageCacheKib);
}

void DatabaseConnection::runPlain(const char* sql)
{
    char* error = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DatabaseError(message, sqlite3_extended_errcode(m_db));
    }
}

void DatabaseConnection::fail(int code)
{
    Q_UNUSED(code);
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
}

DatabaseConnection::Prepared& DatabaseConnection::prepare(const QString& sql)
{
    if (const auto it = m_statements.find(sql); it != m_statements.end()) {
        // A schema change makes the engine re-prepare the statement, possibly with other columns.
        if (it->columns->names.size() == sqlite3_column_count(it->statement))
            return *it;
        sqlite3_finalize(it->statement);
        m_statements.erase(it);
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // The tables the statement reads are noted while it is prepared, for the watched queries.
    QSet<QString> tables;
    m_readTables = &tables;
    const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                      &statement, nullptr);
    m_readTables = nullptr;
    if (rc != SQLITE_OK)
        fail(rc);
    if (!statement)
        throw DatabaseError(QStringLiteral("empty statement"), SQLITE_MISUSE);
    auto columns = std::make_shared<SqlRow::Columns>();
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, i));
        columns->names.append(name);
        columns->indexByName.insert(name, i);
    }
    tables.remove(QStringLiteral("sqlite_master"));
    tables.remove(QStringLiteral("sqlite_schema"));
    return *m_statements.insert(sql, Prepared { statement, std::move(columns), std::move(tables) });
}

void DatabaseConnection::bind(sqlite3_stmt* statement, const SqlParams& params)
{
    if (params.size() != sqlite3_bind_parameter_count(statement))
        throw DatabaseError(QStringLiteral("%1 values given for %2 parameters")
                                .arg(params.size())
                                .arg(sqlite3_bind_parameter_count(statement)),
                            SQLITE_RANGE);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params.at(i);
        const int index = i + 1;
        int rc = SQLITE_OK;
        if (value.isNull()) {
            rc = sqlite3_bind_null(statement, index);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(statement, index, value.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
                rc = sqlite3_bind_int64(statement, index, value.toLongLong());
                break;
            case QMetaType::Double:
                rc = sqlite3_bind_double(statement, index, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob64(statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDateTime: {
                const QByteArray text = DateTimeCodec::toSql(value.toDateTime()).toUtf8();
                rc = sqlite3_bind_text64(statement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            default: {
                const QByteArray text = value.toString().toUtf8();
                rc = sqlite3_bind_text64(statement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(rc);
    }
}

int DatabaseConnection::execute(const QString& sql, const SqlParams& params)
{
    std::lock_guard guard(m_lock);
    ensureOpen();
    Prepared& prepared = prepare(sql);
    // Run with its own values, which it clears after: a read of the same text binds again.
    prepared.keptBindings.reset();
    sqlite3_stmt* statement = prepared.statement;
    struct Reset {
        sqlite3_stmt* s;
        ~Reset() { sqlite3_reset(s); sqlite3_clear_bindings(s); }
    } reset { statement };
    bind(statement, params);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        if (m_depth == 0)
            m_touched.clear();
        fail(rc);
    }
    const int changed = sqlite3_changes(m_db);
    announceIfCommitted();
    return changed;
}

SqlRows DatabaseConnection::select(const QString& sql, const SqlParams& params)
{
    SqlRows rows;
    each(sql, params, [&](const StatementRow& row) {
        const int count = row.size();
        QVariantList values;
        values.reserve(count);
        for (int i = 0; i < count; ++i)
            values.append(row.value(i));
        rows.emplace_back(row.columns(), std::move(values));
    });
    return rows;
}

void DatabaseConnection::each(const QString& sql, const SqlParams& params,
                              const std::function<void(const StatementRow&)>& onRow)
{
    std::lock_guard guard(m_lock);
    ensureOpen();
    Prepared& prepared = prepare(sql);
    sqlite3_stmt* statement = prepared.statement;
    const std::shared_ptr<const SqlRow::Columns> columns = prepared.columns;
    // The same values as the statement's last run stay bound: binding again (or clearing) makes
    // the engine prepare the statement anew when its plan was chosen for the bound values.
    const bool keep = keepsBindings(params);
    struct Reset {
        sqlite3_stmt* s;
        bool keep;
        ~Reset()
        {
            sqlite3_reset(s);
            if (!keep)
                sqlite3_clear_bindings(s);
        }
    } reset { statement, keep };
    if (!prepared.keptBindings || !sameBindings(*prepared.keptBindings, params)) {
        prepared.keptBindings.reset();
        bind(statement, params);
        if (keep)
            prepared.keptBindings = params;
    }

    const int count = sqlite3_column_count(statement);
    // Each column's value is fetched once per row (one call into the engine), then read typed;
    // the values of up to 32 columns are noted on the stack.
    std::array<sqlite3_value*, 32> fewValues {};
    std::vector<sqlite3_value*> manyValues;
    sqlite3_value** values = fewValues.data();
    if (count > static_cast<int>(fewValues.size())) {
        manyValues.resize(static_cast<size_t>(count));
        values = manyValues.data();
    }
    // Shared texts from the second row on: a single-row read (a lookup, a write's RETURNING row)
    // pays nothing for sharing.
    std::vector<ColumnTexts> texts;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int i = 0; i < count; ++i)
            values[i] = sqlite3_column_value(statement, i);
        const StatementRow row(values, count, columns, texts.empty() ? nullptr : texts.data());
        onRow(row);
        if (texts.empty())
            texts.resize(static_cast<size_t>(count));
    }
    if (rc != SQLITE_DONE) {
        if (m_depth == 0)
            m_touched.clear();
        fail(rc);
    }
    // A query with RETURNING writes too.
    announceIfCommitted();
}

QVariant DatabaseConnection::selectValue(const QString& sql, const SqlParams& params)
{
    const SqlRows rows = select(sql, params);
    if (rows.empty() || rows.front().size() == 0)
        return {};
    return rows.front().at(0);
}

qint64 DatabaseConnection::lastInsertRowId()
{
    std::lock_guard guard(m_lock);
    ensureOpen();
    return sqlite3_last_insert_rowid(m_db);
}

QSet<QString> DatabaseConnection::tablesReadBy(const QString& sql)
{
    std::lock_guard guard(m_lock);
    ensureOpen();
    // Prepared once and kept: the watched query that asks runs the same text next.
    return prepare(sql).tables;
}

int DatabaseConnection::onAuthorize(void* self, int action, const char* table, const char*, const char*, const char*)
{
    QSet<QString>* tables = static_cast<DatabaseConnection*>(self)->m_readTables;
    if (tables && action == SQLITE_READ && table)
        tables->insert(QString::fromUtf8(table));
    return SQLITE_OK;
}

void DatabaseConnection::onUpdate(void* self, int, const char*, const char* table, long long)
{
    static_cast<DatabaseConnection*>(self)->m_touched.insert(QString::fromUtf8(table));
}

void DatabaseConnection::announceIfCommitted()
{
    if (m_depth > 0)
        return;
    if (m_walPages > 0) {
        m_checkpoints->committed(m_walPages);
        m_walPages = 0;
    }
    if (m_touched.isEmpty())
        return;
    QStringList tables(m_touched.cbegin(), m_touched.cend());
    m_touched.clear();
    tables.sort();
    emit m_changes->tablesChanged(tables);
}

DatabaseConnection::TransactionScope::TransactionScope(DatabaseConnection& connection)
    : m_connection(connection)
    , m_guard(connection.m_lock)
    , m_level(connection.m_depth)
    , m_flat(connection.m_flatDepth > 0 && connection.m_depth >= connection.m_flatDepth)
{
    m_connection.ensureOpen();
    m_touchedBefore = m_connection.m_touched;
    if (m_level == 0)
        m_connection.runPlain("BEGIN IMMEDIATE");
    else if (!m_flat)
        m_connection.runPlain(QStringLiteral("SAVEPOINT sp%1").arg(m_level).toUtf8().constData());
    ++m_connection.m_depth;
}

void DatabaseConnection::TransactionScope::commit()
{
    Q_ASSERT(!m_done);
    if (!m_flat && m_connection.m_doomed) {
        // An inner part of an all-or-nothing transaction failed and was caught: it cannot
        // commit; the rollback of this scope (its destructor) undoes it.
        throw DatabaseError(QStringLiteral("A part of the transaction failed: nothing was written."), SQLITE_ABORT);
    }
    if (m_level == 0)
        m_connection.runPlain("COMMIT");
    else if (!m_flat)
        m_connection.runPlain(QStringLiteral("RELEASE sp%1").arg(m_level).toUtf8().constData());
    m_done = true;
    --m_connection.m_depth;
    m_connection.announceIfCommitted();
}

DatabaseConnection::TransactionScope::~TransactionScope()
{
    if (m_done)
        return;
    if (m_flat) {
        // Joined without a savepoint: what it wrote stays until the whole transaction ends,
        // which can now only roll back.
        m_connection.m_doomed = true;
        --m_connection.m_depth;
        return;
    }
    try {
        if (m_level == 0) {
            m_connection.runPlain("ROLLBACK");
        } else {
            const QByteArray name = QStringLiteral("sp%1").arg(m_level).toUtf8();
            m_connection.runPlain(("ROLLBACK TO " + name).constData());
            m_connection.runPlain(("RELEASE " + name).constData());
        }
    } catch (const std::exception&) {
        // A failed COMMIT already ended the transaction; nothing is left to undo.
    }
    --m_connection.m_depth;
    m_connection.m_touched = m_level == 0 ? QSet<QString>() : m_touchedBefore;
    // Rolled back to before any all-or-nothing part inside it.
    m_connection.m_doomed = false;
}
