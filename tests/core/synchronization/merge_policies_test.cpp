// Every place of the schema where two computers writing apart could end different has a declared
// way to end alike: each unique key of a synchronised table (declared key, unique column, unique
// index still standing), each stored total and each one-time change. Read from the schema's own
// declarations, so a new key, total or change without a policy fails here.

#include "sync_fixture.h"

#include "core/database/schema.h"
#include "core/database/table.h"
#include "core/synchronization/rules/ledger_totals.h"
#include "core/synchronization/policies/keyed_id.h"
#include "core/synchronization/policies/merge_policies.h"
#include "core/synchronization/policies/one_time_change.h"
#include "core/synchronization/rules/key_merges.h"
#include "core/synchronization/sync_applier.h"
#include "core/utils/ids.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

std::string joined(const std::vector<std::string>& columns)
{
    std::string text;
    for (const std::string& column : columns)
        text += (text.empty() ? "" : ",") + column;
    return text;
}

// "a, b" → "a,b".
std::string withoutBlanks(std::string text)
{
    std::erase(text, ' ');
    return text;
}

bool isRule(const std::string& name)
{
    for (const char* rule : mergeRuleNames())
        if (name == rule)
            return true;
    return false;
}

// The names that say a column holds a sum of other rows.
bool namedLikeATotal(const std::string& column)
{
    static const std::set<std::string> names { "total_amount",  "subtotal",          "paid_amount",       "balance_due",
                                               "expected_balance", "received_amount", "returned_amount",   "quantity_received",
                                               "quantity_returned", "item_count",     "expected_amount" };
    static const std::regex counted("^(issued|consumed|produced|initial)_quantity$");
    return names.contains(column) || std::regex_match(column, counted);
}

} // namespace

class MergePoliciesTest : public SyncFixture
{
protected:
    // Every synchronised table's declaration, by name.
    std::map<std::string, const TableDeclaration*> synchronised()
    {
        SyncApplier applier(*m_database);
        std::map<std::string, const TableDeclaration*> tables;
        for (const TableDeclaration* table : Schema::current().tables()) {
            const Table* declared = applier.tableFor(QString::fromStdString(table->name));
            if (declared && declared->actualTableName() == QString::fromStdString(table->name))
                tables[table->name] = table;
        }
        return tables;
    }

    // "table key" of every unique key of a synchronised table: declared keys, unique columns and
    // the unique indexes that no later statement drops.
    std::set<std::string> uniqueKeys()
    {
        const auto tables = synchronised();
        std::set<std::string> keys;
        for (const auto& [name, table] : tables) {
            for (const std::vector<std::string>& key : table->uniqueKeys)
                keys.insert(name + ' ' + joined(key));
            for (const ColumnDeclaration& column : table->columns)
                if (column.unique)
                    keys.insert(name + ' ' + column.name);
        }
        static const std::regex created(R"(CREATE UNIQUE INDEX (?:IF NOT EXISTS )?(\w+) ON (\w+) ?\(([^)]*)\))");
        static const std::regex dropped(R"(DROP INDEX (?:IF EXISTS )?(\w+))");
        std::map<std::string, std::string> indexes;
        for (const Schema::StatementList& list : Schema::current().statementLists()) {
            for (const StatementDeclaration* statement : list.statements) {
                std::smatch match;
                if (std::regex_search(statement->sql, match, created))
                    indexes[match[1]] = std::string(match[2]) + ' ' + withoutBlanks(match[3]);
                else if (std::regex_search(statement->sql, match, dropped))
                    indexes.erase(match[1]);
            }
        }
        for (const auto& [index, key] : indexes)
            if (tables.contains(key.substr(0, key.find(' '))))
                keys.insert(key);
        return keys;
    }
};

TEST_F(MergePoliciesTest, EveryUniqueKeyOfASynchronisedTableHasAPolicy)
{
    const std::set<std::string> keys = uniqueKeys();
    ASSERT_FALSE(keys.empty());
    std::set<std::string> declared;
    for (const KeyPolicy& policy : keyPolicies()) {
        const std::string key = std::string(policy.table) + ' ' + policy.columns;
        EXPECT_TRUE(declared.insert(key).second) << key << ": declared twice";
        EXPECT_TRUE(keys.contains(key)) << key << ": no such unique key of a synchronised table";
        EXPECT_STRNE(policy.reason, "") << key;
        if (policy.policy == MergePolicy::mergedByRule) {
            EXPECT_TRUE(isRule(policy.rule)) << key << ": merged by an unknown rule " << policy.rule;
        }
        EXPECT_NE(policy.policy, MergePolicy::recountedFromLedger) << key;
        EXPECT_NE(policy.policy, MergePolicy::writtenWithItsRows) << key;
    }
    for (const std::string& key : keys)
        EXPECT_TRUE(declared.contains(key)) << key << ": a unique key with no way for two computers to end alike";
}

// The keys of the set-up the key merges settle are the ones declared merged by them, column for column.
TEST_F(MergePoliciesTest, EverySetUpKeyTheKeyMergesSettleIsDeclaredSo)
{
    for (const KeyMerges::SetUpKey& key : KeyMerges::setUpKeys()) {
        const std::string name = key.table.toStdString() + ' ' + key.columns.join(u',').toStdString();
        const auto declared = std::find_if(keyPolicies().begin(), keyPolicies().end(), [&](const KeyPolicy& policy) {
            return std::string(policy.table) + ' ' + policy.columns == name;
        });
        ASSERT_NE(declared, keyPolicies().end()) << name << ": no such declared key";
        EXPECT_EQ(declared->policy, MergePolicy::mergedByRule) << name;
        EXPECT_STREQ(declared->rule, merge_rules::keyMerges) << name;
    }
}

TEST_F(MergePoliciesTest, EveryStoredTotalHasAPolicyAndTheRecountedOnesAreTheLedgersOwn)
{
    std::set<std::string> recounted;
    for (const LedgerTotal& total : ledgerTotals())
        for (const QString& column : total.columns)
            recounted.insert(total.table.toStdString() + '.' + column.toStdString());
    std::set<std::string> totals = recounted;
    for (const auto& [name, table] : synchronised())
        for (const ColumnDeclaration& column : table->columns)
            if (column.type == ColumnType::Integer && namedLikeATotal(column.name))
                totals.insert(name + '.' + column.name);

    std::set<std::string> declared;
    for (const TotalPolicy& policy : totalPolicies()) {
        const std::string total = std::string(policy.table) + '.' + policy.column;
        EXPECT_TRUE(declared.insert(total).second) << total << ": declared twice";
        EXPECT_TRUE(totals.contains(total)) << total << ": no such stored total";
        EXPECT_STRNE(policy.reason, "") << total;
        EXPECT_EQ(policy.policy == MergePolicy::recountedFromLedger, recounted.contains(total))
            << total << ": recounted if and only if a ledger total declares it";
        if (policy.policy == MergePolicy::recountedFromLedger) {
            EXPECT_STREQ(policy.rule, merge_rules::ledgerTotals) << total;
        }
    }
    for (const std::string& total : totals)
        EXPECT_TRUE(declared.contains(total)) << total << ": a stored total with no way for two computers to end alike";
}

TEST_F(MergePoliciesTest, EveryOneTimeChangeHasAPolicy)
{
    std::set<std::string> kinds;
    for (const OneTimeChangeKind* kind : oneTimeChanges()) {
        EXPECT_TRUE(kinds.insert(kind->name).second) << kind->name << ": declared twice";
        EXPECT_STRNE(kind->subject, "");
        EXPECT_STRNE(kind->writes, "");
    }
    std::set<std::string> declared;
    for (const ChangePolicy& policy : changePolicies()) {
        EXPECT_TRUE(declared.insert(policy.change).second) << policy.change << ": declared twice";
        EXPECT_TRUE(isRule(policy.rule)) << policy.change << ": an unknown rule " << policy.rule;
        EXPECT_STRNE(policy.reason, "") << policy.change;
        EXPECT_EQ(std::string(policy.rule) == merge_rules::oneTimeChange, kinds.contains(policy.change))
            << policy.change << ": a change whose rows take derived ids is a declared one-time change";
    }
    for (const std::string& kind : kinds)
        EXPECT_TRUE(declared.contains(kind)) << kind << ": a one-time change with no policy";
}

// The ids a one-time change writes: the same for the same change of the same thing, another for
// another change or another thing, never drawn at random, and back to random ones once it ends.
TEST_F(MergePoliciesTest, AOneTimeChangeWritesTheSameIdsOnEveryComputer)
{
    const auto idsOf = [](const OneTimeChangeKind& kind, const QString& subject) {
        const OneTimeChange once(kind, subject);
        QStringList ids { newId(), newId() };
        EXPECT_NE(freshId(), OneTimeChange::idOf(kind, subject, 2));
        ids << newId();
        return ids;
    };
    const QStringList first = idsOf(one_time_changes::saleCancellation, QStringLiteral("sale-1"));
    EXPECT_EQ(first, idsOf(one_time_changes::saleCancellation, QStringLiteral("sale-1")));
    EXPECT_EQ(first.at(0), OneTimeChange::idOf(one_time_changes::saleCancellation, QStringLiteral("sale-1"), 0));
    EXPECT_EQ(first.at(2), OneTimeChange::idOf(one_time_changes::saleCancellation, QStringLiteral("sale-1"), 2))
        << "a fresh id taken meanwhile leaves the sequence as it was";
    EXPECT_NE(first, idsOf(one_time_changes::saleCancellation, QStringLiteral("sale-2")));
    EXPECT_NE(first, idsOf(one_time_changes::expenseCancellation, QStringLiteral("sale-1")));
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 3);

    {
        const OneTimeChange outer(one_time_changes::quoteInvoicing, QStringLiteral("quote-1"));
        const QString before = newId();
        QString inner;
        {
            const OneTimeChange nested(one_time_changes::saleCancellation, QStringLiteral("sale-1"));
            inner = newId();
        }
        EXPECT_EQ(before, OneTimeChange::idOf(one_time_changes::quoteInvoicing, QStringLiteral("quote-1"), 0));
        EXPECT_EQ(inner, first.at(0)) << "the innermost change names the ids";
        EXPECT_EQ(newId(), OneTimeChange::idOf(one_time_changes::quoteInvoicing, QStringLiteral("quote-1"), 1));
    }
    EXPECT_NE(newId(), newId()) << "random again";
    EXPECT_EQ(newId().at(14), u'7');
}

// The id of a row named by its unique key: the same for the n-th row of one key on every
// computer, the next one once a row of the key exists or the id is already held here.
TEST_F(MergePoliciesTest, ARowNamedByItsKeyTakesTheIdOfTheNthRowOfTheKey)
{
    const auto idOf = [&] {
        return keyedId(*m_database, QStringLiteral("products"), { QStringLiteral("name") }, { QStringLiteral("Savon") });
    };
    const QString first = idOf();
    EXPECT_EQ(first, stableId(QStringLiteral("products"), QStringLiteral("Savon/0")));
    EXPECT_EQ(first, idOf()) << "nothing written: the same id";
    const QString made = insertProduct(QStringLiteral("Savon"), 1);
    EXPECT_EQ(idOf(), stableId(QStringLiteral("products"), QStringLiteral("Savon/1"))) << "the key's second row";
    m_database->customStatement(QStringLiteral("UPDATE products SET id = ? WHERE id = ?"),
                                { stableId(QStringLiteral("products"), QStringLiteral("Savon/1")), made });
    EXPECT_EQ(idOf(), stableId(QStringLiteral("products"), QStringLiteral("Savon/2"))) << "an id held here is passed over";
}
