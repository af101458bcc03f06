#pragma once

// The schema, declared as data.
//
// Every table of the database is declared once, in the file of its domain beside this one,
// as a TableDeclaration built with designated initialisers. Two things are made from these
// declarations:
//   - at build time, the generator (tools/table_generator) writes the typed row, companion and
//     table classes into the build tree;
//   - at run time, the schema runner creates the tables, adds the columns of upgrade steps and
//     runs the index and trigger statements.
// Nothing else describes a table: to add one, declare it here and name it in the creation
// order (schema_order.cpp); to add a column in an upgrade step, declare it with `addedIn`.
//
// This header and the declarations use only the standard library, so that the generator can be
// built without Qt.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

enum class ColumnType {
    Text,
    Integer,
    Boolean,   // stored as INTEGER 0 or 1, with a CHECK on the two values
    DateTime,  // stored as TEXT (local time with its UTC offset, or UTC)
    Blob,
};

// A column's SQL default, applied by SQLite. The program never computes a default at insert.
struct ColumnDefault {
    enum class Kind { None, Text, Integer, Boolean, CurrentTimestamp };

    Kind kind = Kind::None;
    std::string text;       // Kind::Text: the value, unquoted
    std::int64_t integer = 0;  // Kind::Integer; Kind::Boolean uses 0 or 1

    bool present() const { return kind != Kind::None; }
};

ColumnDefault defaultText(std::string value);
ColumnDefault defaultInteger(std::int64_t value);
ColumnDefault defaultBoolean(bool value);
ColumnDefault defaultCurrentTimestamp();

struct ColumnDeclaration {
    std::string name;  // SQL name, snake_case
    ColumnType type = ColumnType::Text;
    bool nullable = false;
    ColumnDefault defaultValue = {};
    // Table referenced by this column's id ("REFERENCES <table> (id)").
    std::string references = {};
    // Column-level UNIQUE; combined with `references` it reads "UNIQUE REFERENCES <table> (id)".
    bool unique = false;
    // Length check of the integrity validation, in UTF-16 code units; not part of the SQL.
    std::optional<int> minLength = {};
    std::optional<int> maxLength = {};
    // Upgrade step that adds this column to a table that existed before; 0 when the column came
    // with the table. The column stays in the table's current declaration either way.
    int addedIn = 0;
    // Field name in lowerCamelCase; derived from `name` when empty.
    std::string field = {};
    // A stored total: the column holds a figure worked out from other rows or values (what its
    // ledger sums, what its lines add up to, the nights of a stay at their rate), which two
    // computers writing apart must end alike. Each such column of a synchronised table has its
    // declared way to end alike, checked by the tests of the merge policies.
    bool total = false;

    // The column's constraint text as written after its definition ("" when none).
    std::string constraintText() const;
    // "<quoted name> <TYPE> NULL|NOT NULL[ DEFAULT …][ <constraint>]"
    std::string definition() const;
    std::string fieldName() const;
    // Required at insert: not nullable and without a default.
    bool required() const { return !nullable && !defaultValue.present(); }
};

struct TableDeclaration {
    std::string name;  // SQL name, snake_case, plural as a rule
    std::vector<ColumnDeclaration> columns;  // in column order, shared sets first
    std::vector<std::string> primaryKey = { "id" };
    std::vector<std::vector<std::string>> uniqueKeys = {};
    // Upgrade step that creates the table; 1 for the tables of the first schema.
    int createdIn = 1;
    // Row class name when the usual singular rule does not give it.
    std::string rowClass = {};
    // Synchronisation entity name; empty for tables that never synchronise row by row.
    std::string entityName = {};

    // "CREATE TABLE IF NOT EXISTS …;" with every column of the current declaration.
    std::string createStatement() const;
    // The same, limited to the columns that existed at `version` (for building older files).
    std::string createStatementAsOf(int version) const;
    const ColumnDeclaration* column(const std::string& name) const;
    bool hasSyncColumns() const;
};

// Where an index or trigger statement belongs: one of the ordered statement lists.
struct StatementDeclaration {
    std::string name;  // idx_…, uq_… or trg_…
    std::string sql;   // the whole statement, run verbatim
};

// Naming rules shared by the generator and the run time.
namespace schema_names {
std::string lowerCamel(const std::string& snake);
std::string upperCamel(const std::string& snake);
// Row class of a table: the declared one, else the singular of the UpperCamelCase name
// ("ies" → "y", "ches" → "ch", final "s" dropped), else the name + "Data".
std::string rowClass(const TableDeclaration& table);
}
