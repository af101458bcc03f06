#pragma once

// A query whose result follows the database.
//
// The tables it reads are found once, when it is built. After every committed write that
// touched one of them it runs again on its own thread (the UI thread) and emits
// `resultsChanged`. Changes arriving in one turn of the event loop are coalesced into one
// re-run; rolled-back writes are never announced by the connection, so they cause none.

#include "core/database/sql_value.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <any>
#include <functional>

class DatabaseConnection;

class WatchedQuery final : public QObject
{
    Q_OBJECT

public:
    WatchedQuery(DatabaseConnection& connection, QString sql, SqlParams params, QObject* parent = nullptr);

    // Runs the statement and gives its result decoded in the caller's own form, read in place
    // (DatabaseConnection::each), for a large result that would otherwise be kept as SqlRows and
    // converted again.
    using Decoder = std::function<std::any(DatabaseConnection& connection, const QString& sql, const SqlParams& params)>;
    // A query whose every run keeps what `decode` gives (decoded()) instead of rows: rows() stays
    // empty.
    WatchedQuery(DatabaseConnection& connection, QString sql, SqlParams params, Decoder decode, QObject* parent = nullptr);

    const SqlRows& rows() const { return m_rows; }
    // The last run's result, for a query built with a Decoder (empty otherwise).
    const std::any& decoded() const { return m_decoded; }
    // Frees the last result: rows() is empty until the next run. For the one reader of a large
    // result that keeps its own decoded copy and reads the rows again only when they change.
    void releaseRows() { m_rows = SqlRows(); }
    const QSet<QString>& tables() const { return m_tables; }
    // How many times the query has run (1 after construction).
    int runs() const { return m_runs; }

    // Runs the query now; throws the database's failure.
    void refresh();
    // Re-runs also after changes to `tables`, which the statement does not read itself (a
    // caller that builds its result from further reads of those tables).
    void watchAlso(const QStringList& tables);
    // The text of the failure of the last re-run after a change, or empty when it succeeded.
    const QString& errorText() const { return m_error; }

signals:
    void resultsChanged();
    // A re-run after a change failed; rows() keeps the previous result.
    void failed();

private:
    void onTablesChanged(const QStringList& tables);
    void rerun();

    DatabaseConnection& m_connection;
    QString m_sql;
    SqlParams m_params;
    QSet<QString> m_tables;
    SqlRows m_rows;
    Decoder m_decode;
    std::any m_decoded;
    QString m_error;
    bool m_pending = false;
    int m_runs = 0;
};
