/*
 * Gathers the declared tables and statements, checks that they agree with each other, and produces
 * the SQL to create a database or upgrade it. The constructor does the checking and puts tables
 * and statements into their execution order; the query methods then just filter those lists by
 * version. Tables come before listed statements in the SQL, so that a statement can refer to
 * tables and columns made ahead of it. A mistake in the declarations throws on first use of the
 * schema instead of reaching a database file.
 */
#include "core/database/schema.h"

#include "core/database/tables/domains.h"

#include <set>
#include <stdexcept>

// The order of the groups does not affect the SQL: the constructor arranges tables by
// tableCreationOrder and statements by statementListOrder.
std::vector<TableGroup> declaredTableGroups()
{
    return {
        organizationTables(),
        securityTables(),
        syncTables(),
        attachmentTables(),
        catalogTables(),
        inventoryTables(),
        partnerTables(),
        purchaseTables(),
        tradeTables(),
        salesTables(),
        financeTables(),
        retailTables(),
        restaurantTables(),
        hotelTables(),
        pharmacyTables(),
        workshopTables(),
        servicesTables(),
        staffTables(),
    };
}

namespace {

// A logic_error, because the cause lies in the program's own declarations and not in a user's
// file.
[[noreturn]] void fail(const std::string& what)
{
    throw std::logic_error("schema declaration: " + what);
}

void checkTable(const TableDeclaration& table)
{
    std::set<std::string> names;
    for (const ColumnDeclaration& column : table.columns) {
        if (!names.insert(column.name).second)
            fail(table.name + "." + column.name + " is declared twice");
        // addedIn 0 marks a column that belongs to the table from its creation. For a table
        // created in step 5, a column added in step 5 is refused and one added in step 6 passes,
        // because step 5 already creates the whole table.
        if (column.addedIn != 0 && column.addedIn <= table.createdIn)
            fail(table.name + "." + column.name + " is added by a step that does not follow the table's creation");
        if (column.addedIn > Schema::currentVersion)
            fail(table.name + "." + column.name + " is added by a step after the current version");
    }
    // Runs after the column loop, when `names` is complete, so a key may refer to columns wherever
    // they are declared.
    auto checkKey = [&](const std::vector<std::string>& key) {
        for (const std::string& name : key) {
            if (!names.count(name))
                fail(table.name + " has a key on the undeclared column " + name);
        }
    };
    checkKey(table.primaryKey);
    for (const auto& key : table.uniqueKeys)
        checkKey(key);
    if (table.createdIn > Schema::currentVersion)
        fail(table.name + " is created by a step after the current version");
}

} // namespace

// Built on the first call, and the language makes that initialisation thread-safe. If a check
// throws, the object is not kept and the next call tries again.
const Schema& Schema::current()
{
    static const Schema schema(declaredTableGroups());
    return schema;
}

// m_byName, m_tables and m_lists hold pointers into m_groups, so the groups must not be changed or
// reallocated once these are filled.
Schema::Schema(std::vector<TableGroup> groups)
    : m_groups(std::move(groups))
{
    std::map<std::string, const StatementDeclaration*> statements;
    for (const TableGroup& group : m_groups) {
        for (const TableDeclaration& table : group.tables) {
            checkTable(table);
            if (!m_byName.emplace(table.name, &table).second)
                fail(table.name + " is declared twice");
        }
        for (const StatementDeclaration& statement : group.statements) {
            if (!statements.emplace(statement.name, &statement).second)
                fail(statement.name + " is declared twice");
        }
    }

    // A name in the order without a declared table is passed over, which lets a schema be built
    // from part of the groups. The reverse, a declared table missing from the order, is an error,
    // since it would never be created.
    std::set<std::string> ordered;
    for (const std::string& name : tableCreationOrder()) {
        ordered.insert(name);
        if (const auto it = m_byName.find(name); it != m_byName.end())
            m_tables.push_back(it->second);
    }
    for (const auto& [name, table] : m_byName) {
        if (!ordered.count(name))
            fail(name + " is missing from the creation order");
    }

    std::set<std::string> listed;
    for (const StatementListOrder& order : statementListOrder()) {
        if (order.step > currentVersion)
            fail(order.name + " belongs to a step after the current version");
        StatementList list { order.name, order.step, {} };
        // Statements follow the same rule as tables: a listed name without a declaration is
        // skipped, while a declared statement in no list is refused below.
        for (const std::string& name : order.statements) {
            if (!listed.insert(name).second)
                fail(name + " is listed twice");
            if (const auto it = statements.find(name); it != statements.end())
                list.statements.push_back(it->second);
        }
        if (order.name == ensuredList) {
            for (const StatementDeclaration* statement : list.statements) {
                // Ensured statements must bear being run again on a database that already has
                // their objects. Two shapes qualify: one containing IF NOT EXISTS, or a fill that
                // starts with INSERT INTO and carries a WHERE NOT EXISTS guard. rfind with
                // position 0 serves as a starts-with test.
                const bool guardedFill = statement->sql.rfind("INSERT INTO ", 0) == 0
                    && statement->sql.find(" WHERE NOT EXISTS (") != std::string::npos;
                if (statement->sql.find(" IF NOT EXISTS ") == std::string::npos && !guardedFill)
                    fail(statement->name + " is in the ensured list without IF NOT EXISTS");
            }
        }
        m_lists.push_back(std::move(list));
    }
    for (const auto& [name, statement] : statements) {
        if (!listed.count(name))
            fail(name + " is in no statement list");
    }
    // Raising currentVersion without adding a list for the new step, even an empty one, stops
    // here.
    if (m_lists.empty() || m_lists.back().step != currentVersion)
        fail("the last statement list is not that of the current version");
}

// Returns null for an unknown name; otherwise the declaration stays owned by the schema.
const TableDeclaration* Schema::table(const std::string& name) const
{
    const auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

std::vector<std::string> Schema::creationStatements() const
{
    return creationStatementsAsOf(currentVersion);
}

// Rebuilds the schema of an older version: for version 3, tables created up to step 3, in the
// shape they had then, followed by the lists of steps up to 3.
std::vector<std::string> Schema::creationStatementsAsOf(int version) const
{
    std::vector<std::string> sql;
    for (const TableDeclaration* table : m_tables) {
        if (table->createdIn <= version)
            sql.push_back(table->createStatementAsOf(version));
    }
    for (const StatementList& list : m_lists) {
        if (list.step > version)
            continue;
        for (const StatementDeclaration* statement : list.statements)
            sql.push_back(statement->sql);
    }
    return sql;
}

// Takes just the lists named ensuredList, leaving out those above `version`, whose statements may
// need tables or columns the database does not have yet.
std::vector<std::string> Schema::ensuredStatements(int version) const
{
    std::vector<std::string> sql;
    for (const StatementList& list : m_lists) {
        if (list.name != ensuredList || list.step > version)
            continue;
        for (const StatementDeclaration* statement : list.statements)
            sql.push_back(statement->sql);
    }
    return sql;
}

std::vector<std::string> Schema::upgradeStatements(int step, int from) const
{
    std::vector<std::string> sql;
    for (const TableDeclaration* table : m_tables) {
        if (table->createdIn == step) {
            // Created in its present shape, later columns included. Upgrading from 2 to 5, a table
            // created in step 3 with a column added in step 5 gets that column here, and step 5
            // must not add it again.
            sql.push_back(table->createStatement());
            continue;
        }
        // A table created during this same upgrade already has the step's columns.
        if (table->createdIn > from)
            continue;
        for (const ColumnDeclaration& column : table->columns) {
            if (column.addedIn == step)
                sql.push_back("ALTER TABLE \"" + table->name + "\" ADD COLUMN " + column.definition() + ";");
        }
    }
    // Exactly this step's lists, after the table changes, because a statement may use a column
    // added just above.
    for (const StatementList& list : m_lists) {
        if (list.step != step)
            continue;
        for (const StatementDeclaration* statement : list.statements)
            sql.push_back(statement->sql);
    }
    return sql;
}
