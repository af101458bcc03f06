/*
 * Builds the column lists that tables start from and the SQL text behind a trigram search index.
 * The column helpers return new vectors with the shared columns ahead of the table's own, which
 * fixes their place in the created table. addTrigramIndex runs nothing itself: it appends six
 * statements to the group, composed from a few shared fragments so that the fill and the triggers
 * write index rows alike.
 */
#include "core/database/tables/common.h"

std::vector<ColumnDeclaration> syncColumns()
{
    // Only `id` has neither a default nor NULL allowed, so it is the one shared column an insert
    // must supply.
    return {
        uuidKey(),
        { .name = "created_at", .type = ColumnType::DateTime, .defaultValue = defaultCurrentTimestamp() },
        { .name = "updated_at", .type = ColumnType::DateTime, .defaultValue = defaultCurrentTimestamp() },
        { .name = "deleted_at", .type = ColumnType::DateTime, .nullable = true },
        { .name = "version", .type = ColumnType::Integer, .defaultValue = defaultInteger(1) },
        { .name = "sync_status", .type = ColumnType::Text, .defaultValue = defaultText("pending") },
    };
}

ColumnDeclaration uuidKey()
{
    // The key constraint is not written here; it comes from the table's `primaryKey`, which is {
    // "id" } unless declared otherwise.
    return { .name = "id", .type = ColumnType::Text };
}

std::vector<ColumnDeclaration> withSyncColumns(std::vector<ColumnDeclaration> columns)
{
    std::vector<ColumnDeclaration> all = syncColumns();
    all.insert(all.end(), columns.begin(), columns.end());
    return all;
}

std::vector<ColumnDeclaration> withUuidKey(std::vector<ColumnDeclaration> columns)
{
    std::vector<ColumnDeclaration> all { uuidKey() };
    all.insert(all.end(), columns.begin(), columns.end());
    return all;
}

namespace {

// "a, b" of `columns`, each written by `format` ("%" stands for the column).
std::string listed(const std::vector<std::string>& columns, const std::string& format)
{
    std::string list;
    for (const std::string& column : columns) {
        std::string item = format;
        // The search resumes after the inserted name, so a '%' inside a name would not be replaced
        // again.
        for (std::size_t at = item.find('%'); at != std::string::npos; at = item.find('%', at + column.size()))
            item.replace(at, 1, column);
        list += (list.empty() ? "" : ", ") + item;
    }
    return list;
}

} // namespace

void addTrigramIndex(TableGroup& group, const std::string& index, const std::string& table,
                     const std::vector<std::string>& columns)
{
    const std::string folded = listed(columns, "folded_%");
    const std::string insert = "INSERT INTO " + index + " (rowid, " + folded + ") ";
    // A trigram needs three characters. The two char(1) at the end let the last letters start one
    // too: "ab" gives "ab" + char(1) and "b" + two char(1), where the bare text would give none.
    const std::string values = "VALUES (NEW.rowid, " + listed(columns, "fold(NEW.%) || char(1, 1)") + ")";
    const std::string remove = "DELETE FROM " + index + " WHERE rowid = OLD.rowid; ";
    group.statements.push_back({
        .name = "idx_" + index,
        .sql = "CREATE VIRTUAL TABLE IF NOT EXISTS " + index + " USING fts5(" + folded
            + ", tokenize = 'trigram case_sensitive 1');",
    });
    group.statements.push_back({
        .name = "idx_" + index + "_terms",
        .sql = "CREATE VIRTUAL TABLE IF NOT EXISTS " + index + "_terms USING fts5vocab(" + index + ", 'instance');",
    });
    // Filling only an empty index lets the statement run again without inserting the same rowids
    // twice.
    group.statements.push_back({
        .name = "idx_" + index + "_fill",
        .sql = insert + "SELECT rowid, " + listed(columns, "fold(%) || char(1, 1)") + " FROM " + table
            + " WHERE NOT EXISTS (SELECT 1 FROM " + index + ");",
    });
    group.statements.push_back({
        .name = "trg_" + index + "_ins",
        .sql = "CREATE TRIGGER IF NOT EXISTS trg_" + index + "_ins AFTER INSERT ON " + table + " BEGIN " + insert
            + values + "; END;",
    });
    // Naming the columns keeps updates of other columns, such as sync_status, from rewriting the
    // index. The old entry goes first because the new one normally has the same rowid.
    group.statements.push_back({
        .name = "trg_" + index + "_upd",
        .sql = "CREATE TRIGGER IF NOT EXISTS trg_" + index + "_upd AFTER UPDATE OF " + listed(columns, "%") + " ON "
            + table + " BEGIN " + remove + insert + values + "; END;",
    });
    group.statements.push_back({
        .name = "trg_" + index + "_del",
        .sql = "CREATE TRIGGER IF NOT EXISTS trg_" + index + "_del AFTER DELETE ON " + table + " BEGIN " + remove
            + "END;",
    });
}
