#include "core/database/watched_query.h"

#include "core/database/database_connection.h"

#include "core/errors/failure_text.h"

#include <QDebug>
#include <QTimer>

WatchedQuery::WatchedQuery(DatabaseConnection& connection, QString sql, SqlParams params, QObject* parent)
    : WatchedQuery(connection, std::move(sql), std::move(params), Decoder(), parent)
{
}

WatchedQuery::WatchedQuery(DatabaseConnection& connection, QString sql, SqlParams params, Decoder decode, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_sql(std::move(sql))
    , m_params(std::move(params))
    , m_decode(std::move(decode))
{
    // A query without a statement only follows the tables given to watchAlso.
    if (!m_sql.isEmpty())
        m_tables = m_connection.tablesReadBy(m_sql);
    connect(&m_connection.changes(), &DatabaseChanges::tablesChanged, this, &WatchedQuery::onTablesChanged,
            Qt::QueuedConnection);
    refresh();
}

void WatchedQuery::refresh()
{
    m_pending = false;
    if (m_decode)
        m_decoded = m_decode(m_connection, m_sql, m_params);
    else if (!m_sql.isEmpty())
        m_rows = m_connection.select(m_sql, m_params);
    m_error.clear();
    ++m_runs;
    emit resultsChanged();
}

void WatchedQuery::watchAlso(const QStringList& tables)
{
    for (const QString& table : tables)
        m_tables.insert(table);
}

void WatchedQuery::rerun()
{
    // A re-run starts from the event loop, where a thrown failure would end the program: the
    // previous rows stay and the failure is reported instead.
    try {
        refresh();
    } catch (...) {
        m_error = failureText(std::current_exception());
        qWarning("Watched query failed: %s", qUtf8Printable(m_error));
        emit failed();
    }
}

void WatchedQuery::onTablesChanged(const QStringList& tables)
{
    if (m_pending)
        return;
    for (const QString& table : tables) {
        if (m_tables.contains(table)) {
            m_pending = true;
            QTimer::singleShot(0, this, &WatchedQuery::rerun);
            return;
        }
    }
}
