#pragma once

// The whole schema: the declared tables in creation order and the ordered lists of index and
// trigger statements, each tied to the upgrade step that installs it.
//
// Invariants, checked when the schema is first built (a broken declaration stops the generator
// at build time, and the program at start-up):
//   1. every declared table is named once in the creation order;
//   2. every declared statement is named once in exactly one statement list;
//   3. column names are unique within a table, and keys name declared columns;
//   4. no table, column or statement list belongs to a step after currentVersion, and the last
//      statement list is that of currentVersion (a new step cannot be declared without it);
//   5. every statement of the ensured list can run again on a file that has it (IF NOT EXISTS, or
//      an INSERT guarded by WHERE NOT EXISTS that fills a reading index once).
// Names in the creation order or the lists that no declaration provides yet are skipped.

#include "core/database/tables/common.h"

#include <map>
#include <string>
#include <vector>

class Schema final
{
public:
    // The schema version of this program: the last upgrade step, recorded in the file's
    // user_version by the creation or an upgrade. Whatever means "the current version" reads it.
    static constexpr int currentVersion = 17;
    // The statement list that is also run on every opening of a file already at its version:
    // indexes that serve reads only (and the triggers and one-time fill that keep a search index),
    // written with IF NOT EXISTS, which a file written before they were declared still lacks.
    static constexpr const char* ensuredList = "readingIndexes";

    struct StatementList {
        std::string name;  // "baseIndexes", "baseTriggers", "v2Statements" … "v<currentVersion>Statements"
        int step = 1;      // the upgrade step that runs it; 1 for the first schema's lists
        std::vector<const StatementDeclaration*> statements;
    };

    // The one schema of this program, built on first use.
    static const Schema& current();

    // Declared tables in creation order.
    const std::vector<const TableDeclaration*>& tables() const { return m_tables; }
    const std::vector<StatementList>& statementLists() const { return m_lists; }
    const std::vector<TableGroup>& groups() const { return m_groups; }
    const TableDeclaration* table(const std::string& name) const;

    // The statements that build a new file, from nothing to the current version, in order:
    // each table's CREATE, then every statement list in order.
    std::vector<std::string> creationStatements() const;
    // The statements of one upgrade step (2 to currentVersion) for a file found at `from`:
    // tables created by the step, columns added by it to tables that existed at `from`,
    // then the step's statement list.
    std::vector<std::string> upgradeStatements(int step, int from) const;
    // The statements that build a file as it was at `version` (tables and columns of later
    // steps left out); used to test upgrades from older files.
    std::vector<std::string> creationStatementsAsOf(int version) const;
    // The statements of the ensured list when `version` includes its step, else none.
    std::vector<std::string> ensuredStatements(int version) const;

private:
    explicit Schema(std::vector<TableGroup> groups);

    std::vector<TableGroup> m_groups;
    std::vector<const TableDeclaration*> m_tables;
    std::vector<StatementList> m_lists;
    std::map<std::string, const TableDeclaration*> m_byName;
};

// The declared groups of every domain, in no particular order (schema.cpp).
std::vector<TableGroup> declaredTableGroups();
// The creation order of the tables and the order of the statement lists (schema_order.cpp).
const std::vector<std::string>& tableCreationOrder();
struct StatementListOrder {
    std::string name;
    int step;
    std::vector<std::string> statements;
};
const std::vector<StatementListOrder>& statementListOrder();
