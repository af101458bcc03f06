#pragma once

// The part of every table class that is the same for all tables; the generated classes add the
// typed row and companion on top (TypedTable below).

#include "core/database/sql_value.h"
#include "core/database/tables/declaration.h"

#include <QMap>
#include <QString>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

class AppDatabase;

// One column of a table object, as the layer and the synchronisation applier see it.
struct TableColumn {
    const ColumnDeclaration* declaration;
    QString name;         // SQL name
    QString fieldName;    // lowerCamelCase, the key of the JSON form
    QString tableName;    // the table's aliased name
    ColumnType type;
    bool nullable;
};

class Table
{
public:
    Table(AppDatabase& database, const TableDeclaration& declaration, QString alias);
    virtual ~Table() = default;

    const TableDeclaration& declaration() const { return *m_declaration; }
    AppDatabase& database() const { return *m_database; }
    QString actualTableName() const { return m_name; }
    QString aliasedName() const { return m_alias.isEmpty() ? m_name : m_alias; }

    // Column objects in declaration order, built on first use.
    const std::vector<TableColumn>& columns() const;
    const TableColumn* columnBySqlName(const QString& name) const;
    QStringList primaryKey() const;

    // Field name → message for every failing value; empty when the values may be written.
    // With `isInserting`, required columns missing from `values` fail too.
    QMap<QString, QString> validateIntegrity(const ColumnValues& values, bool isInserting) const;
    // Throws InvalidDataError with the layer's text when validateIntegrity finds anything;
    // `describe` gives the companion's text, built only for the message.
    template <typename Describe>
    void requireIntegrity(const ColumnValues& values, bool isInserting, Describe&& describe) const
    {
        const QMap<QString, QString> failures = validateIntegrity(values, isInserting);
        if (!failures.isEmpty())
            throwIntegrityFailure(failures, describe());
    }

    // Statement texts over this table. Each text depends only on which columns `values` carries
    // (in its order) and is built once per such set, then served from a cache.
    QString insertSql(const ColumnValues& values, bool returning) const;
    // The insert of `rows` rows (1 or more) of the columns `values` names, their values bound row
    // after row.
    QString insertRowsSql(const ColumnValues& values, int rows) const;
    QString updateSql(const ColumnValues& values, const QString& where) const;
    // The change of one synchronised row by id, in one statement returning it as stored:
    // version + 1, updated_at (the first parameter), sync_status "pending", then the values (a
    // value that names one of those three is assigned after it, so it wins), then the id.
    QString trackedUpdateSql(const ColumnValues& values) const;
    QString upsertSql(const ColumnValues& values) const;
    // Every column read as "<alias>.<column>", for a join whose rows the generated classes read
    // back with that prefix (fromRow(row, alias)).
    QString prefixedColumns(const QString& alias) const;

private:
    [[noreturn]] void throwIntegrityFailure(const QMap<QString, QString>& failures, const QString& companionText) const;

    enum class Statement : char { Insert, InsertReturning, Upsert, Update, TrackedUpdate, InsertRows };
    // The key of the texts for the columns `values` names: the column positions, or the names
    // themselves for a name this table does not declare (rowid).
    std::string statementKey(Statement kind, const ColumnValues& values) const;
    template <typename Build>
    QString cachedSql(Statement kind, const ColumnValues& values, Build&& build) const;
    QString buildInsertSql(const ColumnValues& values, bool returning) const;

    AppDatabase* m_database;
    const TableDeclaration* m_declaration;
    QString m_name;
    QString m_alias;
    mutable std::once_flag m_columnsBuilt;
    mutable std::vector<TableColumn> m_columns;
    // Services on worker threads share the table objects, hence the lock.
    mutable std::mutex m_statementsLock;
    mutable std::unordered_map<std::string, QString> m_statements;
};

// Typed operations of a generated table. Row provides `static Row fromRow(const SqlRow&,
// const QString& prefix)`; Companion provides `ColumnValues toColumns(bool nullToAbsent)` and
// `QString toString()`.
template <typename RowType, typename CompanionType>
class TypedTable : public Table
{
public:
    using Row = RowType;
    using Companion = CompanionType;

    using Table::Table;

    // Builds a row from a result row; with a prefix, columns are read as "<prefix>.<column>".
    Row map(const SqlRow& row, const QString& tablePrefix = {}) const { return Row::fromRow(row, tablePrefix); }

    // Inserts the companion's present values and returns the row as stored (defaults applied).
    Row insertReturning(const Companion& companion) const;
    // Inserts and returns the new rowid.
    qint64 insert(const Companion& companion) const;
    // Inserts every companion, all naming the same columns, in as few statements as the engine's
    // bound-value limit allows: a bulk write then pays the per-statement work (triggers' statement
    // journal, the full-text index's flush) once per statement instead of once per row. Each
    // companion is checked before anything is written; nothing is read back.
    void insertAll(const std::vector<Companion>& companions) const;
    // Insert-or-update on the primary key with the companion's present values.
    void upsert(const Companion& companion) const;
    // Assigns the companion's present values (and only those) to the rows matching `where`;
    // returns the number of rows changed.
    int update(const Companion& companion, const QString& where, const SqlParams& params = {}) const;
    // The same, returning the rows as stored after the change (the matching rows unchanged when
    // the companion carries no value).
    std::vector<Row> updateReturning(const Companion& companion, const QString& where, const SqlParams& params = {}) const;
    int deleteWhere(const QString& where, const SqlParams& params = {}) const;

    std::vector<Row> select(const QString& where = {}, const SqlParams& params = {}, const QString& orderBy = {}) const;
    std::optional<Row> selectOne(const QString& where, const SqlParams& params = {}) const;
    std::optional<Row> findById(const QString& id) const { return selectOne(QStringLiteral("id = ?"), { id }); }
    // The row `id`, which should be there: std::runtime_error "<table> <id> introuvable" when it
    // is not (not yet synchronised to this computer).
    Row existingById(const QString& id) const;
};

// Runs statements for TypedTable without pulling AppDatabase into every generated header.
namespace table_io {
int execute(const Table& table, const QString& sql, const SqlParams& params);
SqlRows select(const Table& table, const QString& sql, const SqlParams& params);
qint64 lastInsertRowId(const Table& table);
SqlParams valuesOf(const ColumnValues& values);
// Gives the columns that default to the current time and that `values` leaves out the time now,
// in the form every date-time is written in, so that no row holds the engine's own form of it.
void stampCurrentTimes(const Table& table, ColumnValues& values);
// Runs `insertRowsSql` over `rows` (each one companion's values, all naming the same columns).
void insertRows(const Table& table, const std::vector<ColumnValues>& rows);
}

template <typename R, typename C>
R TypedTable<R, C>::insertReturning(const C& companion) const
{
    ColumnValues values = companion.toColumns(false);
    table_io::stampCurrentTimes(*this, values);
    requireIntegrity(values, true, [&] { return companion.toString(); });
    const SqlRows rows = table_io::select(*this, insertSql(values, true), table_io::valuesOf(values));
    return R::fromRow(rows.at(0), {});
}

template <typename R, typename C>
qint64 TypedTable<R, C>::insert(const C& companion) const
{
    ColumnValues values = companion.toColumns(false);
    table_io::stampCurrentTimes(*this, values);
    requireIntegrity(values, true, [&] { return companion.toString(); });
    table_io::execute(*this, insertSql(values, false), table_io::valuesOf(values));
    return table_io::lastInsertRowId(*this);
}

template <typename R, typename C>
void TypedTable<R, C>::insertAll(const std::vector<C>& companions) const
{
    std::vector<ColumnValues> rows;
    rows.reserve(companions.size());
    for (const C& companion : companions) {
        rows.push_back(companion.toColumns(false));
        table_io::stampCurrentTimes(*this, rows.back());
        requireIntegrity(rows.back(), true, [&] { return companion.toString(); });
    }
    table_io::insertRows(*this, rows);
}

template <typename R, typename C>
void TypedTable<R, C>::upsert(const C& companion) const
{
    const ColumnValues values = companion.toColumns(false);
    requireIntegrity(values, true, [&] { return companion.toString(); });
    table_io::execute(*this, upsertSql(values), table_io::valuesOf(values));
}

template <typename R, typename C>
int TypedTable<R, C>::update(const C& companion, const QString& where, const SqlParams& params) const
{
    const ColumnValues values = companion.toColumns(false);
    if (values.empty())
        return 0;
    requireIntegrity(values, false, [&] { return companion.toString(); });
    SqlParams all = table_io::valuesOf(values);
    all.append(params);
    return table_io::execute(*this, updateSql(values, where), all);
}

template <typename R, typename C>
std::vector<R> TypedTable<R, C>::updateReturning(const C& companion, const QString& where, const SqlParams& params) const
{
    const ColumnValues values = companion.toColumns(false);
    if (values.empty())
        return select(where, params);
    requireIntegrity(values, false, [&] { return companion.toString(); });
    SqlParams all = table_io::valuesOf(values);
    all.append(params);
    std::vector<R> result;
    for (const SqlRow& row : table_io::select(*this, updateSql(values, where) + QStringLiteral(" RETURNING *"), all))
        result.push_back(R::fromRow(row, {}));
    return result;
}

template <typename R, typename C>
int TypedTable<R, C>::deleteWhere(const QString& where, const SqlParams& params) const
{
    return table_io::execute(*this, QStringLiteral("DELETE FROM \"%1\" WHERE %2").arg(actualTableName(), where), params);
}

template <typename R, typename C>
R TypedTable<R, C>::existingById(const QString& id) const
{
    std::optional<R> row = findById(id);
    if (!row)
        throw std::runtime_error(QStringLiteral("%1 %2 introuvable").arg(actualTableName(), id).toStdString());
    return std::move(*row);
}

template <typename R, typename C>
std::vector<R> TypedTable<R, C>::select(const QString& where, const SqlParams& params, const QString& orderBy) const
{
    QString sql = QStringLiteral("SELECT * FROM \"%1\"").arg(actualTableName());
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;
    std::vector<R> result;
    for (const SqlRow& row : table_io::select(*this, sql, params))
        result.push_back(R::fromRow(row, {}));
    return result;
}

template <typename R, typename C>
std::optional<R> TypedTable<R, C>::selectOne(const QString& where, const SqlParams& params) const
{
    const SqlRows rows = table_io::select(
        *this, QStringLiteral("SELECT * FROM \"%1\" WHERE %2 LIMIT 1").arg(actualTableName(), where), params);
    if (rows.empty())
        return std::nullopt;
    return R::fromRow(rows.front(), {});
}
