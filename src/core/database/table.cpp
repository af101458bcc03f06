/*
 * Turns a table declaration and a list of named values into checked, parameterised SQL, and runs
 * it on the table's database. The typed operations in table.h take a companion's values, stamp
 * missing times on a plain insert, check the values, ask for the statement text and bind the
 * values in the same order. That order ties everything together: text, cache key and parameters
 * must come from one unchanged value list. Column list and statement texts are built lazily inside
 * const methods and shared between threads, the first through a once-flag, the second under a
 * mutex.
 */
#include "core/database/table.h"

#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/database/date_time_codec.h"

#include <algorithm>
#include <stdexcept>

namespace {

QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

} // namespace

// Keeps the addresses of the database and the declaration, so both must outlive the table. The
// columns built later point into the declaration too.
Table::Table(AppDatabase& database, const TableDeclaration& declaration, QString alias)
    : m_database(&database)
    , m_declaration(&declaration)
    , m_name(QString::fromStdString(declaration.name))
    , m_alias(std::move(alias))
{
}

const std::vector<TableColumn>& Table::columns() const
{
    // Threads arriving together wait for a single build, and the vector isn't touched afterwards.
    // The returned reference, and pointers from columnBySqlName, therefore stay valid as long as
    // the table does.
    std::call_once(m_columnsBuilt, [this] {
        for (const ColumnDeclaration& column : m_declaration->columns) {
            m_columns.push_back({ &column, QString::fromStdString(column.name), QString::fromStdString(column.fieldName()),
                                  aliasedName(), column.type, column.nullable });
        }
    });
    return m_columns;
}

// Matches the exact spelling, case included, and gives null for a name the table does not declare,
// such as rowid.
const TableColumn* Table::columnBySqlName(const QString& name) const
{
    for (const TableColumn& column : columns()) {
        if (column.name == name)
            return &column;
    }
    return nullptr;
}

QStringList Table::primaryKey() const
{
    QStringList key;
    for (const std::string& name : m_declaration->primaryKey)
        key.append(QString::fromStdString(name));
    return key;
}

// Walks the declared columns rather than the values, so a name the table does not declare is not
// reported here.
QMap<QString, QString> Table::validateIntegrity(const ColumnValues& values, bool isInserting) const
{
    QMap<QString, QString> failures;
    for (const TableColumn& column : columns()) {
        const auto given = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == column.name; });
        if (given == values.end()) {
            if (isInserting && column.declaration->required())
                failures.insert(column.fieldName, QStringLiteral("This value was required, but isn't present"));
            // An absent column is fine in an update, which leaves its stored value alone, and in
            // an insert when the declaration does not require it.
            continue;
        }
        const QVariant& value = given->second;
        if (value.isNull()) {
            if (!column.nullable) {
                failures.insert(column.fieldName,
                                QStringLiteral("This column is not nullable and doesn't have a default value. "
                                               "Null fields thus can't be inserted."));
            }
            continue;
        }
        if (column.type == ColumnType::Text) {
            // Lengths count UTF-16 code units, which is what QString::size() counts.
            const qsizetype length = value.toString().size();
            const auto& declared = *column.declaration;
            // Both bounds are inclusive: with a minimum of 1 and a maximum of 120, an empty text
            // fails the first test, 120 units pass and 121 fail the second.
            if (declared.minLength && length < *declared.minLength)
                failures.insert(column.fieldName, QStringLiteral("Must at least be %1 characters long.").arg(*declared.minLength));
            else if (declared.maxLength && length > *declared.maxLength)
                failures.insert(column.fieldName, QStringLiteral("Must at most be %1 characters long.").arg(*declared.maxLength));
        }
    }
    return failures;
}

void Table::throwIntegrityFailure(const QMap<QString, QString>& failures, const QString& companionText) const
{
    QString message = QStringLiteral("Sorry, %1 cannot be used for that because: \n").arg(companionText);
    // Failures in column order, as the companion lists them.
    QStringList lines;
    // The map iterates by field name alphabetically, so the loop follows the columns and looks
    // each one up.
    for (const TableColumn& column : columns()) {
        if (const auto it = failures.constFind(column.fieldName); it != failures.constEnd())
            lines.append(QStringLiteral("• %1: %2").arg(column.fieldName, *it));
    }
    throw InvalidDataError(message + lines.join(u'\n'));
}

// Encodes the statement kind in one byte, then two bytes per declared column. Order counts: the
// same columns listed differently get another key, because their parameters are bound in another
// order. An insert of the columns at positions 0 and 3 gives the bytes 0, 0, 0, 3, 0.
std::string Table::statementKey(Statement kind, const ColumnValues& values) const
{
    const std::vector<TableColumn>& all = columns();
    std::string key(1, static_cast<char>(kind));
    key.reserve(1 + 2 * values.size());
    // Companions list their values in column order, so the search resumes where the last
    // value was found and one pass over the columns serves the whole write.
    size_t next = 0;
    for (const auto& [name, value] : values) {
        size_t found = all.size();
        for (size_t i = next; i < all.size(); ++i) {
            if (all[i].name == name) {
                found = i;
                break;
            }
        }
        // Wraps round to the columns before the resume point. This finds the times that
        // stampCurrentTimes appends after the companion's own values, and a column named twice.
        for (size_t i = 0; found == all.size() && i < next; ++i) {
            if (all[i].name == name)
                found = i;
        }
        if (found == all.size()) {
            // Not a declared column: spelled out, after a marker no position byte pair can hold.
            key += '\xff';
            key += name.toStdString();
            key += '\0';
            continue;
        }
        // Low seven bits first, then the rest: position 130 becomes 2, 1. The first byte of a pair
        // never exceeds 0x7f, which keeps it distinct from the 0xff marker.
        key += static_cast<char>(found & 0x7f);
        key += static_cast<char>(found >> 7);
        next = found + 1;
    }
    return key;
}

template <typename Build>
QString Table::cachedSql(Statement kind, const ColumnValues& values, Build&& build) const
{
    std::string key = statementKey(kind, values);
    {
        const std::lock_guard guard(m_statementsLock);
        if (const auto it = m_statements.find(key); it != m_statements.end())
            return it->second;
    }
    // Built with the lock released, so two threads may both build the same text. try_emplace keeps
    // whichever came first and both callers return that one, as a copy they may extend.
    QString sql = build();
    const std::lock_guard guard(m_statementsLock);
    return m_statements.try_emplace(std::move(key), std::move(sql)).first->second;
}

QString Table::insertSql(const ColumnValues& values, bool returning) const
{
    return cachedSql(returning ? Statement::InsertReturning : Statement::Insert, values,
                     [&] { return buildInsertSql(values, returning); });
}

QString Table::insertRowsSql(const ColumnValues& values, int rows) const
{
    std::string key = statementKey(Statement::InsertRows, values);
    // The row count is part of the key because the number of value groups is part of the text.
    key.append(reinterpret_cast<const char*>(&rows), sizeof rows);
    {
        const std::lock_guard guard(m_statementsLock);
        if (const auto it = m_statements.find(key); it != m_statements.end())
            return it->second;
    }
    QStringList names;
    for (const auto& [name, value] : values)
        names.append(quoted(name));
    const QString row = u'(' + boundMarkers(qsizetype(values.size())) + u')';
    QStringList all;
    all.reserve(rows);
    for (int i = 0; i < rows; ++i)
        all.append(row);
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                      .arg(quoted(m_name), names.join(QStringLiteral(", ")), all.join(QStringLiteral(", ")));
    const std::lock_guard guard(m_statementsLock);
    return m_statements.try_emplace(std::move(key), std::move(sql)).first->second;
}

QString Table::buildInsertSql(const ColumnValues& values, bool returning) const
{
    QStringList names;
    QStringList marks;
    for (const auto& [name, value] : values) {
        names.append(quoted(name));
        marks.append(QStringLiteral("?"));
    }
    // An insert without any column needs its own form, as SQLite does not accept empty lists of
    // names and values.
    QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_name))
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(quoted(m_name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (returning)
        sql += QStringLiteral(" RETURNING *");
    return sql;
}

// Only the part up to SET is cached; the condition is appended to the caller's copy, so varied
// conditions do not fill the cache. Bind the assigned values first, then those of the condition.
// An empty condition updates every row, and `values` must name at least one column, which the
// typed updates ensure by returning early.
QString Table::updateSql(const ColumnValues& values, const QString& where) const
{
    QString sql = cachedSql(Statement::Update, values, [&] {
        QStringList assignments;
        for (const auto& [name, value] : values)
            assignments.append(quoted(name) + QStringLiteral(" = ?"));
        return QStringLiteral("UPDATE %1 SET %2").arg(quoted(m_name), assignments.join(QStringLiteral(", ")));
    });
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

QString Table::trackedUpdateSql(const ColumnValues& values) const
{
    // With one value "name" the parameters are the time, the name and the id. With no values the
    // text is still valid, and just marks the row as changed.
    return cachedSql(Statement::TrackedUpdate, values, [&] {
        QStringList assignments { QStringLiteral("version = version + 1"), QStringLiteral("updated_at = ?"),
                                  QStringLiteral("sync_status = 'pending'") };
        for (const auto& [name, value] : values)
            assignments.append(quoted(name) + QStringLiteral(" = ?"));
        return QStringLiteral("UPDATE %1 SET %2 WHERE id = ? RETURNING *")
            .arg(quoted(m_name), assignments.join(QStringLiteral(", ")));
    });
}

QString Table::upsertSql(const ColumnValues& values) const
{
    // Key columns identify the row and are not reassigned. `excluded` refers to the value the
    // insert would have written, so each value is bound only once. Columns missing from `values`
    // keep their stored content on a conflict, and values made of key columns alone leave the
    // existing row as it is.
    return cachedSql(Statement::Upsert, values, [&] {
        const QStringList key = primaryKey();
        QStringList assignments;
        for (const auto& [name, value] : values) {
            if (!key.contains(name))
                assignments.append(QStringLiteral("%1 = excluded.%1").arg(quoted(name)));
        }
        QStringList quotedKey;
        for (const QString& name : key)
            quotedKey.append(quoted(name));
        QString sql = buildInsertSql(values, false)
            + QStringLiteral(" ON CONFLICT (%1) DO ").arg(quotedKey.join(QStringLiteral(", ")));
        sql += assignments.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + assignments.join(QStringLiteral(", "));
        return sql;
    });
}

namespace table_io {

int execute(const Table& table, const QString& sql, const SqlParams& params)
{
    return table.database().connection().execute(sql, params);
}

SqlRows select(const Table& table, const QString& sql, const SqlParams& params)
{
    return table.database().connection().select(sql, params);
}

// Reads state of the connection that the next insert replaces, so call it directly after the
// insert concerned.
qint64 lastInsertRowId(const Table& table)
{
    return table.database().connection().lastInsertRowId();
}

SqlParams valuesOf(const ColumnValues& values)
{
    SqlParams params;
    params.reserve(static_cast<qsizetype>(values.size()));
    for (const auto& [name, value] : values)
        params.append(value);
    return params;
}

// Must run before the statement text and the parameters are made, since it lengthens the value
// list. A column given explicitly, even as null, is left alone.
void stampCurrentTimes(const Table& table, ColumnValues& values)
{
    QVariant now;
    for (const TableColumn& column : table.columns()) {
        if (!column.declaration || column.declaration->defaultValue.kind != ColumnDefault::Kind::CurrentTimestamp)
            continue;
        if (std::any_of(values.begin(), values.end(), [&](const auto& value) { return value.first == column.name; }))
            continue;
        // Read once at first need, so all the columns stamped in one call hold the same time.
        if (!now.isValid())
            now = DateTimeCodec::toSql(QDateTime::currentDateTime());
        values.emplace_back(column.name, now);
    }
}

void insertRows(const Table& table, const std::vector<ColumnValues>& rows)
{
    if (rows.empty())
        return;
    const ColumnValues& first = rows.front();
    // One text, made from the first row, serves them all, so a row with other columns or another
    // order would bind values to the wrong columns. Checked before anything is written.
    for (const ColumnValues& row : rows) {
        const bool sameColumns = row.size() == first.size()
            && std::equal(row.begin(), row.end(), first.begin(), [](const auto& a, const auto& b) { return a.first == b.first; });
        if (!sameColumns)
            throw std::logic_error("insertRows: every row names the same columns");
    }
    // Statements of 2^k rows, the largest first, so that a table has a few statement texts
    // whatever the number of rows, each within the engine's default bound-value limit.
    constexpr qsizetype maxBound = 32766;
    constexpr qsizetype maxRows = 512;
    const qsizetype columns = std::max<qsizetype>(qsizetype(first.size()), 1);
    qsizetype chunk = 1;
    // With 10 columns the chunk reaches 512 rows (5120 values); with 100 it stops at 256, as 512
    // rows would need 51200 values.
    while (chunk * 2 <= maxRows && chunk * 2 * columns <= maxBound)
        chunk *= 2;
    std::size_t next = 0;
    while (next < rows.size()) {
        // Halves until the chunk fits what is left: 1000 rows of 10 columns go as 512, 256, 128,
        // 64, 32 and 8. At least one row remains here, so the chunk never drops below 1.
        while (std::size_t(chunk) > rows.size() - next)
            chunk /= 2;
        SqlParams params;
        params.reserve(chunk * columns);
        for (qsizetype i = 0; i < chunk; ++i) {
            for (const auto& [name, value] : rows[next + std::size_t(i)])
                params.append(value);
        }
        execute(table, table.insertRowsSql(first, int(chunk)), params);
        next += std::size_t(chunk);
    }
}

} // namespace table_io

// Alias c and column name give c."name" AS "c.name", which keeps equally named columns of joined
// tables apart. The alias stands unquoted before the dot, so it must be a plain identifier.
QString Table::prefixedColumns(const QString& alias) const
{
    QStringList list;
    for (const TableColumn& column : columns())
        list << QStringLiteral("%1.\"%2\" AS \"%1.%2\"").arg(alias, column.name);
    return list.join(QStringLiteral(", "));
}
