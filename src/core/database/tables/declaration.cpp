/*
 * Turns the schema declarations into text: SQL for creating tables, and C++ names for the classes
 * and fields generated from them. A table statement is assembled from each column's definition(),
 * which in turn appends constraintText(), followed by the table-level keys. The naming functions
 * work on the snake_case SQL names and give way to a name declared explicitly. Nothing here opens
 * a database or changes a declaration.
 */
#include "core/database/tables/declaration.h"

#include <cctype>

namespace {

std::string quoted(const std::string& name)
{
    return '"' + name + '"';
}

// Doubles each single quote, as SQL requires inside a literal: l'eau becomes 'l''eau'.
std::string sqlTextLiteral(const std::string& text)
{
    std::string literal = "'";
    for (char c : text) {
        if (c == '\'')
            literal += '\'';
        literal += c;
    }
    return literal + "'";
}

const char* sqlType(ColumnType type)
{
    switch (type) {
    case ColumnType::Text:
    case ColumnType::DateTime:
        return "TEXT";
    case ColumnType::Integer:
    case ColumnType::Boolean:
        return "INTEGER";
    case ColumnType::Blob:
        return "BLOB";
    }
    // Reached only by a value outside the enumerators, since the switch returns for each of them.
    return "TEXT";
}

std::string joinQuoted(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names) {
        if (!joined.empty())
            joined += ", ";
        joined += quoted(name);
    }
    return joined;
}

std::string createStatementOf(const TableDeclaration& table, int version)
{
    std::string sql = "CREATE TABLE IF NOT EXISTS " + quoted(table.name) + " (";
    bool first = true;
    for (const ColumnDeclaration& column : table.columns) {
        // Columns that came with the table have `addedIn` 0 and stay for any version from 0 up.
        // For cash_sessions at version 15, device_id (15) is kept and device_name (16) is left
        // out.
        if (column.addedIn > version)
            continue;
        // A flag rather than the loop position, because leading columns may have been skipped.
        if (!first)
            sql += ", ";
        first = false;
        sql += column.definition();
    }
    // The leading comma relies on at least one column having been written. Keys are not filtered
    // by version, so the columns they name must exist at the version asked for.
    sql += ", PRIMARY KEY (" + joinQuoted(table.primaryKey) + ")";
    for (const std::vector<std::string>& key : table.uniqueKeys)
        sql += ", UNIQUE (" + joinQuoted(key) + ")";
    return sql + ");";
}

} // namespace

ColumnDefault defaultText(std::string value)
{
    return { .kind = ColumnDefault::Kind::Text, .text = std::move(value) };
}

ColumnDefault defaultInteger(std::int64_t value)
{
    return { .kind = ColumnDefault::Kind::Integer, .integer = value };
}

ColumnDefault defaultBoolean(bool value)
{
    return { .kind = ColumnDefault::Kind::Boolean, .integer = value ? 1 : 0 };
}

ColumnDefault defaultCurrentTimestamp()
{
    return { .kind = ColumnDefault::Kind::CurrentTimestamp };
}

std::string ColumnDeclaration::constraintText() const
{
    // A Boolean column returns here with its check alone; `unique` and `references` are not
    // consulted for it. A NULL passes the check, so a nullable Boolean can still be empty.
    if (type == ColumnType::Boolean)
        return "CHECK (" + quoted(name) + " IN (0, 1))";
    std::string text;
    if (unique)
        text = "UNIQUE";
    if (!references.empty()) {
        if (!text.empty())
            text += ' ';
        text += "REFERENCES " + references + " (id)";
    }
    return text;
}

std::string ColumnDeclaration::definition() const
{
    // The order is name, type, nullability, default, constraint. A Boolean is_active defaulting to
    // true gives "is_active" INTEGER NOT NULL DEFAULT 1 CHECK ("is_active" IN (0, 1)).
    std::string sql = quoted(name) + ' ' + sqlType(type) + (nullable ? " NULL" : " NOT NULL");
    switch (defaultValue.kind) {
    case ColumnDefault::Kind::None:
        break;
    case ColumnDefault::Kind::Text:
        sql += " DEFAULT " + sqlTextLiteral(defaultValue.text);
        break;
    case ColumnDefault::Kind::Integer:
    case ColumnDefault::Kind::Boolean:
        sql += " DEFAULT " + std::to_string(defaultValue.integer);
        break;
    case ColumnDefault::Kind::CurrentTimestamp:
        sql += " DEFAULT (CURRENT_TIMESTAMP)";
        break;
    }
    const std::string constraint = constraintText();
    if (!constraint.empty())
        sql += ' ' + constraint;
    return sql;
}

std::string ColumnDeclaration::fieldName() const
{
    return field.empty() ? schema_names::lowerCamel(name) : field;
}

std::string TableDeclaration::createStatement() const
{
    // The highest version lets every `addedIn` through, so the statement holds the full current
    // declaration.
    return createStatementOf(*this, INT32_MAX);
}

std::string TableDeclaration::createStatementAsOf(int version) const
{
    return createStatementOf(*this, version);
}

// Exact, case-sensitive match on the SQL name; null when there is none. The pointer leads into
// `columns`, so it lasts only until that vector is changed or destroyed.
const ColumnDeclaration* TableDeclaration::column(const std::string& columnName) const
{
    for (const ColumnDeclaration& c : columns) {
        if (c.name == columnName)
            return &c;
    }
    return nullptr;
}

bool TableDeclaration::hasSyncColumns() const
{
    // Judged by three names of the shared set, so a table built with withUuidKey alone does not
    // qualify.
    return column("version") && column("sync_status") && column("deleted_at");
}

namespace schema_names {

// Drops each underscore and capitalises the character after it: "created_at" becomes "createdAt".
// Repeated underscores count as one, and a trailing one just disappears.
std::string lowerCamel(const std::string& snake)
{
    std::string out;
    bool upperNext = false;
    for (char c : snake) {
        if (c == '_') {
            upperNext = true;
            continue;
        }
        // The cast matters because std::toupper is undefined for negative char values other than
        // EOF.
        out += upperNext ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upperNext = false;
    }
    return out;
}

std::string upperCamel(const std::string& snake)
{
    std::string out = lowerCamel(snake);
    if (!out.empty())
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

std::string rowClass(const TableDeclaration& table)
{
    if (!table.rowClass.empty())
        return table.rowClass;
    const std::string name = upperCamel(table.name);
    auto endsWith = [&](const std::string& suffix) {
        // The name must be longer than the suffix, so cutting it off never leaves an empty stem.
        return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    // The longer endings are tried before the plain "s", which would match them too:
    // expense_categories gives ExpenseCategory, not ExpenseCategorie.
    if (endsWith("ies"))
        return name.substr(0, name.size() - 3) + "y";
    if (endsWith("ches"))
        return name.substr(0, name.size() - 2);
    if (endsWith("s"))
        return name.substr(0, name.size() - 1);
    // With no plural ending to drop, the suffix keeps the row class distinct from the bare table
    // name: sync_queue gives SyncQueueData.
    return name + "Data";
}

} // namespace schema_names
