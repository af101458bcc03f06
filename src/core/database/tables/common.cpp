#include "core/database/tables/common.h"

std::vector<ColumnDeclaration> syncColumns()
{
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
