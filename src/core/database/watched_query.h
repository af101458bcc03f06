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

class DatabaseConnection;

class WatchedQuery final : public QObject
{
    Q_OBJECT

public:
    WatchedQuery(DatabaseConnection& connection, QString sql, SqlParams params, QObject* parent = nullptr);

    const SqlRows& rows() const { return m_rows; }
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
    QString m_error;
    bool m_pending = false;
    int m_runs = 0;
};
