#include "core/database/table.h"

#include "core/database/app_database.h"
#include "core/database/database_error.h"

namespace {

QString quoted(const QString& name)
{
    return u'"' + name + u'"';
}

} // namespace

Table::Table(AppDatabase& database, const TableDeclaration& declaration, QString alias)
    : m_database(&database)
    , m_declaration(&declaration)
    , m_name(QString::fromStdString(declaration.name))
    , m_alias(std::move(alias))
{
}

const std::vector<TableColumn>& Table::columns() const
{
    std::call_once(m_columnsBuilt, [this] {
        for (const ColumnDeclaration& column : m_declaration->columns) {
            m_columns.push_back({ &column, QString::fromStdString(column.name), QString::fromStdString(column.fieldName()),
                                  aliasedName(), column.type, column.nullable });
        }
    });
    return m_columns;
}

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

QMap<QString, QString> Table::validateIntegrity(const ColumnValues& values, bool isInserting) const
{
    QMap<QString, QString> failures;
    for (const TableColumn& column : columns()) {
        const auto given = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == column.name; });
        if (given == values.end()) {
            if (isInserting && column.declaration->required())
                failures.insert(column.fieldName, QStringLiteral("This value was required, but isn't present"));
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
    for (const TableColumn& column : columns()) {
        if (const auto it = failures.constFind(column.fieldName); it != failures.constEnd())
            lines.append(QStringLiteral("• %1: %2").arg(column.fieldName, *it));
    }
    throw InvalidDataError(message + lines.join(u'\n'));
}

QString Table::insertSql(const ColumnValues& values, bool returning) const
{
    QStringList names;
    QStringList marks;
    for (const auto& [name, value] : values) {
        names.append(quoted(name));
        marks.append(QStringLiteral("?"));
    }
    QString sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(m_name))
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(quoted(m_name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (returning)
        sql += QStringLiteral(" RETURNING *");
    return sql;
}

QString Table::updateSql(const ColumnValues& values, const QString& where) const
{
    QStringList assignments;
    for (const auto& [name, value] : values)
        assignments.append(quoted(name) + QStringLiteral(" = ?"));
    QString sql = QStringLiteral("UPDATE %1 SET %2").arg(quoted(m_name), assignments.join(QStringLiteral(", ")));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return sql;
}

QString Table::upsertSql(const ColumnValues& values) const
{
    const QStringList key = primaryKey();
    QStringList assignments;
    for (const auto& [name, value] : values) {
        if (!key.contains(name))
            assignments.append(QStringLiteral("%1 = excluded.%1").arg(quoted(name)));
    }
    QStringList quotedKey;
    for (const QString& name : key)
        quotedKey.append(quoted(name));
    QString sql = insertSql(values, false) + QStringLiteral(" ON CONFLICT (%1) DO ").arg(quotedKey.join(QStringLiteral(", ")));
    sql += assignments.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + assignments.join(QStringLiteral(", "));
    return sql;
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

} // namespace table_io
