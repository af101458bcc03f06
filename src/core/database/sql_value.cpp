/*
 * Finds values by column name in two shapes: a result row, whose shared hash turns the name into a
 * position, and the ordered name and value pairs of a write, scanned from the front.
 */
#include "core/database/sql_value.h"

#include <stdexcept>

SqlRow::SqlRow(std::shared_ptr<const Columns> columns, QVariantList values)
    : m_columns(std::move(columns))
    , m_values(std::move(values))
{
}

bool SqlRow::contains(const QString& column) const
{
    return m_columns->indexByName.contains(column);
}

const QVariant& SqlRow::value(const QString& column) const
{
    const auto it = m_columns->indexByName.constFind(column);
    // A column that holds null is found and returned as null; a name absent from the result
    // throws.
    if (it == m_columns->indexByName.constEnd())
        throw std::out_of_range("no column " + column.toStdString() + " in the result row");
    return m_values.at(*it);
}

QString boundMarkers(qsizetype count)
{
    return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", "));
}

QVariant valueIn(const ColumnValues& values, const QString& name)
{
    const QVariant* value = valueOf(values, name);
    return value ? *value : QVariant();
}

const QVariant* valueOf(const ColumnValues& values, const QString& name)
{
    // The pointer refers into the vector itself, so it holds only until the vector grows, as setIn
    // can make it do.
    for (const auto& [column, value] : values) {
        if (column == name)
            return &value;
    }
    return nullptr;
}

QString textIn(const ColumnValues& values, const QString& name)
{
    const QVariant value = valueIn(values, name);
    return value.isNull() ? QString() : value.toString();
}

void setIn(ColumnValues& values, const QString& name, const QVariant& value)
{
    for (auto& [column, current] : values) {
        // Replacing in place keeps the column's position in the write.
        if (column == name) {
            current = value;
            return;
        }
    }
    values.emplace_back(name, value);
}
