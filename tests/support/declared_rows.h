#pragma once

// Inserting rows into any declared table from its declaration, so that a test fills another
// domain's table without depending on more of it than its columns.

#include "core/database/database_connection.h"
#include "core/database/schema.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

// Inserts one row of `tableName` as the table was at `version` (columns added later are left
// out). `valueOf` gives each column's value, or nothing to leave the column to its default.
inline void insertDeclaredRow(DatabaseConnection& connection, const std::string& tableName, int version,
                              const std::function<std::optional<QVariant>(const ColumnDeclaration&)>& valueOf)
{
    const TableDeclaration* table = Schema::current().table(tableName);
    if (!table)
        throw std::logic_error("the table " + tableName + " is not declared");
    QStringList names;
    QStringList marks;
    SqlParams params;
    for (const ColumnDeclaration& column : table->columns) {
        if (column.addedIn > version)
            continue;
        const std::optional<QVariant> value = valueOf(column);
        if (!value)
            continue;
        names << QStringLiteral("\"%1\"").arg(QString::fromStdString(column.name));
        marks << QStringLiteral("?");
        params << *value;
    }
    connection.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                           .arg(QString::fromStdString(tableName), names.join(QStringLiteral(", ")),
                                marks.join(QStringLiteral(", "))),
                       params);
}
