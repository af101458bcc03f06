#pragma once

// Column sets shared by many tables.

#include "core/database/tables/declaration.h"

// The synchronised-row columns, first in every table that travels between computers:
// id (text key), created_at, updated_at (both defaulting to the current time stamp),
// deleted_at (soft delete), version (from 1, +1 on every tracked update) and sync_status
// ("pending" after a local change, "synced" once pushed or pulled).
std::vector<ColumnDeclaration> syncColumns();

// The text `id` key alone, for tables that never synchronise row by row.
ColumnDeclaration uuidKey();

// `columns` behind the synchronised-row columns.
std::vector<ColumnDeclaration> withSyncColumns(std::vector<ColumnDeclaration> columns);
// `columns` behind the `id` key.
std::vector<ColumnDeclaration> withUuidKey(std::vector<ColumnDeclaration> columns);

// A group of tables of one domain with the index and trigger statements that concern them.
struct TableGroup {
    std::string domain;  // names the generated files: "organization" → organization_tables.h
    std::vector<TableDeclaration> tables = {};
    std::vector<StatementDeclaration> statements = {};
};

// Declares in `group` the trigram search index `index` over `columns` of `table`, keyed by the
// table's rowid (core/database/trigram_search.h), as the statements named idx_<index> (the FTS5
// table <index>, with one column "folded_<column>" per column holding it folded by fold() and
// padded), idx_<index>_terms (its vocabulary <index>_terms), idx_<index>_fill (the rows of a file
// whose index is empty) and trg_<index>_ins, _upd and _del (the triggers that keep it).
// All belong to the ensured list: a file gains them, or their new definition, at its next opening.
void addTrigramIndex(TableGroup& group, const std::string& index, const std::string& table,
                     const std::vector<std::string>& columns);
